// Dates of the Hebrew and French republican calendars, as a GEDCOM file
// brings them ("@#DHEBREW@ 1 TSH 5640", "@#DFRENCH R@ 1 VEND 12"), read on
// the person's profile in words with the calendar named, never as the
// escape or the month codes they are stored with; their stored text is
// left as it was, even a day its year has not, which only a typed date is
// refused for.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { openQuorvel, scratchFolder, screenshot, treeShown } from "./harness.mjs";

const DATES = [
  ["BIRT", "@#DFRENCH R@ 1 VEND 12", "01 Vendémiaire 12 (French Republican)"],
  ["BAPM", "ABT @#DHEBREW@ NSN 5564", "Abt. Nisan 5564 (Hebrew)"],
  ["DEAT", "@#DHEBREW@ 1 TSH 5640", "01 Tishrei 5640 (Hebrew)"],
  // 5781 is a common year: it has no Adar II.
  ["BURI", "@#DHEBREW@ 1 ADS 5781", "01 Adar II 5781 (Hebrew)"],
];

const GEDCOM = [
  "0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8",
  "0 @I1@ INDI", "1 NAME Rivka /Halevi/", "1 SEX F",
  ...DATES.flatMap(([tag, date]) => [`1 ${tag}`, `2 DATE ${date}`]),
  "0 TRLR", "",
];

test("a Hebrew date reads in words on the person's profile", { timeout: 120_000 }, async () => {
  const gedcom = join(scratchFolder("other-calendars"), "calendars.ged");
  writeFileSync(gedcom, GEDCOM.join("\r\n"));
  const app = await openQuorvel({ gedcom });
  const { page } = app;
  page.setDefaultTimeout(20_000);
  try {
    await treeShown(page, "Smoke Test Tree");
    await page.waitForFunction(() => document.body.dataset.ready === "true");
    await page.setViewportSize({ width: 1440, height: 900 });
    const [rivka] = await app.call("list_persons", { query: "Halevi", limit: 5 });
    await app.call("ui_setting_set", { name: "view.last", value: JSON.stringify({ workspace: "people", personId: rivka.id }) });
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.ready === "true");

    const profile = page.getByRole("article", { name: "Profile of Rivka Halevi" });
    // The person's card in the tree view, then the profile it opens.
    await page.getByText("b. 01 Vendémiaire 12 (French Republican)").waitFor();
    await page.getByRole("button", { name: "Open profile" }).click();
    for (const [, , shown] of DATES) await profile.getByText(shown, { exact: true }).first().waitFor();
    const text = await profile.innerText();
    assert.doesNotMatch(text, /@#D|\bTSH\b|\bNSN\b|\bVEND\b/, "the profile shows no escape or GEDCOM month code");
    // Years of another reckoning are no years of the life's year column.
    const years = await profile.locator(".m-life-row__year").allTextContents();
    assert.deepEqual(years.map((year) => year.trim()).filter(Boolean), [], "no year of another reckoning beside the life's facts");
    await page.mouse.move(1270, 790);
    await screenshot(page, "other-calendars-profile");

    // The stored texts are as the file brought them.
    const detail = await app.call("get_person", { id: rivka.id });
    assert.deepEqual(detail.facts.map((fact) => fact.date_raw).sort(), DATES.map(([, date]) => date).sort());
    const typed = await app.call("date_check", { text: "@#DHEBREW@ 1 ADS 5781", monthFirst: false, doubleCutoff: null });
    assert.equal(typed.normalized, null);
    assert.match(typed.error, /^"@#DHEBREW@ 1 ADS 5781" is not a valid calendar date\. /);
  } finally {
    await app.stop();
  }
});
