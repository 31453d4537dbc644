// The People family pane, summary card, empty-tree start and Library header
// against the real program, in both interfaces. On royal92.ged, George IV has
// two spouses; a second parent set is given to him first, so the pane's
// parent-set chooser has two sets to choose between. Every change made from
// the pane is one step that a single undo takes back whole.
import { test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { openQuorvel, runMenu, scratchFolder, screenshot, treeShown, undoFromKeyboard } from "./harness.mjs";

const ROYAL92 = "/work/shared/fixtures/gedcom/other/royal92.ged";
const SUBJECT = "George_IV Hanover";

async function atRest(page) {
  await page.mouse.move(2, 2);
  await page.waitForFunction(() => document.querySelector("[role=status]")?.textContent !== "Working…");
}

async function personId(app, name) {
  const [found] = (await app.call("list_persons", { query: name, limit: 20 })).filter((person) => person.display_name === name);
  assert.ok(found, `${name} is in the tree`);
  return found.id;
}

async function selectInIndex(page, query, option) {
  await page.getByLabel("Find person").fill(query);
  await page.getByRole("option", { name: option }).first().click();
  await page.getByLabel("Find person").fill("");
  // The whole list comes back once the query is cleared.
  await page.locator(".people-index [role=listbox] [role=option]").first().waitFor();
}

/** The family of a person as the back end keeps it, to compare before and after a step. */
async function familyOf(app, id) {
  const detail = await app.call("get_person", { id });
  return {
    preferredSet: detail.parents.find((entry) => entry.preferred)?.relationship_id ?? null,
    spouses: detail.spouses.map((entry) => entry.relationship_id).sort(),
    children: detail.children.map((entry) => entry.person.id).sort(),
  };
}

/** Runs a step from the pane, checks it changed the family, and that one undo restores it whole. */
async function oneUndoableStep(app, page, id, step, changed) {
  const before = await familyOf(app, id);
  await step();
  await page.waitForFunction(() => document.querySelector(".status-history button:first-child:enabled"));
  const after = await familyOf(app, id);
  changed(before, after);
  await undoFromKeyboard(page);
  await page.getByRole("status").filter({ hasText: /^Undid: / }).waitFor();
  assert.deepEqual(await familyOf(app, id), before);
}

async function addInDialog(page, title, label, name) {
  const dialog = page.getByRole("dialog", { name: title });
  await dialog.getByLabel(label, { exact: true }).fill(name);
  await dialog.getByRole("button", { name: "OK" }).click();
  await dialog.waitFor({ state: "detached" });
}

function overlaps(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

test("the family pane, summary card and Library header on royal92, in both interfaces", { timeout: 280_000 }, async (t) => {
  const folder = scratchFolder("family");
  const gedcom = join(folder, "royal92.ged");
  copyFileSync(ROYAL92, gedcom);
  const app = await openQuorvel({ gedcom });
  const { page } = app;
  page.setDefaultTimeout(20_000);
  try {
    await treeShown(page, "Smoke Test Tree");
    const george = await personId(app, SUBJECT);
    const start = await app.call("get_person", { id: george });
    assert.equal(start.spouses.length, 2);
    // A second parent set, as an adoption would give him.
    await app.call("attach_relative", {
      request: {
        person_id: george,
        role: "parents",
        relationship_id: null,
        nature: "adopted",
        status: "married",
        first: { id: null, name: "Adam Foster", sex: "M" },
        second: { id: null, name: "Eve Foster", sex: "F" },
      },
    });
    const birthSet = start.parents.find((entry) => entry.preferred)?.relationship_id ?? start.parents[0].relationship_id;

    await t.test("modern: the summary card keeps clear of the selected box at 1600 and 1024 px", async () => {
      await page.setViewportSize({ width: 1600, height: 900 });
      await page.keyboard.press("Control+2");
      await selectInIndex(page, "George_IV", /^Hanover, George_IV/);
      const summary = page.getByRole("region", { name: "Summary" });
      await summary.getByRole("heading", { name: SUBJECT }).waitFor();
      for (const width of [1600, 1024]) {
        await page.setViewportSize({ width, height: width === 1600 ? 900 : 768 });
        await page.waitForTimeout(200);
        const card = await summary.boundingBox();
        const box = await page.locator(".tree-node.selected").first().boundingBox();
        assert.ok(card && box, "the card and the selected box are on show");
        assert.ok(!overlaps(card, box), `at ${width} px the card ${JSON.stringify(card)} covers the box ${JSON.stringify(box)}`);
        await atRest(page);
        await screenshot(page, `family-modern-summary-${width}`);
      }
      await page.setViewportSize({ width: 1600, height: 900 });
      await summary.getByRole("button", { name: "More actions" }).click();
      const more = page.getByRole("menu");
      for (const item of ["Edit Person…", "Customize View…", "Set As Home Person", "Print", "Delete Person…"])
        await more.getByRole("menuitem", { name: item }).waitFor();
      await page.keyboard.press("Escape");
    });

    await t.test("modern: every family-pane change is one undoable step", async () => {
      const summary = page.getByRole("region", { name: "Summary" });
      await summary.getByRole("button", { name: "Quick edit" }).click();
      const quick = page.getByRole("complementary", { name: "Quick edit" });
      const pane = quick.getByRole("region", { name: "Family" });
      await pane.getByRole("combobox", { name: "Preferred parent set" }).waitFor();
      await atRest(page);
      await screenshot(page, "family-modern-quick-edit-1600");

      await oneUndoableStep(
        app,
        page,
        george,
        () => pane.getByRole("combobox", { name: "Preferred parent set" }).selectOption({ label: "Adam Foster and Eve Foster" }),
        (before, after) => assert.notEqual(after.preferredSet, before.preferredSet),
      );
      assert.equal((await familyOf(app, george)).preferredSet, birthSet);

      await oneUndoableStep(
        app,
        page,
        george,
        async () => {
          await pane.getByRole("button", { name: "Add Child…" }).click();
          await addInDialog(page, `Add Child to ${SUBJECT}`, "Child's name", "Augusta Hanover");
        },
        (before, after) => assert.equal(after.children.length, before.children.length + 1),
      );

      await oneUndoableStep(
        app,
        page,
        george,
        async () => {
          await pane.getByRole("button", { name: `Spouses of ${SUBJECT} · 2` }).click();
          await page.getByRole("menuitem", { name: "Add Spouse…" }).click();
          await addInDialog(page, `Add Spouse to ${SUBJECT}`, "Spouse's name", "Mary Robinson");
        },
        (before, after) => assert.equal(after.spouses.length, 3),
      );

      // The spouse menu shows the other couple; the marriage row follows it.
      const spouseLink = pane.locator(".family-spouse");
      const first = await spouseLink.textContent();
      await pane.getByRole("button", { name: `Spouses of ${SUBJECT} · 2` }).click();
      await page.getByRole("menu").getByRole("menuitemcheckbox", { checked: false }).first().click();
      await page.waitForFunction((was) => document.querySelector(".m-tree-quick-edit .family-spouse")?.textContent !== was, first);
      await pane.getByRole("button", { name: "Marriage facts, notes, and media (Edit Relationship…)" }).click();
      const editor = page.getByRole("dialog", { name: "Edit Relationship" });
      await editor.waitFor();
      await atRest(page);
      await screenshot(page, "family-modern-edit-relationship");
      await page.keyboard.press("Escape");
      await editor.waitFor({ state: "detached" });
      await quick.getByRole("button", { name: "Close quick edit" }).click();
    });

    await t.test("modern: the Library header reaches Places and Media", async () => {
      await runMenu(page, "View", "Sources");
      const sections = page.getByRole("navigation", { name: "Library sections" });
      await sections.waitFor();
      await page.locator("[data-workspace=sources]").waitFor();
      await sections.getByRole("button", { name: /^Places/ }).click();
      await page.locator("[data-workspace=places]").waitFor();
      await sections.getByRole("button", { name: /^Places/ }).and(page.locator("[aria-current=page]")).waitFor();
      await page.getByLabel("Find place").waitFor();
      await atRest(page);
      await screenshot(page, "family-modern-library-places-1600");
      await sections.getByRole("button", { name: /^Media/ }).click();
      await page.locator("[data-workspace=media]").waitFor();
      await sections.getByRole("button", { name: /^Media/ }).and(page.locator("[aria-current=page]")).waitFor();
      await page.locator("[data-workspace=media] .ws").first().waitFor();
      await page.setViewportSize({ width: 1024, height: 768 });
      await atRest(page);
      await screenshot(page, "family-modern-library-media-1024");
      await page.setViewportSize({ width: 1600, height: 900 });
    });

    await t.test("classic: the family pane under the tree, at 1024 and 1600 px", async () => {
      await runMenu(page, "View", "Classic Interface");
      await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
      await page.keyboard.press("Control+2");
      await selectInIndex(page, "George_IV", /^Hanover, George_IV/);
      const pane = page.getByRole("region", { name: "Family" });
      await pane.getByRole("strong").or(pane.locator(".couple-card strong")).filter({ hasText: SUBJECT }).first().waitFor();
      await pane.getByRole("columnheader", { name: /^Children: \d+$/ }).waitFor();
      for (const width of [1024, 1600]) {
        await page.setViewportSize({ width, height: width === 1600 ? 900 : 768 });
        await atRest(page);
        await screenshot(page, `family-classic-pane-${width}`);
      }

      await oneUndoableStep(
        app,
        page,
        george,
        () => pane.getByRole("combobox", { name: "Preferred parent set" }).selectOption({ label: "Adam Foster and Eve Foster" }),
        (before, after) => assert.notEqual(after.preferredSet, before.preferredSet),
      );
      await oneUndoableStep(
        app,
        page,
        george,
        async () => {
          await pane.getByRole("button", { name: "Add Child…" }).click();
          await addInDialog(page, `Add Child to ${SUBJECT}`, "Child's name", "Octavius Hanover");
        },
        (before, after) => assert.equal(after.children.length, before.children.length + 1),
      );
      await oneUndoableStep(
        app,
        page,
        george,
        async () => {
          await pane.getByRole("button", { name: "⚭ ▾ 2" }).first().click();
          await page.getByRole("menuitem", { name: "Add Spouse…" }).click();
          await addInDialog(page, `Add Spouse to ${SUBJECT}`, "Spouse's name", "Maria Fitzroy");
        },
        (before, after) => assert.equal(after.spouses.length, 3),
      );
      await pane.getByText(/^Marriage:$/).waitFor();
    });
  } finally {
    await app.stop();
  }
});

test("an empty tree starts with the first person, in both interfaces", { timeout: 200_000 }, async (t) => {
  const folder = scratchFolder("empty");
  const gedcom = join(folder, "empty.ged");
  writeFileSync(gedcom, ["0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8", "0 TRLR", ""].join("\r\n"));
  const app = await openQuorvel({ gedcom });
  const { page } = app;
  page.setDefaultTimeout(20_000);
  try {
    await treeShown(page, "Smoke Test Tree");
    assert.equal((await app.call("tree_info")).stats.persons, 0);
    // The page's icon is one of the program's own files.
    assert.equal(await page.locator("link[rel=icon]").getAttribute("href"), "/favicon.svg");
    const icon = await page.request.get(new URL("/favicon.svg", page.url()).href);
    assert.equal(icon.status(), 200);
    assert.match(icon.headers()["content-type"], /^image\/svg\+xml/);
    assert.match(await icon.text(), /viewBox="0 0 1024 1024"/);

    await t.test("modern: Add the first person", async () => {
      await page.setViewportSize({ width: 1600, height: 900 });
      await page.keyboard.press("Control+2");
      await page.getByText("This tree has no people yet.").first().waitFor();
      await atRest(page);
      await screenshot(page, "family-modern-empty-1600");
      await page.getByRole("button", { name: "Add the first person" }).click();
      const card = page.getByRole("dialog", { name: "New person" });
      await card.getByLabel("Given name").fill("Ada");
      await card.getByLabel("Surname").fill("Lovelace");
      await card.getByRole("button", { name: "Create person" }).click();
      await card.waitFor({ state: "detached" });
      await page.getByRole("region", { name: "Summary" }).getByRole("heading", { name: "Ada Lovelace" }).waitFor();
      assert.equal((await app.call("tree_info")).stats.persons, 1);
      await undoFromKeyboard(page);
      await page.getByRole("button", { name: "Add the first person" }).waitFor();
      assert.equal((await app.call("tree_info")).stats.persons, 0);
    });

    await t.test("classic: Add first person… brings back the New person card", async () => {
      await runMenu(page, "View", "Classic Interface");
      await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
      await page.setViewportSize({ width: 1024, height: 768 });
      await page.getByRole("button", { name: "Add first person…" }).click();
      const card = page.getByRole("dialog", { name: "New person" });
      await card.getByLabel("Given name").fill("Charles");
      await card.getByLabel("Surname").fill("Babbage");
      await atRest(page);
      await screenshot(page, "family-classic-new-person-1024");
      await card.getByRole("button", { name: "Create person" }).click();
      await card.waitFor({ state: "detached" });
      await page.getByRole("region", { name: "Family" }).getByText("Charles Babbage").first().waitFor();
      assert.equal((await app.call("tree_info")).stats.persons, 1);
    });

    await t.test("modern: the profile asks before deleting in the program's own dialog", async () => {
      await runMenu(page, "View", "Modern Interface");
      await page.waitForFunction(() => document.documentElement.dataset.interface === "modern");
      await page.getByRole("region", { name: "Summary" }).getByRole("button", { name: "Open profile" }).click();
      const profile = page.getByRole("article", { name: "Profile of Charles Babbage" });
      const more = async () => {
        await profile.getByRole("button", { name: "More", exact: true }).click();
        await page.getByRole("menuitem", { name: "Delete person…" }).click();
        return page.getByRole("dialog", { name: "Delete Person" });
      };
      let asked = await more();
      await asked.getByText("Delete Charles Babbage? Linked facts, notes, citations, and media links are removed. Undo with Ctrl+Z.").waitFor();
      await atRest(page);
      await screenshot(page, "family-modern-profile-delete-1024");
      await asked.getByRole("button", { name: "Cancel" }).click();
      await asked.waitFor({ state: "detached" });
      assert.equal((await app.call("tree_info")).stats.persons, 1);
      asked = await more();
      await asked.getByRole("button", { name: "Delete", exact: true }).click();
      await asked.waitFor({ state: "detached" });
      for (let tries = 0; tries < 50 && (await app.call("tree_info")).stats.persons !== 0; tries++) await page.waitForTimeout(100);
      assert.equal((await app.call("tree_info")).stats.persons, 0);
    });
  } finally {
    await app.stop();
  }
});
