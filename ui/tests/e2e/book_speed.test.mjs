// How fast a long book is composed, measured in the browser against the
// real program on a 100,000-person tree: a title page, its contents, a text
// page, three indexes of individuals (a ninth of the men or women each) and
// a five-generation chart, several hundred pages in all. Reported, after a
// change of the page border: the time until the book is composed, the
// longest main-thread task meanwhile (the window must stay responsive) and
// the time to the first preview page; and the first composition on opening
// the saved book, with its longest task. The floor: pdfmake, the builder the book is laid out by,
// laying out as many plain text pages in this process. Minutes of import:
// run only with QUORVEL_BOOK_SPEED=1.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { measure, openQuorvel, runMenu, scratchFolder, screenshot, treeShown } from "./harness.mjs";
import { generatedGedcom, longestTask, plainPagesFloor, watchLongestTask } from "./largeTree.mjs";

const PERSONS = Number(process.env.QUORVEL_BOOK_SPEED_PERSONS ?? 100_000);

function speedBook(rootId) {
  const index = (id, nameFilter) => ({
    id: `item-${id}`,
    type: "report",
    title: `Index of ${nameFilter}…`,
    private: false,
    definition: { id, name: `Index of ${nameFilter}…`, kind: "index", rootId: null, options: { nameFilter } },
  });
  return {
    id: "book-speed",
    name: "Speed book",
    options: {},
    items: [
      { id: "item-title", type: "title", title: "The Lund Family", private: false, text: "Prepared with Quorvel" },
      { id: "item-toc", type: "toc", title: "Contents", private: false },
      { id: "item-text", type: "text", title: "About this book", private: false, text: "# The family\nEvery person of the **Lund** tree.\n- one\n- two" },
      index("r1", "Anders 1"),
      index("r2", "Kari 2"),
      index("r3", "Anders 3"),
      {
        id: "item-chart",
        type: "chart",
        title: "Ancestors",
        private: false,
        definition: { id: "c1", name: "Ancestors", kind: "verticalPedigree", rootId, options: { generations: 5, layout: "fit" } },
      },
    ],
  };
}

test("a book of several hundred pages on a large tree", { skip: process.env.QUORVEL_BOOK_SPEED !== "1", timeout: 3_600_000 }, async (t) => {
  const gedcom = join(scratchFolder("book-speed"), "large.ged");
  generatedGedcom(gedcom, PERSONS);
  const app = await openQuorvel({ gedcom });
  const { page } = app;
  page.setDefaultTimeout(900_000);
  try {
    await treeShown(page, "Smoke Test Tree");
    const [root] = await app.call("list_persons", { query: "Kari 0 Lund", limit: 1 });
    assert.ok(root, "the tree's youngest person");
    await app.call("ui_setting_set", { name: "publish.saved_books", value: JSON.stringify([speedBook(root.id)]) });
    await runMenu(page, "View", "Publish");
    await page.getByRole("button", { name: /^Saved books/ }).click();
    await watchLongestTask(page);
    const opened = performance.now();
    await page.locator(".publish-entry", { hasText: "Speed book" }).dblclick();
    const composer = page.locator(".book-composer");
    const pageCount = composer.locator(".report-page-count").filter({ hasText: /^\d+ pages$/ }).first();
    await pageCount.waitFor();
    await page.locator(".report-page[data-page='1'] canvas[data-rendered='yes']").waitFor();
    const firstComposition = Math.round(performance.now() - opened);
    const longestOpening = await longestTask(page);
    await screenshot(page, "book-speed-composer");

    // The longest task the window's own thread runs from the change on. CSS
    // locators only from here: a search by text or label runs in the page
    // and walks all of it, the choice of 100,000 persons too.
    await watchLongestTask(page);
    const start = performance.now();
    await composer.locator("select:has(> option[value='corners'])").selectOption("double");
    await composer.locator(".report-preview-note", { hasText: "Preparing book…" }).waitFor();
    await pageCount.waitFor();
    const composed = Math.round(performance.now() - start);
    await page.locator(".report-page[data-page='1'] canvas[data-rendered='yes']").waitFor();
    const firstPage = Math.round(performance.now() - start);
    const longest = await longestTask(page);
    const pages = Number(/^(\d+) pages$/.exec(await pageCount.textContent())[1]);
    measure(t, `book of ${pages} pages: opened and first composed`, firstComposition, "ms");
    measure(t, `book of ${pages} pages: longest main-thread task while opening (the tree's loading too) and first composing`, longestOpening, "ms");
    measure(t, `book of ${pages} pages: composed again after a change`, composed, "ms");
    measure(t, `book of ${pages} pages: time to the first preview page`, firstPage, "ms");
    measure(t, `book of ${pages} pages: longest main-thread task while composing`, longest, "ms", "<= 200 ms");
    const floor = await plainPagesFloor(pages);
    measure(t, `floor: pdfmake laying out ${pages} plain text pages`, floor, "ms");
    t.diagnostic(`composed / floor: ${(composed / floor).toFixed(2)}`);
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
