// Everyday entry on a small tree of European lives: opening Places only
// looks and writes nothing; "Locate N unmapped places" takes a capital's
// name only where the person's other places say which place is meant, and
// never a namesake town in America; Add Person files a slashed surname
// without its slashes, a surname with its particles, and a date marked
// Julian as a Julian date, which the profile shows in words.
import { test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { openQuorvel, runMenu, scratchFolder, screenshot, treeShown } from "./harness.mjs";

function europeanTree() {
  const lines = [
    "0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8",
    "0 @I1@ INDI", "1 NAME Franz /Habsburg/", "1 SEX M", "1 BIRT", "2 DATE 1768", "2 PLAC Vienna", "1 DEAT", "2 DATE 1835", "2 PLAC Schönbrunn, Austria",
    "0 @I2@ INDI", "1 NAME Jan /Sobieski/", "1 SEX M", "1 BIRT", "2 DATE 1629", "2 PLAC Warsaw",
    "0 @I3@ INDI", "1 NAME Eleanor /of Castile/", "1 SEX F", "1 BIRT", "2 DATE 1241", "2 PLAC Castile", "1 DEAT", "2 DATE 1290", "2 PLAC Westminster, London, England",
    "0 @I4@ INDI", "1 NAME George /Washington/", "1 SEX M", "1 RESI", "2 PLAC Fairfax, Fairfax County, Virginia, United States",
    // One man entered twice, and his father of the same name.
    "0 @I5@ INDI", "1 NAME James /Whitaker/", "1 SEX M", "1 BIRT", "2 DATE 8 JAN 1825/26", "1 NOTE Weaver of Leeds", "1 FAMC @F1@",
    "0 @I6@ INDI", "1 NAME James /Whitaker/", "1 SEX M", "1 BIRT", "2 DATE 8 Jan 1825/26", "2 SOUR @S1@", "1 NOTE Weaver of Leeds",
    "0 @I7@ INDI", "1 NAME James /Whitaker/", "1 SEX M", "1 BIRT", "2 DATE 1750", "1 FAMS @F1@",
    "0 @F1@ FAM", "1 HUSB @I7@", "1 CHIL @I5@",
    "0 @S1@ SOUR", "1 TITL Leeds parish register",
    "0 TRLR", "",
  ];
  const file = join(scratchFolder("entry-care"), "europe.ged");
  writeFileSync(file, lines.join("\r\n"));
  return file;
}

const placeNamed = (places, name) => places.find((place) => place.name === name);

test("places are only looked at when viewed, and typed names and Julian dates are filed as meant", { timeout: 240_000 }, async (t) => {
  const app = await openQuorvel({ gedcom: europeanTree() });
  const { page } = app;
  page.setDefaultTimeout(20_000);
  try {
    await page.setViewportSize({ width: 1440, height: 900 });
    await treeShown(page, "Smoke");

    await t.test("viewing a place writes nothing and leaves the count to locate", async () => {
      await page.keyboard.press("Control+3");
      const locate = page.getByRole("button", { name: /^Locate \d+ unmapped places$/ });
      await locate.waitFor();
      const before = await locate.textContent();
      await page.getByText("Finding this place on the map…").waitFor({ state: "detached" });
      const places = await app.call("list_places", { limit: 10000 });
      assert.ok(places.every((place) => place.latitude === null), "no place got coordinates by being viewed");
      assert.equal(await locate.textContent(), before);
      assert.equal(before, `Locate ${places.length} unmapped places`);
      // The first place, Castile, is the English queen's: the American town is offered for review, not as found.
      await page.getByRole("heading", { level: 1, name: "Castile" }).waitFor();
      await page.getByText(/^Possible match, not saved:/).waitFor();
      assert.equal(await page.getByText(/Save place to keep this location\.$/).count(), 0);
      await page.mouse.move(1270, 790);
      await screenshot(page, "modern-places-viewed-not-saved");
    });

    await t.test("the bulk locate takes a shared name only where the person's places say which", async () => {
      await page.getByRole("button", { name: /^Locate \d+ unmapped places$/ }).click();
      await page.getByText(/^Located \d+ places? automatically\./).waitFor({ timeout: 60_000 });
      const places = await app.call("list_places", { limit: 10000 });
      const vienna = placeNamed(places, "Vienna");
      assert.equal(vienna.country_code, "AT", "Vienna beside Schönbrunn, Austria is the capital");
      assert.ok(Math.abs(vienna.latitude - 48.2) < 0.2 && Math.abs(vienna.longitude - 16.37) < 0.2);
      // Warsaw has nothing beside it, Castile only English places: both are kept for review.
      for (const name of ["Warsaw", "Castile"]) assert.equal(placeNamed(places, name).latitude, null, name);
      assert.ok(places.every((place) => place.name.includes("Virginia") || place.country_code !== "US"), "no European place filed in America");
      await page.mouse.move(1270, 790);
      await screenshot(page, "modern-places-bulk-located");
    });

    await t.test("Add Person keeps a slashed surname, particles and a Julian date as typed", async () => {
      const cases = [
        { typed: "Jean /de la Fontaine/", given: "Jean", surname: "de la Fontaine", birth: "12 Feb 1750 (Julian)" },
        { typed: "Marie Thérèse de la Tour", given: "Marie Thérèse", surname: "de la Tour", birth: "3 Mar 1751 O.S." },
      ];
      for (const [index, entry] of cases.entries()) {
        await runMenu(page, "Person", "Add Person…");
        const dialog = page.getByRole("dialog", { name: "Add Person" });
        await dialog.getByLabel("Name (given surname)").fill(entry.typed);
        const birth = dialog.getByLabel("Birth date", { exact: true });
        await birth.fill(entry.birth);
        await birth.press("Tab");
        // The field shows the date as read, the calendar named in words.
        await page.waitForFunction((element) => /\(Julian\)$/.test(element.value), await birth.elementHandle());
        if (index === 0) await screenshot(page, "modern-add-person-julian-particles");
        await dialog.getByRole("button", { name: "OK" }).click();
        await dialog.waitFor({ state: "detached" });
        const [made] = await app.call("list_persons", { query: entry.surname, limit: 5 });
        assert.ok(made, entry.typed);
        const person = await app.call("get_person", { id: made.id });
        const name = person.names.find((each) => each.preferred);
        assert.equal(name.given, entry.given);
        assert.equal(name.surname, entry.surname);
        const born = person.facts.find((fact) => fact.tag === "BIRT");
        assert.match(born.date_raw, /^@#DJULIAN@ \d+ (Feb|Mar) 175[01]$/, "a Julian date without a second year");
      }
      // The profile names the calendar in words, never the escape.
      const profile = page.getByRole("article", { name: /^Profile of Marie Thérèse/ });
      await profile.waitFor();
      await profile.getByText("3 Mar 1751 (Julian)").first().waitFor();
      assert.equal(await profile.getByText(/@#D/).count(), 0);
      await page.mouse.move(1270, 790);
      await screenshot(page, "modern-profile-julian");
    });

    await t.test("the duplicate finder pairs the one man's two records, not his father, and the merge joins what they share", async () => {
      await runMenu(page, "Person", "Find Duplicates…");
      const dialog = page.getByRole("dialog", { name: "Find Duplicate People" });
      const rows = dialog.getByRole("row");
      await dialog.getByText(/^1 possible duplicate pair \(/).waitFor();
      assert.equal(await rows.count(), 2, "a heading and one pair");
      await dialog.getByText(/^#\d+ · b\. 08 Jan 1825\/26$/).first().waitFor();
      await page.mouse.move(1270, 790);
      await screenshot(page, "modern-find-duplicates");
      await dialog.getByRole("button", { name: "Merge…" }).click();
      await dialog.getByText(/^Keep James Whitaker, merge in James Whitaker \(1 facts, 1 notes, 1 citations\)\.$/).waitFor();
      await dialog.getByRole("button", { name: "Merge", exact: true }).click();
      await dialog.getByText(/^Merged person #\d+ into #\d+\./).waitFor();
      await dialog.getByText("No likely duplicates found.").waitFor();
      const [kept] = (await app.call("list_persons", { query: "Whitaker", limit: 5 })).filter((person) => person.birth?.includes("1825"));
      const merged = await app.call("get_person", { id: kept.id });
      assert.equal(merged.facts.filter((fact) => fact.tag === "BIRT").length, 1, "one birth");
      assert.equal(merged.notes.length, 1, "one note");
      await dialog.getByRole("button", { name: "Close", exact: true }).click();
    });
  } finally {
    await app.stop();
  }
});
