// How fast a long report is made, measured in the browser against the real
// program on a 100,000-person tree: an index of individuals of about a
// thousand pages (the name filter keeps half the tree). Reported: the time
// to the first preview page, the whole build, and the longest main-thread
// task while it builds (the layout runs in a worker). The floor: pdfmake,
// the same library, laying out as many pages of plain text lines in this
// process. Minutes of import: run only with QUORVEL_REPORTS_SPEED=1.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { measure, openQuorvel, runMenu, scratchFolder, treeShown } from "./harness.mjs";
import { generatedGedcom, longestTask, plainPagesFloor, watchLongestTask } from "./largeTree.mjs";
import { SCREEN_CANVAS_BYTES, heldForPrint, recordHeldForPrint } from "./reportViewer.mjs";

const PERSONS = Number(process.env.QUORVEL_REPORTS_SPEED_PERSONS ?? 100_000);

test("a thousand-page report on a large tree", { skip: process.env.QUORVEL_REPORTS_SPEED !== "1" }, async (t) => {
  const gedcom = join(scratchFolder("report-speed"), "large.ged");
  generatedGedcom(gedcom, PERSONS);
  const app = await openQuorvel({ gedcom });
  const { page } = app;
  page.setDefaultTimeout(600_000);
  try {
    await treeShown(page, "Smoke Test Tree");
    // A saved list of a few hundred persons opens first, so the measured
    // build is the change of its name filter to half the tree.
    const saved = { id: "speed", name: "Speed run", kind: "index", rootId: null, options: { nameFilter: "Anders 12" } };
    await app.call("ui_setting_set", { name: "publish.saved_reports", value: JSON.stringify([saved]) });
    await runMenu(page, "View", "Publish");
    await page.getByRole("button", { name: /^Saved reports/ }).click();
    await page.locator(".publish-entry", { hasText: "Speed run" }).dblclick();
    const viewer = page.locator(".report-viewer");
    await page.locator(".report-page[data-page='1'] canvas[data-rendered='yes']").waitFor();

    // The longest task the window's own thread runs from the change on.
    await watchLongestTask(page);
    const start = performance.now();
    await viewer.getByLabel("Name contains").fill("Anders");
    await page.locator(".report-viewer-preview").getByText("Preparing report…").waitFor();
    // Page 1 comes first from the report's opening; the whole document names its page count.
    await page.locator(".report-page[data-page='1'] canvas[data-rendered='yes']").waitFor();
    const firstPage = Math.round(performance.now() - start);
    await page.locator(".report-page[data-page='1']:not([aria-label$='…']) canvas[data-rendered='yes']").waitFor();
    const built = Math.round(performance.now() - start);
    const pages = Number(/of (\d+)$/.exec(await page.locator(".report-page[data-page='1']").getAttribute("aria-label"))[1]);
    const longest = await longestTask(page);
    measure(t, `report of ${pages} pages: total build time`, built, "ms");
    measure(t, `report of ${pages} pages: time to the first preview page`, firstPage, "ms");
    measure(t, `report of ${pages} pages: longest main-thread task while it builds`, longest, "ms", "<= 200 ms");
    const floor = await plainPagesFloor(pages);
    measure(t, `floor: pdfmake laying out ${pages} plain text pages`, floor, "ms");
    t.diagnostic(`total build / floor: ${(built / floor).toFixed(2)}`);

    // Printing it: each page drawn for paper and kept as a picture, no page's canvas held.
    await recordHeldForPrint(page);
    const printStart = performance.now();
    await viewer.getByRole("button", { name: "Print…" }).click();
    const held = await heldForPrint(page);
    measure(t, `print of ${pages} pages: time to draw every page for paper`, Math.round(performance.now() - printStart), "ms");
    measure(t, `print of ${pages} pages: canvas bytes held when the print runs`, held.canvasBytes, "bytes", "0");
    measure(t, `print of ${pages} pages: picture bytes held when the print runs`, held.pictureBytes, "bytes");
    measure(t, `print of ${pages} pages: canvas bytes a canvas per page would hold`, pages * SCREEN_CANVAS_BYTES, "bytes");
    assert.equal(held.canvasBytes, 0);
    assert.equal(held.pictures, pages);
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
