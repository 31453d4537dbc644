// Every script prints: a small tree whose persons bear Greek, Cyrillic,
// Arabic, Hebrew, Chinese, Japanese and Korean names, saved as a report, a
// chart and a book. Each name reads back from the PDF's text (pdftotext) in
// its letters and order, every font is embedded, and page 1 of each is
// drawn with pdftoppm to look at.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { artifacts, openQuorvel, scratchFolder, treeShown } from "./harness.mjs";
import { firstPageShown, openPublish, openReport, pdfFontsOf, pdfTextOf } from "./reportViewer.mjs";

// Each person: given name, surname, sex, birth year and family links.
// Alexandros (I1), his parents (I2, I3) and their parents.
const PERSONS = [
  ["Αλέξανδρος", "Παπαδόπουλος", "M", 1950, ["1 FAMC @F1@"]],
  ["محمد", "العلي", "M", 1920, ["1 FAMS @F1@", "1 FAMC @F2@"]],
  ["שרה", "כהן", "F", 1922, ["1 FAMS @F1@", "1 FAMC @F3@"]],
  ["小明", "王", "M", 1890, ["1 FAMS @F2@"]],
  ["はなこ", "山田", "F", 1892, ["1 FAMS @F2@"]],
  ["민준", "김", "M", 1891, ["1 FAMS @F3@"]],
  ["Анна", "Иванова", "F", 1893, ["1 FAMS @F3@"]],
];
const GEDCOM = [
  "0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8",
  ...PERSONS.flatMap(([given, surname, sex, born, links], index) => [`0 @I${index + 1}@ INDI`, `1 NAME ${given} /${surname}/`, `1 SEX ${sex}`, "1 BIRT", `2 DATE ${born}`, ...links]),
  "0 @F1@ FAM", "1 HUSB @I2@", "1 WIFE @I3@", "1 CHIL @I1@",
  "0 @F2@ FAM", "1 HUSB @I4@", "1 WIFE @I5@", "1 CHIL @I2@",
  "0 @F3@ FAM", "1 HUSB @I6@", "1 WIFE @I7@", "1 CHIL @I3@",
  "0 TRLR", "",
];
const SHOWN = join(artifacts, "scripts");

// pdftotext marks right-to-left text with embedding controls and ends
// lines where the layout does; the letters and their order are what count.
const printedText = (path) => pdfTextOf(path).replace(/[\u202A-\u202E]/g, "").replace(/\s+/g, " ");

function assertNames(label, path, order = "given first") {
  const text = printedText(path);
  for (const [given, surname] of PERSONS) {
    const name = order === "given first" ? `${given} ${surname}` : `${surname}, ${given}`;
    assert.ok(text.includes(name), `${label}: ${name} in ${text}`);
  }
  const fonts = pdfFontsOf(path);
  for (const font of fonts) assert.ok(font.embedded, `${label}: ${font.name} is embedded`);
  for (const face of ["Roboto", "NotoSansArabic", "NotoSansHebrew", "NotoSansCJK"]) {
    assert.ok(fonts.some((font) => font.name.includes(`+${face}`)), `${label}: ${face} in ${JSON.stringify(fonts)}`);
  }
  mkdirSync(SHOWN, { recursive: true });
  execFileSync("pdftoppm", ["-png", "-r", "80", "-f", "1", "-l", "1", "-singlefile", path, join(SHOWN, label)]);
}

test("names of seven scripts print in a report, a chart and a book", { timeout: 300_000 }, async (t) => {
  const folder = scratchFolder("scripts");
  const gedcom = join(folder, "scripts.ged");
  writeFileSync(gedcom, GEDCOM.join("\r\n"));
  const [report, chart, book] = ["report", "chart", "book"].map((name) => join(folder, `${name}.pdf`));
  const app = await openQuorvel({ gedcom, dialogs: [report, chart, book] });
  const { page } = app;
  page.setDefaultTimeout(60_000);
  try {
    await treeShown(page, "Smoke Test Tree");
    const root = (await app.call("report_snapshot")).people.find((person) => person.names.some((name) => name.given === "Αλέξανδρος"));
    assert.ok(root, "Alexandros is in the tree");
    // The book's items, saved before Publish reads them.
    await app.call("ui_setting_set", {
      name: "publish.saved_reports",
      value: JSON.stringify([{ id: "r1", name: "Ancestors", kind: "ahnentafel", rootId: root.id, options: {} }]),
    });
    await app.call("ui_setting_set", {
      name: "publish.saved_charts",
      value: JSON.stringify([{ id: "c1", name: "Pedigree", kind: "verticalPedigree", rootId: root.id, options: { generations: 3, layout: "fit" } }]),
    });
    await openPublish(page);

    await t.test("the Ahnentafel Report", async () => {
      const viewer = await openReport(page, "Genealogy Reports", "ahnentafel");
      await firstPageShown(page, "Ahnentafel Report");
      const save = viewer.getByRole("button", { name: "Save PDF…" });
      await save.and(page.locator(":enabled")).waitFor();
      await save.click();
      await viewer.getByRole("status").filter({ hasText: `PDF saved to ${report}` }).waitFor();
      assertNames("report", report);
    });

    await t.test("the Vertical Pedigree Chart", async () => {
      await page.getByRole("tab", { name: /^Collection$/ }).click();
      await page.getByRole("navigation", { name: "Publication types" }).getByRole("button", { name: /^Charts/ }).first().click();
      await page.locator('.publish-entry[data-entry="vertical-pedigree"]').dblclick();
      const viewer = page.locator(".chart-viewer");
      await viewer.locator(".chart-page[aria-label^='Page 1 of'] svg").waitFor();
      await viewer.getByRole("status", { name: "Chart size" }).filter({ hasNotText: "updating" }).filter({ hasText: /^Pages: / }).waitFor();
      await viewer.getByRole("button", { name: "Save PDF…" }).click();
      await viewer.getByRole("status", { name: "Chart status" }).filter({ hasText: `PDF saved to ${chart}` }).waitFor();
      assertNames("chart", chart);
    });

    await t.test("a book of the report and the chart", async () => {
      await page.getByRole("tab", { name: /^Collection$/ }).click();
      await page.getByRole("navigation", { name: "Publication types" }).getByRole("button", { name: /^Books/ }).click();
      await page.locator('.publish-entry[data-entry="book"]').dblclick();
      const composer = page.locator(".book-composer");
      await composer.waitFor();
      await composer.getByLabel("Book name").fill("王 · محمد · שרה");
      const saved = composer.getByLabel("Saved publication");
      await saved.selectOption({ label: "Ancestors" });
      await saved.selectOption({ label: "Pedigree" });
      await page.locator(".report-page[data-page='1'] canvas[data-rendered='yes']").waitFor({ timeout: 120_000 });
      await composer.getByRole("button", { name: "Save PDF…" }).click();
      await composer.getByRole("status").filter({ hasText: `PDF saved to ${book}` }).waitFor();
      assertNames("book", book);
      assert.ok(printedText(book).includes("王 · محمد · שרה"), "the book's title");
    });
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
