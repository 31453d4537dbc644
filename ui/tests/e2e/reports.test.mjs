// The report viewer end to end on a real tree of 3,010 persons
// (royal92.ged): Publish shows the catalogue, Export CSV, Print renders
// every page first, a saved report reopens with its options and "Retry
// report" recovers from a failed load, in both interfaces. A small tree of
// names outside Latin-1 prints them exactly, in both font families, with the
// fonts embedded. Every report kind: report_kinds_*.test.mjs.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fixturePath, openQuorvel, runMenu, scratchFolder, screenshot, treeShown } from "./harness.mjs";
import { REPORTS_SHOWN, countPagesAtPrint, firstPageShown, openPublish, openReport, pdfFontsOf, pdfTextOf } from "./reportViewer.mjs";

const NAMES = ["Łukasz Żółkiewski", "Dvořák", "Αλέξανδρος", "Пётр"];
const NAMES_GEDCOM = [
  "0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8",
  "0 @I1@ INDI", "1 NAME Łukasz /Żółkiewski/", "1 SEX M", "1 BIRT", "2 DATE 3 MAR 1890", "2 PLAC Kraków", "1 DEAT", "2 DATE 1950", "1 FAMS @F1@",
  "0 @I2@ INDI", "1 NAME Antonín /Dvořák/", "1 SEX M", "1 BIRT", "2 DATE 8 SEP 1841", "1 DEAT", "2 DATE 1 MAY 1904",
  "0 @I3@ INDI", "1 NAME Αλέξανδρος /Παπαδόπουλος/", "1 SEX M", "1 BIRT", "2 DATE 1880", "1 DEAT", "2 DATE 1940",
  "0 @I4@ INDI", "1 NAME Пётр /Иванов/", "1 SEX M", "1 BIRT", "2 DATE 1885", "1 DEAT", "2 DATE 1945", "1 FAMC @F1@",
  "0 @F1@ FAM", "1 HUSB @I1@", "1 CHIL @I4@",
  "0 TRLR", "",
];

test("the report viewer on royal92: catalogue, CSV, print, saved reports, retry, both interfaces", async (t) => {
  const folder = scratchFolder("reports");
  const gedcom = join(folder, "royal92.ged");
  writeFileSync(gedcom, readFileSync(fixturePath("gedcom/other/royal92.ged")));
  const csv = join(folder, "individuals.csv");
  const app = await openQuorvel({ gedcom, dialogs: [csv] });
  const { page } = app;
  page.setDefaultTimeout(30_000);
  try {
    await treeShown(page, "Smoke Test Tree");
    await openPublish(page);

    await t.test("Publish shows the catalogue by category", async () => {
      const categories = await page.getByRole("navigation", { name: "Publication types" }).getByRole("button").allTextContents();
      assert.deepEqual(categories.slice(0, 9).map((text) => text.replace(/\d+$/, "")), [
        "Charts", "Genealogy Reports", "Person Reports", "Relationship Reports", "Place Reports", "Media Reports", "Source Reports", "Other", "Books",
      ]);
      await page.locator('.publish-entry[data-entry="pedigree"][aria-pressed="true"]').waitFor();
      await page.getByRole("region", { name: "Details" }).getByRole("button", { name: "Create Chart" }).waitFor();
      await screenshot(page, "publish-catalogue-modern");
    });

    await t.test("Export CSV writes the report's rows", async () => {
      const viewer = await openReport(page, "Person Reports", "list-individuals");
      await firstPageShown(page, "List of Individuals");
      await viewer.getByRole("button", { name: "Export CSV…" }).click();
      await viewer.getByRole("status").filter({ hasText: `Exported to ${csv}` }).waitFor();
      const rows = readFileSync(csv, "utf8").split("\n");
      assert.ok(rows.length > 3000, `${rows.length} rows`);
    });

    await t.test("Print renders every page before the browser's print", async () => {
      const viewer = await openReport(page, "Relationship Reports", "family-group");
      const pages = await firstPageShown(page, "Family Group Sheet");
      await countPagesAtPrint(page);
      await viewer.getByRole("button", { name: "Print…" }).click();
      await page.waitForFunction(() => window.__printed.length === 1);
      assert.deepEqual(await page.evaluate(() => window.__printed), [pages]);
      await viewer.getByRole("button", { name: "Print…" }).waitFor();
    });

    await t.test("a saved report reopens with its options", async () => {
      const viewer = await openReport(page, "Relationship Reports", "marriage");
      await firstPageShown(page, "Marriage Report");
      await viewer.getByLabel("Report title", { exact: true }).fill("Royal marriages");
      await viewer.getByLabel("Orientation").selectOption("landscape");
      await viewer.getByLabel("Saved report name").fill("Royal marriages");
      await viewer.getByRole("button", { name: "Save Report" }).click();
      await viewer.getByRole("status").filter({ hasText: "Saved “Royal marriages” in this tree." }).waitFor();
      await page.getByRole("tab", { name: /^Collection$/ }).click();
      await page.getByRole("button", { name: /^Saved reports/ }).click();
      await page.locator(".publish-entry", { hasText: "Royal marriages" }).dblclick();
      const reopened = page.locator(".report-viewer");
      await firstPageShown(page, "Royal marriages");
      assert.equal(await reopened.getByLabel("Report title", { exact: true }).inputValue(), "Royal marriages");
      assert.equal(await reopened.getByLabel("Orientation").inputValue(), "landscape");
      await reopened.getByRole("button", { name: "Update Saved Report" }).waitFor();
      const stored = JSON.parse(await app.call("ui_setting_get", { name: "publish.saved_reports" }));
      assert.equal(stored.length, 1);
      assert.equal(stored[0].options.orientation, "landscape");
      await screenshot(page, "report-viewer-modern");
    });

    await t.test("\"Retry report\" loads again after a failed load", async () => {
      let failures = 1;
      await page.route("**/ipc/report_snapshot", (route) =>
        failures-- > 0 ? route.fulfill({ status: 422, contentType: "application/json", body: JSON.stringify("The tree could not be read.") }) : route.continue(),
      );
      const viewer = await openReport(page, "Person Reports", "surname");
      await viewer.getByRole("alert").filter({ hasText: "The tree could not be read." }).waitFor();
      await viewer.getByRole("button", { name: "Retry report" }).click();
      await firstPageShown(page, "Surname Report");
      await page.unroute("**/ipc/report_snapshot");
    });

    await t.test("the viewer in the classic interface", async () => {
      await runMenu(page, "View", "Classic Interface");
      await page.locator("html[data-interface='classic']").waitFor();
      await openPublish(page);
      await screenshot(page, "publish-catalogue-classic");
      const viewer = await openReport(page, "Genealogy Reports", "ahnentafel");
      await firstPageShown(page, "Ahnentafel Report");
      await viewer.getByLabel("Zoom").selectOption("75");
      await screenshot(page, "report-viewer-classic");
      await runMenu(page, "View", "Modern Interface");
    });
  } finally {
    assert.equal(await app.stop(), 0);
  }
});

test("names outside Latin-1 print exactly in both font families, the fonts embedded", async () => {
  const folder = scratchFolder("report-names");
  const gedcom = join(folder, "names.ged");
  writeFileSync(gedcom, NAMES_GEDCOM.join("\r\n"));
  const paths = [join(folder, "names-sans.pdf"), join(folder, "names-serif.pdf")];
  const app = await openQuorvel({ gedcom, dialogs: paths });
  const { page } = app;
  page.setDefaultTimeout(30_000);
  mkdirSync(REPORTS_SHOWN, { recursive: true });
  try {
    await treeShown(page, "Smoke Test Tree");
    await openPublish(page);
    const viewer = await openReport(page, "Person Reports", "list-individuals");
    // The list prints surnames upper-cased as group headings; the title and
    // footer carry the names as typed.
    await viewer.getByLabel("Report title", { exact: true }).fill("Łukasz Żółkiewski and Пётр Иванов");
    await viewer.getByLabel("Footer text").fill("Dvořák · Αλέξανδρος");
    for (const [index, font] of ["Roboto", "Noto Serif"].entries()) {
      await viewer.getByLabel("Font").selectOption({ label: font });
      await page.waitForTimeout(500);
      await firstPageShown(page, font);
      const save = viewer.getByRole("button", { name: "Save PDF…" });
      await save.and(page.locator(":enabled")).waitFor();
      await save.click();
      await viewer.getByRole("status").filter({ hasText: `PDF saved to ${paths[index]}` }).waitFor();
      const text = pdfTextOf(paths[index]);
      for (const name of [...NAMES, "Antonín", "DVOŘÁK", "ŻÓŁKIEWSKI", "ΠΑΠΑΔΟΠΟΥΛΟΣ", "ИВАНОВ"]) assert.ok(text.includes(name), `${font}: ${name} in ${text}`);
      const fonts = pdfFontsOf(paths[index]);
      assert.ok(fonts.length > 0);
      for (const entry of fonts) assert.ok(entry.embedded, `${entry.name} is embedded`);
      assert.ok(fonts.some((entry) => entry.name.includes(font === "Roboto" ? "Roboto" : "NotoSerif")), JSON.stringify(fonts));
      execFileSync("pdftoppm", ["-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", paths[index], join(REPORTS_SHOWN, `names-${index === 0 ? "sans" : "serif"}`)]);
    }
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
