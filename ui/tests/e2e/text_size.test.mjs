// The lists at a large text size: with the browser's default font size at
// 24 pixels (one and a half times the usual), the rows of the People index,
// the Sources list and the Places list grow with their text, so no row's
// text runs out of its row or into the next, and the People index's page
// and end keys still land on a row in view; a dialog's list box shows as
// many rows at that size as at the usual one.
import { test } from "node:test";
import assert from "node:assert/strict";
import { fixturePath, openQuorvel, runMenu, screenshot, treeShown } from "./harness.mjs";

const LARGE_FONT = 24;

async function workspace(page, digit) {
  await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
  await page.keyboard.press(`Control+${digit}`);
}

/**
 * The drawn rows of a list that are in its view, and the faults among them:
 * a row whose text reaches above or below the row, or a row overlapping the
 * next one.
 */
function rowFaults(page, listSelector, rowSelector) {
  return page.evaluate(
    ([listSelector, rowSelector]) => {
      const list = document.querySelector(listSelector);
      const view = list.getBoundingClientRect();
      const rows = [...list.querySelectorAll(rowSelector)]
        .map((row) => ({ row, box: row.getBoundingClientRect() }))
        .filter(({ box }) => box.bottom > view.top && box.top < view.bottom)
        .sort((a, b) => a.box.top - b.box.top);
      const faults = [];
      rows.forEach(({ row, box }, index) => {
        const name = row.textContent.trim().slice(0, 40);
        const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
        const range = document.createRange();
        const lines = [];
        for (let text = walker.nextNode(); text; text = walker.nextNode()) {
          if (!text.textContent.trim()) continue;
          range.selectNodeContents(text);
          lines.push(...range.getClientRects());
        }
        const top = Math.min(...lines.map((line) => line.top));
        const bottom = Math.max(...lines.map((line) => line.bottom));
        if (top < box.top - 0.5 || bottom > box.bottom + 0.5)
          faults.push(`“${name}”: text ${Math.round(top)}–${Math.round(bottom)} outside its row ${Math.round(box.top)}–${Math.round(box.bottom)}`);
        const next = rows[index + 1];
        if (next && next.box.top < box.bottom - 0.5) faults.push(`“${name}” overlaps the next row`);
      });
      return { rows: rows.length, faults };
    },
    [listSelector, rowSelector],
  );
}

/** The People index's active row: its number, and whether it lies inside the list's view. */
function activeIndexRow(page) {
  return page.evaluate(() => {
    const list = document.querySelector(".index-list[role=listbox]");
    const id = list.getAttribute("aria-activedescendant");
    const row = id ? document.getElementById(id) : null;
    if (!row) return null;
    const box = row.getBoundingClientRect();
    const view = list.getBoundingClientRect();
    return {
      index: Number(id.replace("people-index-row-", "")),
      inView: box.top >= view.top - 0.5 && box.bottom <= view.bottom + 0.5,
      atEnd: list.scrollTop + list.clientHeight >= list.scrollHeight - 1,
    };
  });
}

test("at a large text size the lists' rows hold their text and the page keys move by a page", { timeout: 180_000 }, async (t) => {
  const app = await openQuorvel({ gedcom: fixturePath("gedcom/other/royal92.ged") });
  const { page } = app;
  try {
    await treeShown(page, "Smoke Test Tree");
    // Two sources, one held by a repository, so the Sources list has both kinds of row.
    const archive = await app.call("save_repository", { id: null, input: { id: 0, name: "Royal Archives", contact: null, address: null, phone: null, email: null } });
    for (const [title, repository] of [
      ["Court Circular", archive],
      ["Royal genealogy", null],
    ])
      await app.call("save_source_with_template", {
        id: null,
        input: { title, author: null, publisher_name: null, publisher_location: null, publish_date: null, repository_id: repository, call_number: null, comments: null },
        templateId: null,
        fieldValues: {},
      });

    // The user's default font size, as the browser's settings set it, while the page is open.
    const session = await app.context.newCDPSession(page);
    await session.send("Page.setFontSizes", { fontSizes: { standard: LARGE_FONT } });
    await page.waitForFunction((size) => getComputedStyle(document.documentElement).fontSize === `${size}px`, LARGE_FONT);

    await t.test("People: the rows hold their text, and PageDown and End move to a row in view", async () => {
      await workspace(page, 2);
      const list = page.getByRole("listbox", { name: "People" });
      await list.locator(".index-row:not(.pending)").first().waitFor();
      await screenshot(page, "text-size/people");
      const { rows, faults } = await rowFaults(page, ".index-list[role=listbox]", ".index-row");
      assert.ok(rows > 5, `${rows} rows in view`);
      assert.deepEqual(faults, []);

      await list.focus();
      await page.keyboard.press("Home");
      await page.waitForFunction(() => document.querySelector(".index-list[role=listbox]")?.getAttribute("aria-activedescendant") === "people-index-row-0");
      const pageRows = await page.evaluate(() => {
        const element = document.querySelector(".index-list[role=listbox]");
        return Math.floor(element.clientHeight / element.querySelector(".index-row").getBoundingClientRect().height) - 1;
      });
      await page.keyboard.press("PageDown");
      await page.waitForFunction((wanted) => document.querySelector(".index-list[role=listbox]")?.getAttribute("aria-activedescendant") === `people-index-row-${wanted}`, pageRows);
      assert.deepEqual(await activeIndexRow(page), { index: pageRows, inView: true, atEnd: false });

      // The last row may not be loaded yet; it is selected once its page comes.
      await page.keyboard.press("End");
      await page.waitForFunction(() => {
        const list = document.querySelector(".index-list[role=listbox]");
        const id = list?.getAttribute("aria-activedescendant");
        const row = id ? document.getElementById(id) : null;
        if (!row) return false;
        const total = Math.round(list.querySelector(".index-rows").getBoundingClientRect().height / row.getBoundingClientRect().height);
        return id === `people-index-row-${total - 1}`;
      });
      const last = await activeIndexRow(page);
      assert.deepEqual({ inView: last.inView, atEnd: last.atEnd }, { inView: true, atEnd: true });
      await screenshot(page, "text-size/people-end");
    });

    await t.test("Sources: the rows hold their titles and their lines below", async () => {
      await workspace(page, 5);
      const list = page.getByRole("listbox", { name: "Source groups" });
      await list.getByRole("option", { name: /Court Circular/ }).waitFor();
      await screenshot(page, "text-size/sources");
      const { rows, faults } = await rowFaults(page, '.virtual-rows[aria-label="Source groups"]', ".sources-index__row");
      assert.ok(rows >= 3, `${rows} rows in view`);
      assert.deepEqual(faults, []);
    });

    await t.test("Places: the rows hold their names and their locating states", async () => {
      await workspace(page, 3);
      await page.locator(".places-list__record").first().waitFor();
      await screenshot(page, "text-size/places");
      const { rows, faults } = await rowFaults(page, ".places-list__scroller", ".places-list > li");
      assert.ok(rows > 5, `${rows} rows in view`);
      assert.deepEqual(faults, []);
    });

    await t.test("Add Fact: its list box shows as many rows as at the usual text size", async () => {
      await runMenu(page, "View", "Modern Interface");
      await page.waitForFunction(() => document.documentElement.dataset.interface === "modern");
      await workspace(page, 2);
      await page.getByRole("button", { name: "Open profile" }).first().click();
      await page.getByRole("button", { name: "Edit", exact: true }).click();
      await page.getByRole("button", { name: "Add fact", exact: true }).click();
      const addFact = page.getByRole("dialog", { name: "Add Fact" });
      await addFact.getByRole("row", { name: /Occupation/ }).waitFor();
      const rowsInView = () =>
        page.evaluate(() => {
          const view = document.querySelector(".add-fact-list").getBoundingClientRect();
          return [...document.querySelectorAll(".add-fact-list tbody tr")].filter((row) => {
            const box = row.getBoundingClientRect();
            return box.top >= view.top - 0.5 && box.bottom <= view.bottom + 0.5;
          }).length;
        });
      await screenshot(page, "text-size/add-fact");
      const large = await rowsInView();
      await session.send("Page.setFontSizes", { fontSizes: { standard: 16 } });
      await page.waitForFunction(() => getComputedStyle(document.documentElement).fontSize === "16px");
      const usual = await rowsInView();
      assert.ok(usual > 5, `${usual} rows in view at the usual size`);
      assert.ok(Math.abs(large - usual) <= 1, `${large} rows in view at the large size, ${usual} at the usual one`);
      await page.keyboard.press("Escape");
      await addFact.waitFor({ state: "detached" });
    });
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
