// The charts of Publish against the real program on royal92.ged: each of
// the seven chart kinds opened from the catalogue and drawn; options that
// change the drawing (generations, box content, spacing, poster / fit /
// book); Save PDF (the names in the text, the fonts embedded, page 1 drawn
// with pdftoppm to look at), Export PNG at 150 dots per inch of the poster,
// Export SVG that parses; Print drawing every page first; a saved chart
// reopened with its options; the person locator highlighting a box; and the
// fan chart of the People workspace. Screens of every kind in both
// interfaces.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { artifacts, fixturePath, openQuorvel, runMenu, scratchFolder, screenshot, treeShown } from "./harness.mjs";

// Catalogue entry, label, and the options that keep the chart to a few pages.
const CHART_KINDS = [
  ["vertical-pedigree", "Vertical Pedigree Chart", {}],
  ["hourglass", "Hourglass Chart", { "Generations: Ancestors": "3", "Generations: Descendants": "1" }],
  ["horizontal-hourglass", "Horizontal Hourglass Chart", { "Generations: Ancestors": "3", "Generations: Descendants": "1" }],
  ["bowtie", "Bow Tie Chart", {}],
  ["relationship-chart", "Relationship Chart", {}],
  ["family-tree", "Family Tree Chart", {}],
  // Victoria's extended family is a long row of pages: seen at half size.
  ["extended-family", "Extended Family Chart", { "Generations: Ancestors": "1", "Generations: Descendants": "1" }, "50"],
];
const CHARTS_SHOWN = join(artifacts, "charts");

async function openPublish(page) {
  await runMenu(page, "View", "Publish");
  await page.locator(".publish-workspace").waitFor();
}

async function openChart(page, entry) {
  await page.getByRole("tab", { name: /^Collection$/ }).click();
  await page.getByRole("navigation", { name: "Publication types" }).getByRole("button", { name: /^Charts/ }).first().click();
  await page.locator(`.publish-entry[data-entry="${entry}"]`).dblclick();
  const viewer = page.locator(".chart-viewer");
  await viewer.waitFor();
  return viewer;
}

/** Waits until the chart is built for the options on show and page 1 is drawn; gives the size line. */
async function chartDrawn(viewer) {
  await viewer.locator(".chart-page[aria-label^='Page 1 of'] svg").waitFor({ timeout: 60_000 });
  const line = viewer.getByRole("status", { name: "Chart size" });
  await line.filter({ hasNotText: "updating" }).filter({ hasText: /^Pages: / }).waitFor({ timeout: 60_000 });
  return line.textContent();
}

const pageCountOf = (line) => Number(/^Pages: (\d+)/.exec(line)?.[1]);

async function setNumber(viewer, label, value) {
  const field = viewer.getByLabel(label, { exact: true });
  await field.fill(value);
  await field.press("Enter");
}

/** The markup of every drawn page. */
const drawnPages = (viewer) => viewer.locator(".chart-page svg").evaluateAll((pages) => pages.map((svg) => svg.outerHTML).join("\n"));

const pdfTextOf = (path) => execFileSync("pdftotext", ["-enc", "UTF-8", path, "-"], { encoding: "utf8" });
const pdfFontsOf = (path) =>
  execFileSync("pdffonts", [path], { encoding: "utf8" })
    .split("\n")
    .slice(2)
    .filter((line) => line.trim())
    .map((line) => {
      const columns = line.trim().split(/\s+/);
      return { name: columns[0], embedded: columns[columns.length - 5] === "yes" };
    });

function pngSize(path) {
  const bytes = readFileSync(path);
  assert.equal(bytes.subarray(1, 4).toString("ascii"), "PNG");
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

test("the charts of Publish on royal92: every kind drawn, options, PDF, PNG, SVG, print, saved charts, the locator and the fan chart", { timeout: 600_000 }, async (t) => {
  const folder = scratchFolder("charts");
  const gedcom = join(folder, "royal92.ged");
  writeFileSync(gedcom, readFileSync(fixturePath("gedcom/other/royal92.ged")));
  const pdfs = CHART_KINDS.map(([entry]) => join(folder, `${entry}.pdf`));
  const png = join(folder, "hourglass.png");
  const svg = join(folder, "hourglass.svg");
  const fanSvg = join(folder, "fan.svg");
  const app = await openQuorvel({ gedcom, dialogs: [...pdfs, png, svg, fanSvg] });
  const { page } = app;
  page.setDefaultTimeout(30_000);
  mkdirSync(CHARTS_SHOWN, { recursive: true });
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  try {
    await treeShown(page, "Smoke Test Tree");
    const edward = (await app.call("list_persons", { query: "Edward_VII", limit: 20 }))[0];
    assert.ok(edward, "Edward VII is in the tree");
    await openPublish(page);

    await t.test("each chart kind opens from Publish, draws and saves as a PDF", async () => {
      for (const [index, [entry, label, options, zoom]] of CHART_KINDS.entries()) {
        const viewer = await openChart(page, entry);
        await viewer.getByRole("heading", { name: `${label} Options` }).waitFor();
        for (const [field, value] of Object.entries(options)) await setNumber(viewer, field, value);
        if (entry === "relationship-chart") await viewer.getByLabel("Relation to", { exact: true }).selectOption(String(edward.id));
        const line = await chartDrawn(viewer);
        if (zoom) await viewer.getByLabel("Zoom", { exact: true }).selectOption(zoom);
        const markup = await drawnPages(viewer);
        assert.match(markup, /Victoria Hanover/, `${label} shows the primary person`);
        await screenshot(page, `charts/modern-${entry}`);
        await viewer.getByRole("button", { name: "Save PDF…" }).click();
        await viewer.getByRole("status", { name: "Chart status" }).filter({ hasText: `PDF saved to ${pdfs[index]}` }).waitFor({ timeout: 120_000 });
        const text = pdfTextOf(pdfs[index]);
        assert.match(text, /Victoria/, `${label}: the PDF's text holds the names`);
        if (entry === "relationship-chart") assert.match(text, /Edward/);
        assert.equal(execFileSync("pdfinfo", [pdfs[index]], { encoding: "utf8" }).match(/^Pages:\s+(\d+)/m)?.[1], String(pageCountOf(line)));
        const fonts = pdfFontsOf(pdfs[index]);
        assert.ok(fonts.length > 0 && fonts.every((font) => font.embedded), `${label}: every font embedded (${JSON.stringify(fonts)})`);
        execFileSync("pdftoppm", ["-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdfs[index], join(CHARTS_SHOWN, `pdf-${entry}`)]);
      }
    });

    await t.test("options change the drawing", async () => {
      const viewer = await openChart(page, "hourglass");
      const before = await chartDrawn(viewer);
      await setNumber(viewer, "Generations: Descendants", "1");
      const fewer = await chartDrawn(viewer);
      assert.notEqual(fewer, before, "fewer descendant generations make a smaller chart");
      assert.ok(pageCountOf(fewer) < pageCountOf(before), `${fewer} after ${before}`);
      await setNumber(viewer, "Generations: Ancestors", "2");
      assert.match(await drawnPages(viewer), /\d{4}/, "years are shown");
      await viewer.getByLabel("Box content", { exact: true }).selectOption("name");
      await viewer.locator(".chart-page svg").first().waitFor();
      await page.waitForFunction(() => ![...document.querySelectorAll(".chart-page svg text")].some((text) => /\b1[6-9]\d\d\b/.test(text.textContent ?? "")));
      await viewer.getByLabel("Spacing", { exact: true }).selectOption("custom");
      await setNumber(viewer, "Space between generations (pt)", "120");
      const spaced = await chartDrawn(viewer);
      assert.notEqual(spaced, fewer);
      await viewer.getByLabel("Layout", { exact: true }).selectOption("fit");
      assert.match(await chartDrawn(viewer), /^Pages: 1 · /);
      await screenshot(page, "charts/modern-hourglass-options");

      const pedigree = await openChart(page, "vertical-pedigree");
      await setNumber(pedigree, "Generations", "6");
      await pedigree.getByLabel("Layout", { exact: true }).selectOption("book");
      assert.match(await chartDrawn(pedigree), / · Book: 4 generations per page, \d+%$/);
      await screenshot(page, "charts/modern-vertical-pedigree-book");
    });

    await t.test("Export PNG at 150 dpi of the poster and Export SVG that parses", async () => {
      const viewer = await openChart(page, "hourglass");
      await setNumber(viewer, "Generations: Descendants", "1");
      await chartDrawn(viewer);
      await viewer.getByRole("button", { name: "Export PNG…" }).click();
      await viewer.getByRole("status", { name: "Chart status" }).filter({ hasText: `PNG saved to ${png}` }).waitFor({ timeout: 120_000 });
      await viewer.getByRole("button", { name: "Export SVG…" }).click();
      await viewer.getByRole("status", { name: "Chart status" }).filter({ hasText: `SVG saved to ${svg}` }).waitFor();
      execFileSync("xmllint", ["--noout", svg]);
      const text = readFileSync(svg, "utf8");
      assert.match(text, /Victoria Hanover/);
      const [, width, height] = /^<svg [^>]*width="([\d.]+)" height="([\d.]+)"/.exec(text);
      // Each side of the picture is rounded down (a poster of overlapping pages is not a whole number of points wide).
      assert.deepEqual(pngSize(png), { width: Math.floor((Number(width) / 72) * 150), height: Math.floor((Number(height) / 72) * 150) });
    });

    await t.test("Print draws every page before printing", async () => {
      const viewer = await openChart(page, "hourglass");
      const line = await chartDrawn(viewer);
      await page.evaluate(() => {
        window.__printed = [];
        window.print = () => window.__printed.push(document.querySelectorAll(".chart-print-sheet > svg").length);
      });
      await viewer.getByRole("button", { name: "Print…" }).click();
      await page.waitForFunction(() => window.__printed.length === 1);
      assert.deepEqual(await page.evaluate(() => window.__printed), [pageCountOf(line)]);
      await page.locator(".chart-print-sheets").waitFor({ state: "detached" });
    });

    await t.test("a saved chart reopens with its options", async () => {
      const viewer = await openChart(page, "bowtie");
      await chartDrawn(viewer);
      await setNumber(viewer, "Generations", "3");
      await viewer.getByLabel("Color person boxes by gender").check();
      await viewer.getByLabel("Saved chart name", { exact: true }).fill("Royal bow tie");
      await chartDrawn(viewer);
      await viewer.getByRole("button", { name: "Save Chart" }).click();
      await viewer.getByRole("status", { name: "Chart status" }).filter({ hasText: "Saved “Royal bow tie” in this tree." }).waitFor();
      await viewer.getByRole("button", { name: "Save Chart" }).click();
      const stored = JSON.parse(await app.call("ui_setting_get", { name: "publish.saved_charts" }));
      assert.equal(stored.length, 1, "saving twice keeps one entry");
      assert.deepEqual([stored[0].name, stored[0].kind, stored[0].options.generations, stored[0].options.colorBySex], ["Royal bow tie", "bowtie", 3, true]);
      await page.getByRole("tab", { name: /^Collection$/ }).click();
      await page.getByRole("button", { name: /^Saved charts/ }).click();
      await page.locator(".publish-entry", { hasText: "Royal bow tie" }).dblclick();
      const reopened = page.locator(".chart-viewer");
      await chartDrawn(reopened);
      assert.equal(await reopened.getByLabel("Generations", { exact: true }).inputValue(), "3");
      assert.equal(await reopened.getByLabel("Color person boxes by gender").isChecked(), true);
      await reopened.getByRole("button", { name: "Update Saved Chart" }).waitFor();
      assert.match(await drawnPages(reopened), /#dbe7f6/, "the boxes are coloured by sex");
    });

    await t.test("the locator highlights a person's box", async () => {
      const viewer = await openChart(page, "vertical-pedigree");
      await chartDrawn(viewer);
      const locator = viewer.getByRole("group", { name: /Person locator/i }).first();
      const person = locator.getByLabel("Person", { exact: true });
      const choice = await person.locator("option").nth(2).getAttribute("value");
      await person.selectOption(choice);
      await page.waitForFunction(
        (id) => [...document.querySelectorAll(`.chart-page [data-person="${id}"] [stroke="#1f6fd1"]`)].length > 0,
        choice,
      );
      await screenshot(page, "charts/modern-locator");
      await locator.getByRole("button", { name: "Clear" }).click();
      await page.waitForFunction(() => document.querySelectorAll('.chart-page [stroke="#1f6fd1"]').length === 0);
    });

    await t.test("the fan chart in People: generations, print, SVG export, keyboard opening", async () => {
      // The shortcut is not taken while a field has the keyboard.
      await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
      await page.keyboard.press("Control+2");
      await page.getByRole("group", { name: "Tree layout" }).getByRole("button", { name: "Fan", exact: true }).click();
      const fan = page.getByRole("group", { name: "Fan chart" });
      await fan.waitFor();
      const slices = () => page.locator(".fan-slice").count();
      await page.waitForFunction(() => document.querySelectorAll(".fan-slice").length > 2);
      const four = await slices();
      await page.getByLabel("Fan chart generations").selectOption("6");
      await page.waitForFunction((was) => document.querySelectorAll(".fan-slice").length > was, four);
      await screenshot(page, "charts/modern-people-fan-6");
      await page.evaluate(() => {
        window.__fanPrinted = 0;
        window.print = () => (window.__fanPrinted += 1);
      });
      await page.getByRole("button", { name: "Print", exact: true }).click();
      assert.equal(await page.evaluate(() => window.__fanPrinted), 1);
      await page.getByRole("button", { name: "Export SVG", exact: true }).click();
      for (let tries = 0; tries < 100; tries++) {
        try {
          readFileSync(fanSvg);
          break;
        } catch {
          await page.waitForTimeout(100);
        }
      }
      execFileSync("xmllint", ["--noout", fanSvg]);
      assert.match(readFileSync(fanSvg, "utf8"), /fan-slice/);
      const father = page.locator(".fan-gen-1 [role=button]").first();
      const name = await father.getAttribute("aria-label");
      await father.focus();
      await page.keyboard.press("Enter");
      await page.getByRole("heading", { name: new RegExp(`^${name.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}`) }).first().waitFor();
      await screenshot(page, "charts/modern-people-fan-opened");
      // Back to the tree, which the classic interface shows too.
      await page.getByRole("button", { name: "Tree", exact: true }).first().click();
      await page.getByRole("group", { name: "Tree layout" }).waitFor();
    });

    await t.test("the classic interface shows every chart kind", async () => {
      await runMenu(page, "View", "Classic Interface");
      await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
      await openPublish(page);
      for (const [entry, , options, zoom] of CHART_KINDS) {
        const viewer = await openChart(page, entry);
        for (const [field, value] of Object.entries(options)) await setNumber(viewer, field, value);
        if (entry === "relationship-chart") await viewer.getByLabel("Relation to", { exact: true }).selectOption(String(edward.id));
        await chartDrawn(viewer);
        await viewer.getByLabel("Zoom", { exact: true }).selectOption(zoom ?? "0");
        await screenshot(page, `charts/classic-${entry}`);
      }
      await page.getByRole("button", { name: "People", exact: true }).click();
      await page.getByRole("group", { name: "Tree layout" }).getByRole("button", { name: "Fan", exact: true }).click();
      await page.getByRole("group", { name: "Fan chart" }).waitFor();
      await page.waitForFunction(() => document.querySelectorAll(".fan-slice").length > 2);
      await screenshot(page, "charts/classic-people-fan");
    });
    assert.deepEqual(errors, []);
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
