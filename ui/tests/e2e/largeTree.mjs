// What the report and book speed runs share: the generated tree (person i's
// parents are persons 2i+1 and 2i+2, the men are named Anders, the women
// Kari), their floor (pdfmake laying out plain text pages in this process)
// and the watch on the page's longest main-thread task.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { createRequire } from "node:module";

export function generatedGedcom(path, persons) {
  const lines = ["0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8"];
  const surnames = ["Lund", "Berg", "Holm", "Dahl", "Strand", "Vik", "Moe", "Lie"];
  for (let i = 0; i < persons; i++) {
    const male = i % 2 === 1;
    lines.push(`0 @I${i}@ INDI`, `1 NAME ${male ? "Anders" : "Kari"} ${i} /${surnames[i % surnames.length]}/`, `1 SEX ${male ? "M" : "F"}`);
    lines.push("1 BIRT", `2 DATE ${1 + (i % 28)} JAN ${2000 - 25 * Math.floor(Math.log2(i + 1))}`, "2 PLAC Bergen, Norway");
    if (2 * i + 2 < persons) lines.push(`1 FAMC @F${i}@`);
    if (i > 0) lines.push(`1 FAMS @F${Math.floor((i - 1) / 2)}@`);
  }
  for (let i = 0; 2 * i + 2 < persons; i++) lines.push(`0 @F${i}@ FAM`, `1 HUSB @I${2 * i + 1}@`, `1 WIFE @I${2 * i + 2}@`, `1 CHIL @I${i}@`);
  lines.push("0 TRLR", "");
  writeFileSync(path, lines.join("\n"));
}

/** pdfmake in this process laying out `pages` pages of plain text lines; milliseconds. */
export async function plainPagesFloor(pages) {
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

/** From now on, notes the longest task the page's main thread runs. */
export async function watchLongestTask(page) {
  await page.evaluate(() => {
    window.__longest = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.__longest = Math.max(window.__longest, entry.duration);
    }).observe({ type: "longtask" });
  });
}

/** The longest task since `watchLongestTask`, in whole milliseconds. */
export async function longestTask(page) {
  return Math.round(await page.evaluate(() => window.__longest));
}
