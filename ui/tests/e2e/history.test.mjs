// Undo and redo from the status bar and the keyboard, with the step's label
// in the status; Ctrl+Z inside a text field stays with the field.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openQuorvel, screenshot, statusText, treeShown } from "./harness.mjs";

test("undo and redo show the step in the status; a text field keeps Ctrl+Z", async () => {
  const app = await openQuorvel();
  const { page } = app;
  try {
    await treeShown(page, "Smoke Test Tree");
    const [ada] = await app.call("list_persons", { query: "Ada" });
    const person = await app.call("get_person", { id: ada.id });
    const birth = person.facts.find((fact) => fact.tag === "BIRT");
    const [undoneBefore] = await app.call("history_depth");

    // An edit made elsewhere (here straight through the bridge) reaches the window as "tree-changed".
    await app.call("update_fact", {
      id: birth.id,
      input: { owner: birth.owner, tag: "BIRT", date_text: "10 Dec 1815", place: "Marylebone, London, England", description: "", preferred: true, private: false },
      preserveDate: false,
    });
    const undo = page.getByRole("button", { name: `Undo (${undoneBefore + 1})` });
    await undo.waitFor();

    // Ctrl+Z in a text field is the field's own.
    await page.evaluate(() => {
      const field = document.createElement("input");
      field.id = "scratch-field";
      document.body.append(field);
    });
    await page.locator("#scratch-field").fill("typed");
    await page.locator("#scratch-field").press("Control+z");
    await page.waitForTimeout(200);
    assert.ok(!app.sent.includes("undo"));
    await page.evaluate(() => document.querySelector("#scratch-field")?.remove());

    // Outside a field Ctrl+Z undoes.
    await page.keyboard.press("Control+z");
    await page.getByRole("status").filter({ hasText: "Undid: Edit fact" }).waitFor();
    await page.getByRole("button", { name: `Redo (1)` }).waitFor();
    await screenshot(page, "history-undone");

    await page.getByRole("button", { name: "Redo (1)" }).click();
    await page.getByRole("status").filter({ hasText: "Redid: Edit fact" }).waitFor();
    await page.getByRole("button", { name: "Redo (0)" }).waitFor();
    assert.ok(await page.getByRole("button", { name: "Redo (0)" }).isDisabled());

    await page.getByRole("button", { name: `Undo (${undoneBefore + 1})` }).click();
    await page.getByRole("status").filter({ hasText: "Undid: Edit fact" }).waitFor();
    await page.getByRole("button", { name: "Redo (1)" }).waitFor();
    await page.keyboard.press("Control+Shift+Z");
    await page.getByRole("status").filter({ hasText: "Redid: Edit fact" }).waitFor();
    assert.equal(await statusText(page), "Redid: Edit fact");

    // Privatize mode disables undo even with steps in the history.
    await page.getByRole("menubar").getByRole("menuitem", { name: "File", exact: true }).click();
    await page.getByRole("menuitemcheckbox", { name: /^Privatize File/ }).click();
    await page.getByRole("menuitemcheckbox", { name: /^Privatize File/ }).waitFor({ state: "detached" });
    await page.waitForFunction(() => {
      const classic = document.querySelector(".tree-button")?.getAttribute("title")?.includes("privatized");
      return classic || document.querySelector(".m-topbar__tree")?.textContent?.includes("read only");
    });
    assert.ok(await page.getByRole("button", { name: /^Undo \(/ }).isDisabled());
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
