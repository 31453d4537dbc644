// Dates of the Hebrew and French republican calendars, stored as a GEDCOM
// file brings them ("@#DHEBREW@ 1 TSH 5780", "FRENCH_R 1 VEND 12"), read on
// the person's profile in words with the calendar named, never as the
// escape or the calendar name they are stored with; their stored text is
// left as it was.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openQuorvel, screenshot, treeShown } from "./harness.mjs";

const DATES = [
  ["BIRT", "@#DHEBREW@ 1 TSH 5780", "01 Tishrei 5780 (Hebrew)"],
  ["BAPM", "ABT @#DHEBREW@ NSN 5781", "Abt. Nisan 5781 (Hebrew)"],
  ["DEAT", "FRENCH_R 1 VEND 12", "01 Vendémiaire 12 (French Republican)"],
];

test("a Hebrew date reads in words on the person's profile", { timeout: 120_000 }, async () => {
  const app = await openQuorvel();
  const { page } = app;
  page.setDefaultTimeout(20_000);
  try {
    await treeShown(page, "Smoke Test Tree");
    await page.waitForFunction(() => document.body.dataset.ready === "true");
    await page.setViewportSize({ width: 1440, height: 900 });
    const id = await app.call("create_person", { given: "Rivka", surname: "Halevi", sex: "Female" });
    const owner = { kind: "person", id };
    for (const [tag, date_text] of DATES)
      await app.call("add_fact", { input: { owner, tag, date_text, place: null, description: null, status: null, private: false, preferred: true } });
    await app.call("ui_setting_set", { name: "view.last", value: JSON.stringify({ workspace: "people", personId: id }) });
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.ready === "true");

    const profile = page.getByRole("article", { name: "Profile of Rivka Halevi" });
    for (const [, , shown] of DATES) await profile.getByText(shown, { exact: true }).first().waitFor();
    const text = await profile.innerText();
    assert.doesNotMatch(text, /@#D|HEBREW|FRENCH_R|\bTSH\b|\bNSN\b|\bVEND\b/, "the profile shows no escape, calendar name or GEDCOM month");
    // A Hebrew year is no year of the Christian era: the life's year column leaves it out.
    assert.doesNotMatch(text, /\b5780\s*[–-]/, "no life span of Hebrew years");
    await page.mouse.move(1270, 790);
    await screenshot(page, "other-calendars-profile");

    // The stored texts are as they were entered.
    const detail = await app.call("get_person", { id });
    const stored = detail.facts.map((fact) => fact.date_raw).sort();
    assert.deepEqual(stored, DATES.map(([, date]) => date).sort());
  } finally {
    await app.stop();
  }
});
