// The Migration workspace against the real program: a copy of royal92.ged
// typed in, previewed and imported into a new tree that then opens in the
// window; a date worked out with the Date Calculator; and in the classic
// interface a small GEDCOM 7 file chosen with Browse, imported, and its
// report saved; then that tree backed up and the file merged into it.
// Screens in both interfaces.
import { test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fixturePath, openQuorvel, runMenu, scratchFolder, screenshot, treeShown } from "./harness.mjs";

// The import opens its new tree in place of the open one, which it asks
// about first: accept that question once and hand back its text.
function acceptReplacing(page) {
  return new Promise((resolve) => {
    page.once("dialog", async (dialog) => {
      const text = dialog.message();
      await dialog.accept();
      resolve(text);
    });
  });
}

async function atRest(page) {
  await page.mouse.move(1270, 790);
  await page.waitForFunction(() => document.querySelector(".migrate-busy") === null);
}

test("files of other programs become new trees through the Migration workspace", async (t) => {
  // Copies, never the samples themselves; the classic step chooses its file
  // with Browse, which the program's file dialog answers with its path.
  const sources = scratchFolder("migration");
  const royal = join(sources, "royal92.ged");
  const small = join(sources, "minimal70.ged");
  copyFileSync(fixturePath("gedcom/other/royal92.ged"), royal);
  copyFileSync(fixturePath("gedcom/gedcom70/minimal70.ged"), small);
  const app = await openQuorvel({ dialogs: [small] });
  const { page, scratch } = app;
  page.setDefaultTimeout(20_000);
  try {
    await treeShown(page, "Smoke Test Tree");

    await t.test("a typed GEDCOM file is previewed and imported into a new tree", async () => {
      await runMenu(page, "Tools", "Import / Migration Wizard…");
      const workspace = page.locator(".m-migrate");
      await page.getByRole("heading", { name: "Import a tree" }).waitFor();
      await workspace.getByRole("group", { name: "Upload a GEDCOM file" }).waitFor();
      await atRest(page);
      await screenshot(page, "modern-migration-start");

      await workspace.getByRole("textbox", { name: /^Source file/ }).fill(royal);
      await workspace.getByRole("button", { name: "Detect format and preview" }).click();
      await workspace
        .getByText("royal92.ged: The file holds 3,010 people, 1,422 families, 0 sources, 0 media items and 0 notes.")
        .waitFor();
      const zone = workspace.getByRole("group", { name: "Selected file" });
      await zone.getByText("✓ GEDCOM file selected").waitFor();
      await zone.getByText("GEDCOM 5.5 · 488 KB").waitFor();
      const destination = workspace.getByRole("textbox", { name: /^New \.qvl destination/ });
      await page.waitForFunction(() =>
        /royal92\.qvl$/.test(document.querySelector(".migrate-import input[type=text]")?.value ?? ""),
      );
      const path = await destination.inputValue();
      assert.ok(path.startsWith(scratch), path);
      await atRest(page);
      await screenshot(page, "modern-migration-preview");

      const asked = acceptReplacing(page);
      await workspace.getByRole("button", { name: "Import, validate, and open tree" }).click();
      assert.equal(
        await asked,
        "Import into a new tree and open it in this window? “Smoke Test Tree” will be closed; its file is not changed.",
      );
      await treeShown(page, "royal92");
      const info = await app.call("tree_info");
      assert.equal(info.path, path);
      assert.equal(info.stats.persons, 3010);
      // The workspace that imported the tree stays on show with its report,
      // even though a tree with persons otherwise opens on People.
      await workspace.getByRole("region", { name: "Migration complete" }).waitFor();
      await page.locator("[data-workspace=migration]").waitFor();
    });

    await t.test("the Date Calculator works out the time between two dates", async () => {
      await runMenu(page, "Tools", "Date Calculator…");
      const dialog = page.getByRole("dialog", { name: "Date Calculator" });
      await dialog.getByRole("textbox", { name: "First date" }).fill("4 Dec 1870");
      await dialog.getByRole("textbox", { name: "Second date" }).fill("1 Jan 1900");
      await dialog.getByRole("textbox", { name: "Second date" }).press("Enter");
      await dialog.getByText("29 years, 0 months, 28 days").waitFor();
      // The dates as the display preferences write them (two-digit days by default).
      await dialog.getByText("From 04 Dec 1870 to 01 Jan 1900.").waitFor();
      await screenshot(page, "modern-date-calculator");
      await dialog.getByRole("button", { name: "Close", exact: true }).click();
      await dialog.waitFor({ state: "detached" });
    });

    await t.test("in the classic interface a browsed file is imported and its report saved", async () => {
      // The finished import of the first file is left behind for the tree it opened.
      await page.keyboard.press("Control+2");
      await page.locator("[data-workspace=people]").waitFor();
      await runMenu(page, "View", "Classic Interface");
      await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
      await runMenu(page, "Tools", "Import / Migration Wizard…");
      const workspace = page.locator(".migrate-classic");
      await workspace.getByRole("region", { name: "Migrate a family tree" }).getByText("Drop your GEDCOM file here").waitFor();
      await workspace.getByRole("button", { name: "Browse for a file…" }).click();
      await workspace.getByText("Readable records").waitFor();
      await workspace.getByRole("columnheader", { name: "Parsed preview" }).waitFor();
      await workspace.locator("[aria-current=step]", { hasText: "Review compatibility" }).waitFor();
      await atRest(page);
      await screenshot(page, "classic-migration-preview");

      const asked = acceptReplacing(page);
      await workspace.getByRole("button", { name: "Import, validate, and open tree" }).click();
      assert.match(await asked, /^Import into a new tree and open it in this window\? “royal92” will be closed/);
      const complete = workspace.getByRole("region", { name: "Migration complete" });
      await complete.getByText("No import warnings.").waitFor();
      await treeShown(page, "minimal70");
      await complete.getByText(/^Active document: .*minimal70\.qvl$/).waitFor();
      await workspace.getByRole("columnheader", { name: "Imported records" }).waitFor();
      await atRest(page);
      await screenshot(page, "classic-migration-complete");

      const [download] = await Promise.all([
        page.waitForEvent("download"),
        complete.getByRole("button", { name: "Save report" }).click(),
      ]);
      assert.equal(download.suggestedFilename(), "migration-report.json");
      const report = JSON.parse(readFileSync(await download.path(), "utf8"));
      assert.equal(report.report.source_path, small);
      assert.match(report.validation, /unchanged source SHA-256 verified/);
    });

    await t.test("the new tree is backed up and a GEDCOM file merged into it", async () => {
      await runMenu(page, "File", "Backup…");
      const backup = page.getByRole("dialog", { name: "Backup tree" });
      const folder = await backup.getByRole("textbox", { name: /^New \.qvlb backup path/ }).inputValue();
      await backup.getByRole("textbox", { name: /^New \.qvlb backup path/ }).fill(join(folder || scratch, "first.qvlb"));
      await backup.getByRole("button", { name: "Create backup" }).click();
      await backup.getByText(/^Backup created and hashed: \d+ entries\.$/).waitFor();
      await page.keyboard.press("Escape");
      await backup.waitFor({ state: "detached" });

      await runMenu(page, "File", "Merge GEDCOM into This Tree…");
      const merge = page.getByRole("dialog", { name: "Merge GEDCOM" });
      await merge.getByText("Back up first?").waitFor();
      await merge.getByRole("textbox", { name: /^GEDCOM file/ }).fill(small);
      await merge.getByRole("button", { name: "Merge", exact: true }).click();
      await merge.getByText("Merged 0 people, 0 families, 0 sources and 0 notes.").waitFor();
      await screenshot(page, "classic-merge-gedcom");
      await page.keyboard.press("Escape");
    });
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
