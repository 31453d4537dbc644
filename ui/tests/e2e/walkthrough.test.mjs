// A walk through a small tree of the kinds public trees hold (a life before
// Christ, undated marriages, siblings whose parents are unknown, a place
// name several countries share, date phrases, a surname particle, an event
// description), in both interfaces at 1440 × 900 and 1024 × 768: what
// Home, People, a person, the family and Places show, a phrase date
// entered and left unchanged, the Filter Individuals labels, and the
// GEDCOM both versions write of it. Each screen is kept as a screenshot.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { openQuorvel, runMenu, scratchFolder, screenshot, treeShown } from "./harness.mjs";

const FIXTURE = new URL("./fixtures/walkthrough.ged", import.meta.url).pathname;
const SIZES = [
  [1440, 900],
  [1024, 768],
];
const PHRASE_DATES = { Birth: "(Christmas 1825)", Death: "INT 31 DEC 1897 (12/31/97)" };
// Events whose line GEDCOM lets hold "Y" or nothing, never a description.
const EVENT_TAGS = /^1 (BIRT|CHR|DEAT|BURI|CREM|ADOP|BAPM|BARM|BASM|BLES|CHRA|CONF|FCOM|NATU|EMIG|IMMI|CENS|PROB|WILL|GRAD|RETI|MARR|ENGA|DIV|ANUL|MARB|MARC|MARL|MARS|DIVF) (.+)$/;

/** Screenshots of the screen at each size, with `shown` scrolled into view when named. */
async function shoot(page, name, shown) {
  for (const [width, height] of SIZES) {
    await page.setViewportSize({ width, height });
    if (shown) await shown.scrollIntoViewIfNeeded();
    await screenshot(page, `walkthrough-${name}-${width}`);
  }
  await page.setViewportSize({ width: SIZES[0][0], height: SIZES[0][1] });
}

async function personNamed(q, name) {
  const found = (await q.call("list_persons", { query: "" })).find((person) => person.display_name === name);
  assert.ok(found, `${name} is in the tree`);
  return q.call("get_person", { id: found.id });
}

/** Enters and leaves a phrase date's field, then saves a description beside it; the date stays as imported. */
async function phraseDateKept(q, page, scope, fact, interfaceName) {
  const stored = PHRASE_DATES[fact];
  const date = scope.getByLabel(`${fact} date`, { exact: true });
  // The field holds a phrase in the form that reads back as one.
  if (stored.startsWith("(")) assert.equal(await date.inputValue(), stored, `${interfaceName}: the ${fact.toLowerCase()} date field`);
  await date.focus();
  await date.press("Tab");
  const description = `${interfaceName} walk`;
  const field = scope.getByLabel(`${fact} description`, { exact: true });
  await field.fill(description);
  const written = page.waitForResponse((response) => /\/ipc\/(update_fact|save_death_fact)$/.test(response.url()));
  await field.press("Tab");
  assert.ok((await written).ok(), `${interfaceName}: the ${fact.toLowerCase()} is saved`);
  const tag = fact === "Birth" ? "BIRT" : "DEAT";
  const saved = (await personNamed(q, "Ernest Brunswick")).facts.find((each) => each.tag === tag);
  assert.equal(saved.description, description);
  assert.equal(saved.date_raw, stored, `${interfaceName}: the ${fact.toLowerCase()} date is kept as imported`);
}

// Where a shared one-part name may be saved: only where the other places of
// its own persons and families lie. Hanover's person lived in Lower Saxony;
// Paris names no other place of John Doe or of the Paris marriage, so it waits
// for review (a sibling's Texan birthplace is not Paris's own context).
const SUPPORTED = {
  Hanover: { latitude: [47, 55.1], longitude: [5.8, 15.1], where: "Germany" },
};
const FOR_REVIEW = ["Paris"];

/** The bulk locate of the unmapped places saves a shared one-part name only where its own persons' other places support it. */
async function locateEveryPlace(q, page) {
  await page.getByRole("button", { name: /^Locate \d+ unmapped/ }).click();
  await page.getByText(/Located \d+ places? automatically\./).first().waitFor({ timeout: 60_000 });
  await screenshot(page, "walkthrough-classic-places-located");
  const places = await q.call("list_places");
  for (const [name, { latitude, longitude, where }] of Object.entries(SUPPORTED)) {
    const place = places.find((each) => each.name === name);
    assert.ok(place, `${name} is a place of the tree`);
    assert.notEqual(place.latitude, null, `${name} is located`);
    const inside = place.latitude >= latitude[0] && place.latitude <= latitude[1] && place.longitude >= longitude[0] && place.longitude <= longitude[1];
    assert.ok(inside, `${name} is saved only in ${where}, not at ${place.latitude}, ${place.longitude}`);
  }
  for (const name of FOR_REVIEW) {
    const place = places.find((each) => each.name === name);
    assert.ok(place, `${name} is a place of the tree`);
    assert.equal(place.latitude, null, `${name} is not saved without review`);
  }
}

async function filterLabels(page) {
  await page.getByRole("button", { name: "Filter…" }).first().click();
  const dialog = page.getByRole("dialog", { name: "Filter Individuals" });
  const list = dialog.getByLabel("Individuals in list");
  await list.getByText("de MEDICIS, Maria").waitFor();
  const text = await list.innerText();
  await screenshot(page, "walkthrough-filter-individuals");
  await dialog.getByRole("button", { name: "Close dialog" }).click();
  await dialog.waitFor({ state: "detached" });
  return text;
}

/** The lines of one record of an exported file, by the name it holds. */
function recordOf(text, name) {
  const records = text.split(/\r?\n(?=0 )/);
  const record = records.find((lines) => lines.includes(`1 NAME ${name}`));
  assert.ok(record, `${name} is exported`);
  return record;
}

test("a walk through both interfaces on a tree of antiquity, phrases, shared place names and unknown parents", { timeout: 180_000 }, async (t) => {
  const q = await openQuorvel({ gedcom: FIXTURE });
  const { page } = q;
  page.setDefaultTimeout(20_000);
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(error.stack ?? error.message));
  try {
    await treeShown(page, "Smoke Test Tree");
    await page.setViewportSize({ width: SIZES[0][0], height: SIZES[0][1] });
    for (const kind of ["modern", "classic"]) {
      await runMenu(page, "View", `${kind === "modern" ? "Modern" : "Classic"} Interface`);
      await page.locator(`html[data-interface='${kind}']`).waitFor();

      // Home: the home person's years carry their era.
      await page.keyboard.press("Control+1");
      await page.getByText("Brutus Hartley").first().waitFor();
      await page.getByText(/100 B\.C\. ?[–-] ?44 B\.C\./).first().waitFor();
      assert.doesNotMatch(await page.locator("body").innerText(), /-100|-44/);
      await shoot(page, `${kind}-home`);

      // People: the index reads surname first from the name's parts.
      await page.keyboard.press("Control+2");
      if (kind === "classic") await page.getByRole("tablist", { name: "People views" }).getByRole("tab", { name: "Tree" }).click();
      await page.locator(".people-index .index-row", { hasText: "de MEDICIS, Maria" }).waitFor();
      await page.locator(".people-index .index-row", { hasText: "Doe, John" }).click();
      await shoot(page, `${kind}-people`);

      // Filter Individuals: the same labels.
      const labels = await filterLabels(page);
      assert.match(labels, /de MEDICIS, Maria/);
      assert.match(labels, /Hartley, Brutus/);
      assert.doesNotMatch(labels, /MEDICIS, Maria de|Maria de MEDICIS/);

      // The family without parents: John's sister is his family.
      if (kind === "modern") {
        await page.getByRole("button", { name: "Open profile" }).first().click();
        const family = page.getByRole("article", { name: "Profile of John Doe" }).getByRole("region", { name: "Family" });
        await family.getByText("Siblings").waitFor();
        await family.getByText("Jane Doe").waitFor();
        await shoot(page, `${kind}-family`, family);
        await page.getByRole("button", { name: "Show in tree" }).click();
      } else {
        await page.getByRole("button", { name: "Family", exact: true }).click();
        // The classic family chart draws a couple and their children; John's
        // parents are unknown, so his sister is not among them.
        await page.locator('.tree-node [aria-label="John Doe"]').first().waitFor();
        await shoot(page, `${kind}-family`);
        await page.getByRole("button", { name: "Pedigree", exact: true }).click();
      }

      // A person with phrase dates: entered and left, the dates are unchanged.
      await page.locator(".people-index .index-row", { hasText: "Brunswick, Ernest" }).click();
      if (kind === "modern") {
        await page.getByRole("button", { name: "Open profile" }).first().click();
        const profile = page.getByRole("article", { name: "Profile of Ernest Brunswick" });
        await profile.getByText("Christmas 1825").first().waitFor();
        // The interpreted date reads in the display form, its interpretation text beside it;
        // the phrase without the parentheses that mark it in the file.
        await profile.getByText("INT 31 Dec 1897 (12/31/97)", { exact: false }).first().waitFor();
        assert.doesNotMatch(await profile.innerText(), /31 DEC 1897|\(Christmas 1825\)/);
        await shoot(page, `${kind}-person`);
        await profile.getByRole("button", { name: "Edit", exact: true }).click();
        for (const fact of Object.keys(PHRASE_DATES)) {
          await profile.locator(".m-edit-list .m-edit-row", { hasText: fact }).first().click();
          await phraseDateKept(q, page, profile.getByRole("region", { name: fact }), fact, kind);
        }
        await profile.getByRole("button", { name: "Done" }).click();
        await page.getByRole("button", { name: "Show in tree" }).click();
      } else {
        await page.getByRole("tablist", { name: "People views" }).getByRole("tab", { name: "Person" }).click();
        const birthRow = page.getByRole("row", { name: /^Birth/ }).first();
        await birthRow.waitFor();
        assert.match(await birthRow.innerText(), /Christmas 1825/);
        assert.doesNotMatch(await page.locator("body").innerText(), /\(Christmas 1825\)/);
        await shoot(page, `${kind}-person`);
        for (const fact of Object.keys(PHRASE_DATES)) {
          await page.getByRole("row", { name: new RegExp(`^${fact}`) }).first().click();
          await phraseDateKept(q, page, page.getByRole("region", { name: fact }), fact, kind);
        }
        await page.getByRole("tablist", { name: "People views" }).getByRole("tab", { name: "Tree" }).click();
      }

      // Places: the one-part names several countries share stand beside the tree's German and Texan places.
      await page.keyboard.press("Control+3");
      const places = page.getByRole("tree", { name: "Places" });
      for (const name of ["Hanover", "Paris", "Germany", "Texas"]) await places.getByText(name, { exact: true }).first().waitFor();
      await shoot(page, `${kind}-places`);
    }

    // Both versions: every child links to its family, no event line holds
    // a description, the particle travels on SPFX beside SURN.
    const folder = scratchFolder("walkthrough");
    for (const version of ["5.5.1", "7.0"]) {
      const path = join(folder, `walkthrough-${version}.ged`);
      await q.call("export_gedcom", { path, version, options: null });
      const text = readFileSync(path, "utf8");
      for (const child of ["John /Doe/", "Jane /Doe/"]) assert.match(recordOf(text, child), /\n1 FAMC @[^@]+@/, `${version}: ${child} has FAMC`);
      const described = text.split(/\r?\n/).filter((line) => EVENT_TAGS.test(line) && EVENT_TAGS.exec(line)[2] !== "Y");
      assert.deepEqual(described, [], `${version}: no event line holds a description`);
      assert.match(text, /\n2 TYPE at Shibden Fold/, `${version}: the birth's description is on TYPE`);
      assert.match(text, /\n2 TYPE by banns/, `${version}: the marriage's description is on TYPE`);
      const maria = recordOf(text, "Maria /de MEDICIS/");
      assert.match(maria, /\n2 SPFX de\r?\n/, `${version}: SPFX`);
      assert.match(maria, /\n2 SURN MEDICIS\r?\n/, `${version}: SURN`);
    }

    // "Hanover" is also a Jamaican parish and "Paris" the French capital and
    // a town in Texas: only the person's own German places say which is meant.
    await t.test("the bulk locate saves a shared name only where its own persons' other places lie", () => locateEveryPlace(q, page));
    assert.deepEqual(pageErrors, []);
  } finally {
    assert.equal(await q.stop(), 0);
  }
});
