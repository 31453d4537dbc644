// How fast a long report is made, measured in the browser against the real
// program on a 100,000-person tree: an index of individuals of about a
// thousand pages (the name filter keeps half the tree). Reported: the time
// to the first preview page, the whole build, and the longest main-thread
// task while it builds (the layout runs in a worker). The floor: pdfmake,
// the same library, laying out as many pages of plain text lines in this
// process. Minutes of import: run only with QUORVEL_REPORTS_SPEED=1.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { measure, openQuorvel, runMenu, treeShown } from "./harness.mjs";

const PERSONS = Number(process.env.QUORVEL_REPORTS_SPEED_PERSONS ?? 100_000);

// Person i's parents are persons 2i+1 and 2i+2; the men are named Anders.
function generatedGedcom(path) {
  const lines = ["0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8"];
  const surnames = ["Lund", "Berg", "Holm", "Dahl", "Strand", "Vik", "Moe", "Lie"];
  for (let i = 0; i < PERSONS; i++) {
    const male = i % 2 === 1;
    lines.push(`0 @I${i}@ INDI`, `1 NAME ${male ? "Anders" : "Kari"} ${i} /${surnames[i % surnames.length]}/`, `1 SEX ${male ? "M" : "F"}`);
    lines.push("1 BIRT", `2 DATE ${1 + (i % 28)} JAN ${2000 - 25 * Math.floor(Math.log2(i + 1))}`, "2 PLAC Bergen, Norway");
    if (2 * i + 2 < PERSONS) lines.push(`1 FAMC @F${i}@`);
    if (i > 0) lines.push(`1 FAMS @F${Math.floor((i - 1) / 2)}@`);
  }
  for (let i = 0; 2 * i + 2 < PERSONS; i++) lines.push(`0 @F${i}@ FAM`, `1 HUSB @I${2 * i + 1}@`, `1 WIFE @I${2 * i + 2}@`, `1 CHIL @I${i}@`);
  lines.push("0 TRLR", "");
  writeFileSync(path, lines.join("\n"));
}

/** pdfmake in this process laying out `pages` pages of plain text lines; milliseconds. */
async function plainPagesFloor(pages) {
  const require = createRequire(import.meta.url);
  const pdfmake = require("pdfmake/build/pdfmake.js");
  const vfs = require("pdfmake/build/vfs_fonts.js");
  pdfmake.addVirtualFileSystem(vfs);
  const linesPerPage = 56;
  const content = Array.from({ length: pages * linesPerPage }, (_, index) => `Anders ${index} Lund, born 1 January 1900 in Bergen, Norway`);
  const start = performance.now();
  const buffer = await pdfmake.createPdf({ content, pageSize: "LETTER", defaultStyle: { fontSize: 9 } }).getBuffer();
  assert.ok(buffer.length > 0);
  return Math.round(performance.now() - start);
}

test("a thousand-page report on a large tree", { skip: process.env.QUORVEL_REPORTS_SPEED !== "1" }, async (t) => {
  const gedcom = join(mkdtempSync(join(tmpdir(), "quorvel-report-speed-")), "large.ged");
  generatedGedcom(gedcom);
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
    await page.evaluate(() => {
      window.__longest = 0;
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.__longest = Math.max(window.__longest, entry.duration);
      }).observe({ type: "longtask" });
    });
    const start = performance.now();
    await viewer.getByLabel("Name contains").fill("Anders");
    await page.locator(".report-viewer-preview").getByText("Preparing report…").waitFor();
    // The preview mounts once the bytes are whole.
    await page.locator(".report-viewer-preview .report-preview").waitFor();
    const built = Math.round(performance.now() - start);
    await page.locator(".report-page[data-page='1'] canvas[data-rendered='yes']").waitFor();
    const firstPage = Math.round(performance.now() - start);
    const pages = Number(/of (\d+)$/.exec(await page.locator(".report-page[data-page='1']").getAttribute("aria-label"))[1]);
    const longest = Math.round(await page.evaluate(() => window.__longest));
    measure(t, `report of ${pages} pages: total build time`, built, "ms");
    measure(t, `report of ${pages} pages: time to the first preview page`, firstPage, "ms");
    measure(t, `report of ${pages} pages: longest main-thread task while it builds`, longest, "ms", "<= 200 ms");
    const floor = await plainPagesFloor(pages);
    measure(t, `floor: pdfmake laying out ${pages} plain text pages`, floor, "ms");
    t.diagnostic(`total build / floor: ${(built / floor).toFixed(2)}`);
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
