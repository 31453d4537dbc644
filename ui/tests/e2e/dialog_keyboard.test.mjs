// Dialogs used from the keyboard alone: a dialog opens with the keyboard in
// its first field, Escape closes only the dialog on top, Add Fact's list
// moves with the arrows and adds with Enter, and Enter in Add Person's place
// field makes the person.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openQuorvel, runMenu, screenshot, treeShown } from "./harness.mjs";

/** What has the keyboard: its tag, label and whether it is the dialog's first field to type into. */
function focused(page) {
  return page.evaluate(() => {
    const active = document.activeElement;
    const dialog = active?.closest("dialog");
    // The fields to type into: a row of choices before them is passed over.
    const fields = dialog ? [...dialog.querySelectorAll(".dialog-body input, .dialog-body textarea")].filter((field) => !field.disabled && !["radio", "checkbox"].includes(field.type) && field.offsetParent !== null) : [];
    return {
      tag: active?.tagName.toLowerCase(),
      label: active?.getAttribute("aria-label") ?? active?.closest("label")?.textContent?.trim() ?? "",
      firstField: fields.length > 0 && fields[0] === active,
    };
  });
}

async function noDialog(page) {
  await page.waitForFunction(() => document.querySelector("dialog:modal") === null);
}

test("dialogs from the keyboard in both interfaces", { timeout: 180_000 }, async (t) => {
  const app = await openQuorvel();
  const { page } = app;
  try {
    await treeShown(page, "Smoke Test Tree");
    for (const ui of ["modern", "classic"]) {
      if (ui === "classic") {
        await runMenu(page, "View", "Classic Interface");
        await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
      }

      await t.test(`${ui}: a dialog opens with the keyboard in its first field`, async () => {
        const dialogs = [
          ["New Tree", () => page.keyboard.press("Control+n"), () => page.waitForFunction(() => document.querySelector("#tree-path")?.value.endsWith(".qvl"))],
          ["Add Person", () => runMenu(page, "Person", "Add Person…"), () => null],
          ["Filter Individuals", async () => {
            await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
            await page.keyboard.press("Control+2");
            await page.getByRole("button", { name: "Filter…" }).first().click();
          }, () => page.getByText(/Individuals included in list: 3/).waitFor()],
        ];
        for (const [name, open, settled] of dialogs) {
          await open();
          await page.getByRole("dialog", { name }).waitFor();
          await settled();
          try {
            assert.equal((await focused(page)).firstField, true, `${name}: ${JSON.stringify(await focused(page))}`);
          } finally {
            // Closed even when the check fails, so the next checks start from the window.
            await page.getByRole("dialog", { name }).getByRole("button", { name: "Close dialog" }).click();
            await noDialog(page);
          }
        }
      });

      await t.test(`${ui}: Escape in a sub-dialog closes only the sub-dialog`, async () => {
        await page.getByRole("button", { name: "Filter…" }).first().click();
        const filter = page.getByRole("dialog", { name: "Filter Individuals" });
        await filter.getByRole("button", { name: "Filter In... ▶" }).click();
        const criteria = page.getByRole("dialog", { name: "Filter In", exact: true });
        await criteria.waitFor();
        assert.equal(await criteria.evaluate((dialog) => dialog.contains(document.activeElement)), true, "the sub-dialog has the keyboard");
        await page.keyboard.press("Escape");
        await criteria.waitFor({ state: "detached" });
        assert.equal(await filter.isVisible(), true, "the Filter Individuals dialog stays open");
        await page.keyboard.press("Escape");
        await noDialog(page);
      });
    }

    await t.test("Add Fact's list from the keyboard: arrows choose, Enter adds", async () => {
      await runMenu(page, "View", "Modern Interface");
      await page.waitForFunction(() => document.documentElement.dataset.interface === "modern");
      const before = (await app.call("tree_info")).stats.facts;
      await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
      await page.keyboard.press("Control+2");
      await page.getByRole("button", { name: "Open profile" }).first().click();
      await page.getByRole("button", { name: "Edit", exact: true }).click();
      await page.getByRole("button", { name: "Add fact", exact: true }).click();
      const addFact = page.getByRole("dialog", { name: "Add Fact" });
      await addFact.waitFor();
      await page.keyboard.type("occup");
      await addFact.getByRole("row", { name: /Occupation/ }).waitFor();
      await page.keyboard.press("ArrowDown");
      await addFact.locator("tr[aria-selected=true]", { hasText: "Occupation" }).waitFor();
      await screenshot(page, "keyboard/add-fact-chosen");
      await page.keyboard.press("Enter");
      await addFact.waitFor({ state: "detached" });
      assert.equal((await app.call("tree_info")).stats.facts, before + 1);
    });

    await t.test("Enter in Add Person's place field makes the person", async () => {
      await page.keyboard.press("Escape");
      await runMenu(page, "Person", "Add Person…");
      const dialog = page.getByRole("dialog", { name: "Add Person" });
      await dialog.getByLabel("Name (given surname)").fill("Greta Keyboard");
      await dialog.getByLabel("Birth place").fill("Vienna, Austria");
      await dialog.getByLabel("Birth place").press("Enter");
      await dialog.waitFor({ state: "detached" });
      const made = (await app.call("list_persons", { query: "Greta Keyboard" })).filter((person) => person.display_name === "Greta Keyboard");
      assert.equal(made.length, 1);
    });
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
