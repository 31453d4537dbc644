// A date marked Julian, typed as "12 Feb 1750 (Julian)", reads so on every
// screen that shows it, in both interfaces: the profile, the classic fact
// grid and timeline, the People index's tooltip and the tree view's box,
// and never as the calendar escape it is stored with. A day is written as
// the date display preference says (a leading zero by default) in both
// interfaces alike, and a qualified date takes its place in a life by its
// day.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openQuorvel, runMenu, screenshot, treeShown } from "./harness.mjs";

const JULIAN_BIRTH = "12 Feb 1750 (Julian)";
const JULIAN_BAPTISM = "Abt. 20 Feb 1750 (Julian)";
const DEATH = "08 Jan 1799";

async function noEscapeShown(page, where) {
  const shown = await page.evaluate(() => document.body.innerText);
  assert.doesNotMatch(shown, /@#D/, `${where} shows no calendar escape`);
}

// The index row's tooltip, asked for when the pointer is on the row.
async function indexTooltip(page) {
  const row = page.locator(".people-index .index-row", { hasText: "Fairfax, Anne" });
  await row.hover();
  await page.waitForFunction(() => /\nB: /.test(document.querySelector(".people-index .index-row[title^='Anne']")?.title ?? ""));
  return row.getAttribute("title");
}

test("a Julian date is named in words on every screen of both interfaces", { timeout: 200_000 }, async (t) => {
  const app = await openQuorvel();
  const { page } = app;
  page.setDefaultTimeout(20_000);
  try {
    await treeShown(page, "Smoke Test Tree");
    await page.waitForFunction(() => document.body.dataset.ready === "true");
    await page.setViewportSize({ width: 1440, height: 900 });

    await runMenu(page, "Person", "Add Person…");
    const dialog = page.getByRole("dialog", { name: "Add Person" });
    await dialog.getByLabel("Name (given surname)").fill("Anne Fairfax");
    const birth = dialog.getByLabel("Birth date", { exact: true });
    await birth.fill(JULIAN_BIRTH);
    await birth.press("Tab");
    await dialog.getByRole("button", { name: "OK" }).click();
    await dialog.waitFor({ state: "detached" });
    const [anne] = await app.call("list_persons", { query: "Fairfax", limit: 5 });
    assert.equal(anne.birth, "@#DJULIAN@ 12 Feb 1750");
    // A qualified Julian date, and a Gregorian day below ten.
    const owner = { kind: "person", id: anne.id };
    const fact = (tag, date_text) => ({ input: { owner, tag, date_text, place: null, description: null, status: null, private: false, preferred: true } });
    await app.call("add_fact", fact("BAPM", JULIAN_BAPTISM));
    await app.call("add_fact", fact("DEAT", "8 JAN 1799"));
    await app.call("ui_setting_set", { name: "view.last", value: JSON.stringify({ workspace: "people", personId: anne.id }) });
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.ready === "true");

    await t.test("modern: the profile, the tree view and the index", async () => {
      const profile = page.getByRole("article", { name: "Profile of Anne Fairfax" });
      for (const date of [JULIAN_BIRTH, JULIAN_BAPTISM, DEATH]) await profile.getByText(date).first().waitFor();
      await noEscapeShown(page, "the modern profile");
      // The birth on 12 Feb comes before the baptism about 20 Feb.
      const life = (await profile.locator(".m-life-row__text").allTextContents()).map((text) => text.split(" ·")[0]);
      assert.deepEqual(life.filter((name) => ["Birth", "Baptism", "Death"].includes(name)), ["Birth", "Baptism", "Death"]);
      await page.mouse.move(1270, 790);
      await screenshot(page, "julian-dates-modern-profile");
      await page.getByRole("button", { name: "Show in tree" }).click();
      const box = page.locator(".tree-view g.tree-node", { has: page.locator("text", { hasText: "Anne Fairfax" }) });
      await box.first().waitFor();
      assert.match(await box.first().textContent(), /1750 – 1799/);
      assert.match(await indexTooltip(page), new RegExp(`\\nB: ${JULIAN_BIRTH.replace(/[()]/g, "\\$&")}\\n`));
      await noEscapeShown(page, "the modern tree view");
      await screenshot(page, "julian-dates-modern-tree");
    });

    await t.test("classic: the fact grid, the timeline, the index and the tree view", async () => {
      await runMenu(page, "View", "Classic Interface");
      await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
      await page.getByRole("tab", { name: "Tree" }).first().click();
      const box = page.locator(".tree-view g.tree-node", { has: page.locator("text", { hasText: "Anne Fairfax" }) });
      await box.first().waitFor();
      assert.match(await box.first().textContent(), /1750 – 1799/);
      assert.match(await indexTooltip(page), new RegExp(`\\nB: ${JULIAN_BIRTH.replace(/[()]/g, "\\$&")}\\n`));
      await noEscapeShown(page, "the classic tree view");
      await page.getByRole("tab", { name: "Person" }).first().click();
      const grid = page.locator("table", { has: page.getByRole("columnheader", { name: "Place / Description" }) });
      const dateOf = async (name) => (await grid.getByRole("row", { name: new RegExp(`^${name}`) }).locator("td").nth(1).textContent()).trim();
      await grid.getByRole("row", { name: /^Death/ }).waitFor();
      assert.deepEqual([await dateOf("Birth"), await dateOf("Baptism"), await dateOf("Death")], [JULIAN_BIRTH, JULIAN_BAPTISM, DEATH]);
      await noEscapeShown(page, "the classic fact grid");
      await screenshot(page, "julian-dates-classic-fact-grid");
      await page.getByRole("tab", { name: "Timeline", exact: true }).click();
      for (const date of [JULIAN_BIRTH, JULIAN_BAPTISM, DEATH]) await page.getByRole("cell", { name: new RegExp(`^${date.replace(/[().]/g, "\\$&")}`) }).first().waitFor();
      await noEscapeShown(page, "the classic timeline");
      const events = await page.locator(".person-timeline tbody tr td:nth-child(3)").allTextContents();
      assert.deepEqual(events.filter((name) => ["Birth", "Baptism", "Death"].includes(name)), ["Birth", "Baptism", "Death"]);
      await screenshot(page, "julian-dates-classic-timeline");
      await runMenu(page, "View", "Modern Interface");
      await page.waitForFunction(() => document.documentElement.dataset.interface === "modern");
    });
  } finally {
    await app.stop();
  }
});
