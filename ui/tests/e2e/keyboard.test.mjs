// The main screens used from the keyboard alone, in both interfaces: the
// People index moves with the arrow, Home, End and page keys and opens its
// person with Enter; its find box steps through the matches with the
// arrows; a place field is a combo box whose suggestions the arrows reach;
// the menus open with Alt and their letter.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openQuorvel, runMenu, screenshot, treeShown } from "./harness.mjs";

/** The People index's active row as the list names it to assistive technology. */
function activeRow(page) {
  return page.evaluate(() => {
    const list = document.querySelector(".index-list[role=listbox]");
    const id = list?.getAttribute("aria-activedescendant");
    const row = id ? document.getElementById(id) : null;
    return {
      listHasFocus: document.activeElement === list,
      name: row?.querySelector(".index-name")?.textContent ?? null,
      selected: row?.getAttribute("aria-selected") ?? null,
    };
  });
}

async function untilActiveRow(page, name) {
  await page.waitForFunction((wanted) => {
    const list = document.querySelector(".index-list[role=listbox]");
    const id = list?.getAttribute("aria-activedescendant");
    return (id && document.getElementById(id)?.querySelector(".index-name")?.textContent) === wanted;
  }, name);
}

function focusedText(page) {
  return page.evaluate(() => document.activeElement?.textContent?.trim() ?? "");
}

/** Waits until the focused element names `name`, by its label or its text; says where the focus is when it does not. */
async function untilFocusNames(page, name, when) {
  try {
    await page.waitForFunction(
      (wanted) => {
        const active = document.activeElement;
        return active !== document.body && `${active?.getAttribute("aria-label") ?? ""} ${active?.textContent ?? ""}`.includes(wanted);
      },
      name,
      { timeout: 15_000 },
    );
  } catch {
    const where = await page.evaluate(() => document.activeElement?.outerHTML.slice(0, 200));
    assert.fail(`${when}: the focus is on ${where}, not on ${name}`);
  }
}

test("the keyboard alone in both interfaces", { timeout: 180_000 }, async (t) => {
  const app = await openQuorvel();
  const { page } = app;
  try {
    await treeShown(page, "Smoke Test Tree");
    for (const ui of ["modern", "classic"]) {
      if (ui === "classic") {
        await runMenu(page, "View", "Classic Interface");
        await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
      }

      await t.test(`${ui}: the People index moves with the list keys and opens with Enter`, async () => {
        await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
        await page.keyboard.press("Control+2");
        const list = page.getByRole("listbox", { name: "People" });
        await list.getByRole("option", { name: /Lovelace/ }).waitFor();
        await list.focus();
        // The rows in family order (King, Byron; King, William; …; Lovelace, Ada), all in one page of the list.
        const names = await list.locator("[role=option] .index-name").allTextContents();
        const last = names.length - 1;
        const steps = [
          ["Home", names[0]],
          ["ArrowDown", names[1]],
          ["ArrowDown", names[2]],
          ["End", names[last]],
          ["ArrowDown", names[last]],
          ["ArrowUp", names[last - 1]],
          ["PageUp", names[0]],
          ["ArrowUp", names[0]],
          ["PageDown", names[last]],
          ["Home", names[0]],
          ["ArrowDown", "King, William"],
        ];
        for (const [key, name] of steps) {
          await page.keyboard.press(key);
          await untilActiveRow(page, name);
          assert.deepEqual(await activeRow(page), { listHasFocus: true, name, selected: "true" }, `after ${key}`);
        }
        await screenshot(page, `keyboard/${ui}-index-active-row`);
        await page.keyboard.press("Enter");
        if (ui === "modern") {
          await page.getByRole("article", { name: "Profile of William King" }).waitFor();
          await page.getByRole("button", { name: "Show in tree" }).click();
        } else {
          await page.getByRole("tab", { name: "Person", selected: true }).waitFor();
          await page.getByRole("tab", { name: "Tree" }).click();
        }
      });

      await t.test(`${ui}: the index's find box steps through the matches with the arrows`, async () => {
        const find = page.getByRole("searchbox", { name: "Find person" });
        await find.fill("King");
        await page.waitForFunction(() => {
          const names = [...document.querySelectorAll(".index-list [role=option] .index-name")].map((name) => name.textContent);
          return names.length === 2 && names.every((name) => name.startsWith("King, "));
        });
        const selected = page.getByRole("listbox", { name: "People" }).locator("[aria-selected=true] .index-name");
        for (const [key, name] of [
          ["Enter", "King, Byron"],
          ["ArrowDown", "King, William"],
          ["ArrowDown", "King, Byron"],
          ["ArrowUp", "King, William"],
        ]) {
          await find.press(key);
          await page.waitForFunction((wanted) => document.querySelector(".index-list [aria-selected=true] .index-name")?.textContent === wanted, name);
          assert.equal(await selected.textContent(), name, `after ${key}`);
          assert.equal(await find.evaluate((field) => field === document.activeElement), true, "the find box keeps the keyboard");
        }
        await find.fill("");
      });

      await t.test(`${ui}: a place field is a combo box of its suggestions`, async () => {
        await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
        await runMenu(page, "Person", "Add Person…");
        const dialog = page.getByRole("dialog", { name: "Add Person" });
        const place = dialog.getByRole("combobox", { name: "Birth place" });
        await place.focus();
        assert.equal(await place.getAttribute("aria-expanded"), "false");
        await page.keyboard.type("Lond");
        const suggestions = page.getByRole("listbox", { name: "Place suggestions" });
        await suggestions.getByRole("option", { name: /London, England/ }).first().waitFor();
        assert.equal(await place.getAttribute("aria-expanded"), "true");
        assert.equal(await place.getAttribute("aria-controls"), await suggestions.getAttribute("id"));
        assert.equal(await place.getAttribute("aria-activedescendant"), null, "no suggestion is active before an arrow");

        await page.keyboard.press("ArrowDown");
        const first = suggestions.getByRole("option").first();
        assert.equal(await place.getAttribute("aria-activedescendant"), await first.getAttribute("id"));
        assert.equal(await first.getAttribute("aria-selected"), "true");
        const count = await suggestions.getByRole("option").count();
        // Up from the first wraps to the last, Down from there to the first again.
        await page.keyboard.press("ArrowUp");
        assert.equal(await place.getAttribute("aria-activedescendant"), await suggestions.getByRole("option").nth(count - 1).getAttribute("id"));
        await page.keyboard.press("ArrowDown");
        const taken = (await first.locator("strong").textContent()).trim();
        await screenshot(page, `keyboard/${ui}-place-suggestion-active`);
        await page.keyboard.press("Enter");
        await suggestions.waitFor({ state: "detached" });
        assert.equal(await place.inputValue(), taken, "Enter takes the active suggestion");
        assert.equal(await dialog.isVisible(), true, "Enter on a suggestion does not submit the dialog");
        assert.equal(await place.getAttribute("aria-expanded"), "false");

        // Escape closes an open list and nothing else; Down opens it again.
        await page.keyboard.press("Backspace");
        await suggestions.waitFor();
        await page.keyboard.press("Escape");
        await suggestions.waitFor({ state: "detached" });
        assert.equal(await dialog.isVisible(), true, "Escape on the list leaves the dialog open");
        assert.equal(await place.evaluate((field) => field === document.activeElement), true);
        await page.keyboard.press("ArrowDown");
        await suggestions.waitFor();
        await page.keyboard.press("Escape");
        await suggestions.waitFor({ state: "detached" });
        await page.keyboard.press("Escape");
        await dialog.waitFor({ state: "detached" });
      });

      await t.test(`${ui}: the keyboard lands on what a dialog made or opened`, async () => {
        const find = page.getByRole("searchbox", { name: "Find person" });
        await find.fill("William");
        await page.waitForFunction(() => document.querySelectorAll(".index-list [role=option]").length === 1);
        await find.press("Enter");
        await page.waitForFunction(() => document.querySelector(".index-list [aria-selected=true] .index-name")?.textContent === "King, William");
        await find.fill("");
        const addMenu = page.getByRole("button", { name: ui === "modern" ? "Add relative" : "Add ▾" }).first();
        for (const [item, name] of [
          ["Add Child…", `Tom ${ui}`],
          ["Add Spouse…", `Mary ${ui}`],
        ]) {
          await addMenu.focus();
          await page.keyboard.press("Enter");
          await page.getByRole("menuitem", { name: "Add Father…" }).waitFor();
          for (let step = 0; step < 8 && (await focusedText(page)) !== item; step += 1) await page.keyboard.press("ArrowDown");
          assert.equal(await focusedText(page), item, "the arrows reach the item");
          await page.keyboard.press("Enter");
          const dialog = page.getByRole("dialog", { name: /to William King$/ });
          await dialog.waitFor();
          await page.keyboard.type(name);
          await page.keyboard.press("Enter");
          await dialog.waitFor({ state: "detached" });
          await untilFocusNames(page, name, `after ${item}`);
          await screenshot(page, `keyboard/${ui}-focus-after-${item.slice(4, -1).toLowerCase()}`);
        }

        // A search hit: the keyboard goes to the person it opens.
        await page.keyboard.press("Control+f");
        const search = page.getByRole("dialog", { name: "Search" });
        await search.waitFor();
        await page.keyboard.type("Lovelace");
        await search.getByRole("button", { name: /Ada Lovelace/ }).waitFor();
        await page.keyboard.press("Tab");
        assert.match(await focusedText(page), /Ada Lovelace/);
        await page.keyboard.press("Enter");
        await search.waitFor({ state: "detached" });
        await untilFocusNames(page, "Ada Lovelace", "after a search hit");
        await screenshot(page, `keyboard/${ui}-focus-after-search-hit`);

        // A new report: the keyboard goes to its preview.
        await page.keyboard.press("Control+6");
        await page.getByRole("tab", { name: /^Collection$/ }).click();
        await page.getByRole("navigation", { name: "Publication types" }).getByRole("button", { name: /^Relationship Reports/ }).click();
        await page.locator('.publish-entry[data-entry="family-group"]').focus();
        await page.keyboard.press("Enter");
        const create = page.getByRole("region", { name: "Details" }).getByRole("button", { name: /^Create/ });
        await create.focus();
        await page.keyboard.press("Enter");
        await page.waitForFunction(() => document.activeElement?.matches(".report-preview"), null, { timeout: 60_000 });
        await screenshot(page, `keyboard/${ui}-focus-after-new-report`);
        await page.keyboard.press("Control+2");
        if (ui === "modern") await page.getByRole("button", { name: "Show in tree" }).click();
      });

      await t.test(`${ui}: Alt and a menu's letter opens it; F10 and Alt alone reach the bar`, async () => {
        const find = page.getByRole("searchbox", { name: "Find person" });
        const focus = () =>
          page.evaluate(() => ({
            text: document.activeElement?.textContent?.trim() ?? "",
            role: document.activeElement?.getAttribute("role") ?? "",
            visible: document.activeElement?.matches(":focus-visible") ?? false,
            open: [...document.querySelectorAll(".menu-button[aria-expanded=true]")].map((button) => button.textContent),
          }));
        for (const [keys, menu, first] of [
          ["Alt+f", "File", "New Tree…"],
          ["Alt+e", "Edit", "Undo"],
          ["Alt+v", "View", "Back"],
          ["Alt+p", "Person", "Add Person…"],
          ["Alt+t", "Tools", "Import / Migration Wizard…"],
          ["Alt+w", "Window", "Minimize"],
          ["Alt+h", "Help", "About Quorvel"],
        ]) {
          await find.focus();
          await page.keyboard.press(keys);
          await page.waitForFunction((name) => document.querySelector(".menu-button[aria-expanded=true]")?.textContent === name, menu);
          const shown = await focus();
          // A disabled first item is passed over; these menus start with an enabled one or Undo.
          if (menu !== "Edit") assert.equal(shown.text.startsWith(first), true, `${keys}: ${JSON.stringify(shown)}`);
          assert.deepEqual(shown.open, [menu]);
          assert.equal(shown.visible, true, `${keys}: the focused item shows its focus`);
          if (menu === "File") await screenshot(page, `keyboard/${ui}-alt-f`);
          // Escape closes the menu onto its button, a second one goes back to the field.
          await page.keyboard.press("Escape");
          await page.waitForFunction(() => document.querySelector(".menu-button[aria-expanded=true]") === null);
          assert.equal((await focus()).text, menu);
          await page.keyboard.press("Escape");
          assert.equal(await find.evaluate((field) => field === document.activeElement), true, `${keys}: back in the field`);
        }

        for (const key of ["F10", "Alt"]) {
          await find.focus();
          await page.keyboard.press(key);
          const onBar = await focus();
          assert.equal(onBar.text, "File", `${key}: ${JSON.stringify(onBar)}`);
          assert.equal(onBar.visible, true, `${key}: the menu button shows its focus`);
          await screenshot(page, `keyboard/${ui}-${key.toLowerCase()}-bar`);
          await page.keyboard.press(key);
          assert.equal(await find.evaluate((field) => field === document.activeElement), true, `${key} again: back in the field`);
        }

        // A dialog holds the keyboard: Alt+F opens no menu behind it.
        await runMenu(page, "Person", "Add Person…");
        const dialog = page.getByRole("dialog", { name: "Add Person" });
        await dialog.waitFor();
        await page.keyboard.press("Alt+f");
        assert.deepEqual((await focus()).open, []);
        await page.keyboard.press("Escape");
        await dialog.waitFor({ state: "detached" });
      });
    }
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
