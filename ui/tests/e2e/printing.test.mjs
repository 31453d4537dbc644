// Printing through Chromium's own print: a landscape report, and the
// People tree view. When the report viewer has drawn every page and calls
// the web view's print, the page is held at that very moment (a breakpoint
// in the print call) and Chromium prints it to a PDF, as the print dialog
// would; poppler's pdfinfo and pdftotext read the printed file.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { artifacts, openQuorvel, runMenu, scratchFolder, screenshot, treeShown } from "./harness.mjs";
import { SCREEN_CANVAS_BYTES, firstPageShown, heldForPrint, openPublish, openReport, recordHeldForPrint } from "./reportViewer.mjs";

function pdfInfo(path) {
  const text = execFileSync("pdfinfo", [path], { encoding: "utf8" });
  const pages = Number(/^Pages:\s+(\d+)/m.exec(text)?.[1]);
  const [, width, height] = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(text) ?? [];
  return { pages, width: Number(width), height: Number(height) };
}

const pdfText = (path) => execFileSync("pdftotext", ["-enc", "UTF-8", path, "-"], { encoding: "utf8" });

/** The share of a printed page's pixels that carry ink (the preview prints its pages as pictures). */
function inkOnPage(path, n) {
  const pgm = execFileSync("pdftoppm", ["-r", "30", "-gray", "-f", String(n), "-l", String(n), path], { maxBuffer: 1 << 24 });
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(pgm.subarray(0, 40).toString("latin1"));
  const pixels = pgm.subarray(header[0].length);
  let inked = 0;
  for (const value of pixels) if (value < 200) inked += 1;
  return inked / pixels.length;
}

/** Page `n` of a printed file as a PNG among the artifacts, to be looked at. */
function keepPage(path, n, name) {
  mkdirSync(artifacts, { recursive: true });
  execFileSync("pdftoppm", ["-png", "-r", "60", "-singlefile", "-f", String(n), "-l", String(n), path, join(artifacts, name)]);
}

/**
 * Runs `start` and prints the page to `path` the moment the page calls
 * `window.print`, through Chromium's print with the page's own @page size.
 * Answers what the page held for the print at that moment: the bytes of
 * its canvases' pixels and of the pictures it shows.
 */
async function printWhenAsked(page, path, start) {
  const client = await page.context().newCDPSession(page);
  await client.send("Debugger.enable");
  const asked = new Promise((resolve) => client.once("Debugger.paused", resolve));
  await recordHeldForPrint(page, { pause: true });
  await start();
  await asked;
  try {
    await page.pdf({ path, preferCSSPageSize: true, printBackground: true });
  } finally {
    await client.send("Debugger.resume");
    await client.send("Debugger.disable");
    await client.detach();
  }
  return heldForPrint(page);
}

test("a landscape report and the tree view print through Chromium's print", { timeout: 300_000 }, async (t) => {
  const folder = scratchFolder("printing");
  const app = await openQuorvel();
  const { page } = app;
  page.setDefaultTimeout(60_000);
  try {
    await treeShown(page, "Smoke Test Tree");

    await t.test("a 12-month Calendar in landscape prints 12 landscape letter sheets", async () => {
      await openPublish(page);
      const viewer = await openReport(page, "Other", "calendar");
      await firstPageShown(page, "Calendar");
      await viewer.getByLabel("Orientation").selectOption("landscape");
      await page.waitForFunction(() => {
        const first = document.querySelector(".report-page[data-page='1']");
        return first && first.querySelector("canvas[data-rendered='yes']") && Number.parseFloat(first.style.width) > Number.parseFloat(first.style.height);
      });
      const pages = await firstPageShown(page, "Calendar");
      const path = join(folder, "calendar.pdf");
      const asked = Date.now();
      const held = await printWhenAsked(page, path, () => viewer.getByRole("button", { name: "Print…" }).click());
      const printed = pdfInfo(path);
      assert.deepEqual(printed, { pages, width: 792, height: 612 });
      assert.equal(pages, 12);
      // Each page goes to print as a picture; no page's canvas is held for it.
      assert.equal(held.canvasBytes, 0);
      assert.equal(held.pictures, pages);
      // What printing held before: a canvas per page at twice the screen's resolution.
      const canvasPerPage = SCREEN_CANVAS_BYTES;
      t.diagnostic(`print of ${pages} pages: ${Math.round(held.pictureBytes / pages / 1024)} KiB of picture per page held, against ${Math.round(canvasPerPage / 1024)} KiB of canvas per page (${(canvasPerPage / (held.pictureBytes / pages)).toFixed(0)}×); asked to printed ${Date.now() - asked} ms`);
      // Every sheet carries its month and nothing of the window around the preview.
      for (let n = 1; n <= pages; n++) assert.ok(inkOnPage(path, n) > 0.01, `sheet ${n} is blank`);
      assert.equal(pdfText(path).trim(), "");
      keepPage(path, 1, "printed-calendar-landscape");
      await viewer.getByRole("button", { name: "Print…" }).waitFor();
    });

    await t.test("the tree view prints its chart and the family beside it, without the slots to add a relative", async () => {
      await runMenu(page, "View", "People");
      await page.getByRole("group", { name: "Tree layout" }).waitFor();
      await page.getByRole("group", { name: "Tree layout" }).getByRole("button", { name: "Pedigree", exact: true }).click();
      await page.locator(".tree-chart .tree-node").first().waitFor();
      await screenshot(page, "printing-tree-view");
      const path = join(folder, "tree.pdf");
      await page.pdf({ path, preferCSSPageSize: true, printBackground: true });
      const printed = pdfInfo(path);
      assert.equal(printed.pages, 1);
      const text = pdfText(path);
      assert.match(text, /Ada Lovelace|William King|Byron King/);
      assert.doesNotMatch(text, /Add (f|F)ather|Add (m|M)other|Tree view tools|Find person/);
      // Under the chart, the summary card as the screen shows it: the full dates the chart's boxes
      // do not show, the spouse and the children; not its buttons.
      assert.match(await page.locator(".m-tree-summary").innerText(), /10 Dec 1815/);
      assert.match(text, /10 Dec 1815/);
      assert.match(text, /Spouse[\s\S]*William King/);
      assert.doesNotMatch(text, /Add parents|Open profile|Quick edit/);
      keepPage(path, 1, "printed-tree-view");
      await page.locator(".tree-print-sheet").waitFor({ state: "detached" });

      // In the classic interface, the family pane: the couple cards, the marriage and the children grid.
      await runMenu(page, "View", "Classic Interface");
      await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
      await runMenu(page, "View", "People");
      await page.locator(".tree-chart .tree-node").first().waitFor();
      await page.locator(".family-pane").waitFor();
      assert.match(await page.locator(".family-pane").innerText(), /1835/);
      const classic = join(folder, "tree-classic.pdf");
      await page.pdf({ path: classic, preferCSSPageSize: true, printBackground: true });
      const classicText = pdfText(classic);
      assert.match(classicText, /Marriage/);
      assert.match(classicText, /1835/);
      assert.match(classicText, /Children/);
      keepPage(classic, 1, "printed-tree-view-classic");
      await page.locator(".tree-print-sheet").waitFor({ state: "detached" });
    });
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
