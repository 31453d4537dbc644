// Every one of the 31 report kinds on a real tree of 3,010 persons
// (royal92.ged): opened from the Publish catalogue, page 1 shown in the
// preview, saved through Save PDF and the export protocol, and page 1 of
// each PDF rendered with pdftoppm into the artifacts for a look. The kinds
// run in three files by catalogue category (report_kinds_*.test.mjs), each
// with its own program, so that each file keeps well within its time limit.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fixturePath, openQuorvel, scratchFolder, treeShown } from "./harness.mjs";
import { REPORTS_SHOWN, firstPageShown, openPublish, openReport, pdfTextOf } from "./reportViewer.mjs";

const REPORT_KINDS = [
  ["Genealogy Reports", "ahnentafel", "Ahnentafel Report"],
  ["Genealogy Reports", "descendant-report", "Descendant Report"],
  ["Genealogy Reports", "outlineAncestor", "Outline Ancestor Report"],
  ["Genealogy Reports", "ldsOrdinances", "LDS Ordinances Report"],
  ["Genealogy Reports", "ldsSummary", "LDS Ordinance Summary"],
  ["Person Reports", "custom", "Custom Report"],
  ["Person Reports", "data-errors", "Data Errors Report"],
  ["Person Reports", "individual", "Individual Report"],
  ["Person Reports", "list-individuals", "List of Individuals Report"],
  ["Person Reports", "notes", "Notes Report"],
  ["Person Reports", "surname", "Surname Report"],
  ["Person Reports", "tasks", "Task List"],
  ["Person Reports", "timeline", "Timeline Report"],
  ["Person Reports", "index", "Index of Individuals"],
  ["Person Reports", "duplicates", "Exact Duplicates Report"],
  ["Relationship Reports", "family-group", "Family Group Sheet"],
  ["Relationship Reports", "family-view", "Family View Report"],
  ["Relationship Reports", "kinship", "Kinship Report"],
  ["Relationship Reports", "marriage", "Marriage Report"],
  ["Relationship Reports", "outline-descendant", "Outline Descendant Report"],
  ["Relationship Reports", "parentage", "Parentage Report"],
  ["Place Reports", "place-usage", "Place Usage Report"],
  ["Media Reports", "media-item", "Media Item Report"],
  ["Media Reports", "media-usage", "Media Usage Report"],
  ["Media Reports", "photo-album", "Photo Album"],
  ["Source Reports", "bibliography", "Bibliography"],
  ["Source Reports", "documented", "Documented Facts"],
  ["Source Reports", "source-usage", "Source Usage Report"],
  ["Source Reports", "undocumented", "Undocumented Facts"],
  ["Other", "changes", "Detailed Changes Report"],
  ["Other", "calendar", "Calendar"],
];

/** Opens, previews and saves every report kind of the given catalogue categories. */
export async function checkReportKinds(t, categories) {
  const kinds = REPORT_KINDS.filter(([category]) => categories.includes(category));
  assert.equal(new Set(kinds.map(([category]) => category)).size, categories.length, `every category has kinds: ${categories.join(", ")}`);
  const folder = scratchFolder("report-kinds");
  const gedcom = join(folder, "royal92.ged");
  writeFileSync(gedcom, readFileSync(fixturePath("gedcom/other/royal92.ged")));
  const pdfs = kinds.map(([, entry]) => join(folder, `${entry}.pdf`));
  const app = await openQuorvel({ gedcom, dialogs: pdfs });
  const { page } = app;
  page.setDefaultTimeout(30_000);
  mkdirSync(REPORTS_SHOWN, { recursive: true });
  try {
    await treeShown(page, "Smoke Test Tree");
    await openPublish(page);
    for (const [index, [category, entry, label]] of kinds.entries()) {
      const viewer = await openReport(page, category, entry);
      await viewer.getByRole("heading", { name: label }).waitFor();
      const pages = await firstPageShown(page, label);
      const save = viewer.getByRole("button", { name: "Save PDF…" });
      await save.and(page.locator(":enabled")).waitFor({ timeout: 60_000 });
      await save.click();
      await viewer.getByRole("status").filter({ hasText: `PDF saved to ${pdfs[index]}` }).waitFor({ timeout: 60_000 });
      assert.ok(existsSync(pdfs[index]), label);
      const text = pdfTextOf(pdfs[index]);
      const title = await viewer.getByLabel("Report title", { exact: true }).getAttribute("placeholder");
      assert.ok(text.includes(title), `${label}: its title “${title}” is printed`);
      execFileSync("pdftoppm", ["-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdfs[index], join(REPORTS_SHOWN, entry)]);
      t.diagnostic(`${label}: ${pages} page${pages === 1 ? "" : "s"}`);
    }
  } finally {
    assert.equal(await app.stop(), 0);
  }
}
