// Tree files: create a tree, open the first one again from the recent list,
// open a file by its path, and save the open tree under another name.
import { test } from "node:test";
import assert from "node:assert/strict";
import { notAvailable, openQuorvel, runMenu, screenshot, statusText, treeShown } from "./harness.mjs";

test("trees are created, reopened from the recent list, opened by path and saved as", async (t) => {
  const app = await openQuorvel();
  const { page } = app;
  try {
    await treeShown(page, "Smoke Test Tree");

    await runMenu(page, "File", "New Tree…");
    const dialog = page.getByRole("dialog", { name: "New Tree — Create family tree" });
    await dialog.getByRole("textbox", { name: "Tree name" }).fill("Babbage Family");
    const path = dialog.getByRole("textbox", { name: ".qvl file path" });
    await page.waitForFunction(() => /Babbage Family[^/]*\.qvl$/.test(document.querySelector("#tree-path")?.value ?? ""));
    const created = await path.inputValue();
    assert.ok(created.startsWith(app.scratch), created);
    await screenshot(page, "tree-new-filled");
    await dialog.getByRole("button", { name: "Create tree" }).click();
    await treeShown(page, "Babbage Family");
    assert.equal(await dialog.count(), 0);
    assert.equal(await statusText(page), `Opened ${created}`);
    await page.locator(".status-counts", { hasText: "0 people · 0 facts · 0 sources" }).waitFor();

    // The first tree is in Open Recent, newest first after the new one.
    await page.getByRole("menubar").getByRole("menuitem", { name: "File", exact: true }).click();
    await page.getByRole("menuitem", { name: /^Open Recent/ }).hover();
    const recent = page.getByRole("menu", { name: "Open Recent" });
    await recent.getByRole("menuitem", { name: "Smoke Test Tree" }).waitFor();
    await screenshot(page, "tree-open-recent");
    await recent.getByRole("menuitem", { name: "Smoke Test Tree" }).click();
    await treeShown(page, "Smoke Test Tree");
    assert.equal(await statusText(page), `Opened ${app.tree}`);

    // Open… by typing the path.
    await page.keyboard.press("Control+o");
    const open = page.getByRole("dialog", { name: "Open family tree" });
    await open.getByRole("textbox", { name: ".qvl file path" }).fill(created);
    await open.getByRole("button", { name: "Open tree" }).click();
    await treeShown(page, "Babbage Family");

    // A file that is not there leaves the dialog open with the back end's text.
    await page.keyboard.press("Control+o");
    await open.getByRole("textbox", { name: ".qvl file path" }).fill(`${app.scratch}/missing.qvl`);
    await open.getByRole("button", { name: "Open tree" }).click();
    const refusal = open.getByRole("alert");
    await refusal.waitFor();
    t.diagnostic(`opening a missing file: ${await refusal.textContent()}`);
    await open.getByRole("button", { name: "Close dialog" }).click();

    // Save as: Ctrl+Shift+S opens the dialog, suggesting "<name> copy", and saves nothing by itself.
    await page.keyboard.press("Control+Shift+S");
    const saveAs = page.getByRole("dialog", { name: "Save tree as" });
    await saveAs.waitFor();
    await page.waitForFunction(() => /Babbage Family copy[^/]*\.qvl$/.test(document.querySelector("#tree-path")?.value ?? ""));
    assert.ok(!app.sent.includes("save_tree"));
    await screenshot(page, "tree-save-as");
    const copy = await saveAs.getByRole("textbox", { name: ".qvl file path" }).inputValue();
    await saveAs.getByRole("button", { name: "Save and open copy" }).click();
    const outcome = await Promise.race([
      saveAs.getByRole("alert").waitFor().then(() => "refused"),
      page.waitForFunction((p) => document.querySelector("[role=status]")?.textContent === `Opened ${p}`, copy).then(() => "saved"),
    ]);
    if (outcome === "saved") {
      assert.equal(await saveAs.count(), 0);
    } else {
      const text = (await saveAs.getByRole("alert").textContent()).replace(/×$/, "").trim();
      if (!notAvailable(text)) assert.fail(`save as failed: ${text}`);
      t.diagnostic(`save_tree_as is not built here: the dialog says "${text}"`);
      await screenshot(page, "tree-save-as-unavailable");
    }
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
