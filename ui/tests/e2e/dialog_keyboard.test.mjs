// Dialogs used from the keyboard alone: a dialog opens with the keyboard in
// its first field, Escape closes only the dialog on top, Enter in a one-line
// field saves a citation and a custom fact, Tab and Shift+Tab go round inside
// a modal dialog, Add Fact's list moves with the arrows and adds with Enter,
// and Enter in Add Person's place field makes the person.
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

/** Closes the dialogs a failed check left open, the top one first, so the next checks start from the window. */
async function closeDialogs(page) {
  for (let open = await page.locator("dialog:modal").count(); open > 0; open -= 1) {
    await page.keyboard.press("Escape");
    await page.waitForFunction((left) => document.querySelectorAll("dialog:modal").length < left, open);
  }
}

/**
 * Presses `key` until the keyboard is back where it started; every stop on
 * the way must be a control of `dialog` itself. Answers the number of stops.
 */
async function roundOf(page, dialog, key) {
  await page.evaluate(() => (window.roundStart = document.activeElement));
  for (let step = 1; step <= 80; step += 1) {
    await page.keyboard.press(key);
    const where = await dialog.evaluate((element) => {
      const active = document.activeElement;
      return {
        inside: active !== null && active.closest("dialog") === element,
        back: active === window.roundStart,
        name: active ? `${active.tagName.toLowerCase()} ${(active.getAttribute("aria-label") || active.textContent || "").trim().slice(0, 40)}` : "nothing",
      };
    });
    assert.ok(where.inside, `${key} number ${step} leaves the dialog for ${where.name}`);
    if (where.back) return step;
  }
  assert.fail(`${key} never comes back to where it started`);
}

/** Tab and Shift+Tab each go once round the dialog's controls and back. */
async function staysInside(page, dialog) {
  const forward = await roundOf(page, dialog, "Tab");
  const backward = await roundOf(page, dialog, "Shift+Tab");
  assert.ok(forward > 1, `the dialog has more than one stop: ${forward}`);
  assert.equal(backward, forward, "Shift+Tab passes the same stops as Tab");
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

      await t.test(`${ui}: Enter in a one-line field saves a citation`, async () => {
        try {
          await runMenu(page, "Edit", "Edit Person…");
          const edit = page.getByRole("dialog", { name: "Edit Person" });
          await edit.locator("tr", { hasText: "Birth" }).first().click();
          await edit.getByRole("button", { name: /^Birth source citations, \d+$/ }).click();
          await page.getByRole("menuitem", { name: "Add New Source Citation…" }).click();
          const citation = page.getByRole("dialog", { name: /^Add Source Citation for Birth/ });
          await citation.waitFor();
          const [source] = await app.call("list_master_sources");
          const before = (await app.call("source_citations", { sourceId: source.id })).length;
          await citation.locator("select[id$='-source']").selectOption(String(source.id));
          await citation.locator("select[id$='-consulted']").selectOption({ index: 1 });
          const detail = citation.locator("input[id$='-page']");
          await detail.fill(`${ui}: entry 48`);
          await citation.getByRole("button", { name: "Save citation" }).and(page.locator(":enabled")).waitFor();
          await screenshot(page, `keyboard/${ui}-citation-before-enter`);
          await detail.press("Enter");
          await citation.waitFor({ state: "detached" });
          const after = await app.call("source_citations", { sourceId: source.id });
          assert.equal(after.length, before + 1);
          assert.ok(after.some((each) => each.page_number === `${ui}: entry 48`), JSON.stringify(after));
          // Only the dialog on top saved and went: the person's dialog stays.
          assert.equal(await edit.isVisible(), true);
          await staysInside(page, edit);
        } finally {
          await closeDialogs(page);
        }
      });

      await t.test(`${ui}: Enter in a one-line field saves a custom fact, and Tab stays in the dialog on top`, async () => {
        try {
          await runMenu(page, "Edit", "Manage Facts…");
          const manage = page.getByRole("dialog", { name: "Manage Facts" });
          await manage.getByRole("button", { name: "New…" }).click();
          const fact = page.getByRole("dialog", { name: "New Custom Fact" });
          await fact.waitFor();
          const name = `Keyboard ${ui} fact`;
          await page.keyboard.type(name);
          await screenshot(page, `keyboard/${ui}-custom-fact`);
          await page.keyboard.press("Enter");
          await fact.waitFor({ state: "detached" });
          assert.ok((await app.call("list_fact_types")).some((type) => type.name === name), `the fact type ${name} is saved`);
          // Tab goes round the dialog on top alone, then round the one under it.
          await manage.getByRole("button", { name: "New…" }).click();
          await fact.waitFor();
          await staysInside(page, fact);
          await page.keyboard.press("Escape");
          await fact.waitFor({ state: "detached" });
          await manage.getByRole("button", { name: "New…" }).focus();
          await staysInside(page, manage);
        } finally {
          await closeDialogs(page);
        }
      });

      await t.test(`${ui}: Tab and Shift+Tab go round inside Add Person`, async () => {
        try {
          await runMenu(page, "Person", "Add Person…");
          const dialog = page.getByRole("dialog", { name: "Add Person" });
          await dialog.waitFor();
          await staysInside(page, dialog);
        } finally {
          await closeDialogs(page);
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
