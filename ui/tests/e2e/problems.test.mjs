// Check for Problems on a real tree of 3,010 persons (royal92.ged): the
// analysis runs in the page, the problems are listed and filtered, one
// becomes a research task, and a problem's person opens in People. The
// dialog in both interfaces.
import { test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync } from "node:fs";
import { join } from "node:path";
import { openQuorvel, runMenu, scratchFolder, screenshot, treeShown } from "./harness.mjs";

const ROYAL92 = "/work/shared/fixtures/gedcom/other/royal92.ged";

async function openChecker(page) {
  await runMenu(page, "Tools", "Check for Problems…");
  const dialog = page.getByRole("dialog", { name: "Check for Problems" });
  await dialog.getByRole("status").filter({ hasText: /^Checked 3,010 people and found / }).waitFor({ timeout: 30_000 });
  return dialog;
}

test("Check for Problems on royal92: problems listed, a task added, a person opened", async (t) => {
  const folder = scratchFolder("problems");
  const gedcom = join(folder, "royal92.ged");
  copyFileSync(ROYAL92, gedcom);
  const app = await openQuorvel({ gedcom });
  const { page } = app;
  page.setDefaultTimeout(15_000);
  try {
    await treeShown(page, "Smoke Test Tree");

    await t.test("the problems are listed, errors first, and can be filtered", async () => {
      const dialog = await openChecker(page);
      const status = await dialog.getByRole("status").textContent();
      assert.match(status, /^Checked 3,010 people and found [\d,]+ errors?, [\d,]+ warnings? and [\d,]+ notes?\.$/);
      const rows = dialog.locator(".problem-table tbody tr");
      assert.equal(await rows.count(), 200, "the first page holds 200 rows");
      assert.equal(await rows.first().locator(".problem-severity").textContent(), "Error");
      await dialog.getByRole("button", { name: /^Show 200 More \([\d,]+ not shown\)$/ }).waitFor();
      await screenshot(page, "modern-problems");

      await dialog.getByRole("checkbox", { name: /^Notes \(/ }).uncheck();
      await dialog.getByRole("status").filter({ hasText: / Showing [\d,]+ of [\d,]+\.$/ }).waitFor();
      const person = await rows.first().locator("td:nth-child(2) button").textContent();
      await dialog.getByPlaceholder("Name or problem").fill(person);
      await dialog.getByRole("status").filter({ hasText: / Showing [\d,]+ of [\d,]+\.$/ }).waitFor();
      const shown = await rows.locator("td:nth-child(2) button").allTextContents();
      assert.ok(shown.length > 0 && shown.length < 200);
      for (const text of shown) assert.ok(text.includes(person), text);
    });

    await t.test("a problem becomes a research task", async () => {
      const dialog = page.getByRole("dialog", { name: "Check for Problems" });
      const add = dialog.getByRole("button", { name: /^Add a research task for / }).first();
      const label = await add.getAttribute("aria-label");
      const [, name, text] = /^Add a research task for (.*?): (.*)$/.exec(label);
      await add.click();
      await dialog.getByText("Task added").first().waitFor();
      await page.getByRole("status").filter({ hasText: `Added a research task for ${name}: ${text}.` }).first().waitFor();
      const tasks = await app.call("list_tasks", { filter: { target_kind: "person" } });
      assert.ok(tasks.some((task) => task.text.startsWith(text)));
      // The task is one step of the history, under its own label.
      assert.equal(await app.call("undo"), "Add research task");
      assert.equal(await app.call("redo"), "Add research task");
    });

    await t.test("a problem's person opens in People", async () => {
      const dialog = page.getByRole("dialog", { name: "Check for Problems" });
      await dialog.getByPlaceholder("Name or problem").fill("");
      const links = dialog.locator(".problem-table tbody tr td:nth-child(2) button");
      const names = await links.allTextContents();
      const index = names.findIndex((name) => name.includes(", ") && !name.includes("Victoria"));
      const [surname, given] = names[index].split(", ");
      assert.equal(await links.nth(index).getAttribute("title"), `Go to ${names[index]}`);
      await links.nth(index).click();
      await dialog.waitFor({ state: "detached" });
      await page.locator('[data-workspace="people"]').waitFor();
      await page.locator(".status-person", { hasText: `${given} ${surname}` }).waitFor();
    });

    await t.test("the classic interface shows the same dialog", async () => {
      await runMenu(page, "View", "Classic Interface");
      await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
      const dialog = await openChecker(page);
      await dialog.locator(".problem-table tbody tr").first().waitFor();
      await screenshot(page, "classic-problems");
      await dialog.getByRole("button", { name: "Close", exact: true }).click();
      await dialog.waitFor({ state: "detached" });
    });
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
