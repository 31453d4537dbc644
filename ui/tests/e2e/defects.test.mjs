// What a person meets first, in both interfaces, on a small tree of the
// kinds other programs write: a marriage without a date, a life in
// antiquity, a name with a suffix. Every fact of the person with the
// undated marriage opens in the modern profile's edit mode; both parents
// are added in a row and join the same child, for three generations; an
// added person undone leaves no trace on Home; the index labels come from
// the name's parts and the years carry their era.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { openQuorvel, runMenu, scratchFolder, screenshot, treeShown, undoFromKeyboard } from "./harness.mjs";

const GEDCOM = [
  "0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8",
  "0 @I1@ INDI", "1 NAME Ann /Berg/", "1 SEX F", "1 BIRT", "2 DATE 1850", "1 OCCU Weaver", "1 RESI", "2 PLAC Oslo, Norway", "1 FAMS @F1@",
  "0 @I2@ INDI", "1 NAME Nils /Berg/", "1 SEX M", "1 FAMS @F1@",
  "0 @F1@ FAM", "1 HUSB @I2@", "1 WIFE @I1@", "1 MARR", "1 DIV", "2 DATE 1890",
  "0 @I3@ INDI", "1 NAME Gerald Rudolph /Ford/ Jr", "1 SEX M", "1 BIRT", "2 DATE 14 JUL 1913",
  "0 @I4@ INDI", "1 NAME Gaius Julius /Caesar/", "1 SEX M", "1 BIRT", "2 DATE 12 JUL 100 B.C.", "1 DEAT", "2 DATE 15 MAR 44 B.C.",
  "0 @I5@ INDI", "1 NAME Kari /Holm/", "1 SEX F", "1 BIRT", "2 DATE 1900",
  "0 @I6@ INDI", "1 NAME Eli /Dahl/", "1 SEX F", "1 FAMS @F2@",
  "0 @F2@ FAM", "1 HUSB @I2@", "1 WIFE @I6@", "1 MARR", "2 DATE 1895",
  "0 TRLR", "",
];

async function openByFinding(page, text) {
  await runMenu(page, "Edit", "Find Individual…");
  const find = page.getByRole("dialog", { name: "Find Individual" });
  await find.getByRole("searchbox").fill(text);
  await find.getByRole("searchbox").press("Enter");
  await find.getByText("Records Found: 1").waitFor();
  await find.getByRole("searchbox").press("Enter");
  await find.waitFor({ state: "detached" });
}

const profileOf = (page, name) => page.getByRole("article", { name: `Profile of ${name}` });

/** Adds a relative from the modern profile's "Add relative" menu and waits until the dialog has gone. */
async function addInProfile(page, personName, item, title, name) {
  await profileOf(page, personName).getByRole("button", { name: "Add relative" }).click();
  await page.getByRole("menuitem", { name: item }).click();
  const dialog = page.getByRole("dialog", { name: `${title} to ${personName}` });
  await dialog.getByLabel(title === "Add Child" ? "Child's name" : "Name", { exact: true }).fill(name);
  await dialog.getByRole("button", { name: "OK" }).click();
  await dialog.waitFor({ state: "detached" });
}

/** The names of a person's parents, and whether they form one parent set. */
async function parentsOf(q, id) {
  const parents = (await q.call("get_person", { id })).parents;
  return { names: parents.map((entry) => entry.person.display_name).sort(), sets: new Set(parents.map((entry) => entry.relationship_id)).size };
}

async function personId(q, name) {
  const [found] = (await q.call("list_persons", { query: name, limit: 5 })).filter((person) => person.display_name === name);
  assert.ok(found, `${name} is in the tree`);
  return found.id;
}

test("undated marriages, antiquity, suffixes and adding parents in a row, in both interfaces", { timeout: 240_000 }, async () => {
  const folder = scratchFolder("defects");
  const gedcom = join(folder, "defects.ged");
  writeFileSync(gedcom, GEDCOM.join("\r\n"));
  const q = await openQuorvel({ gedcom });
  const { page } = q;
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(error.stack ?? error.message));
  try {
    await treeShown(page, "Smoke Test Tree");
    await page.waitForFunction(() => document.body.dataset.ready === "true");

    // Every fact of Ann, her own and the couple's, dated or not, opens in edit mode.
    await openByFinding(page, "Ann Berg");
    const ann = profileOf(page, "Ann Berg");
    await ann.getByRole("list", { name: "Undated facts" }).getByText("Marriage to").waitFor();
    await ann.getByRole("button", { name: "Edit", exact: true }).click();
    await ann.getByRole("heading", { name: "Shared with Nils Berg" }).waitFor();
    const rows = ann.locator(".m-edit-list .m-edit-row");
    const count = await rows.count();
    assert.ok(count >= 7, `name, sex, birth, occupation, residence, marriage and divorce rows (${count})`);
    for (let index = 0; index < count; index += 1) {
      const row = rows.nth(index);
      const label = (await row.innerText()).split("\n")[0];
      await row.click();
      await ann.locator(".m-edit-panel").first().waitFor();
      assert.equal(await page.locator(".panel-error").count(), 0, `${label} opens without a failure`);
      if (label === "Marriage") await screenshot(page, "defects-undated-marriage-editing-modern");
      await row.click();
    }
    await ann.getByRole("button", { name: "Done" }).click();

    // More: Edit person… and Edit relationship… open their dialogs.
    for (const [item, title] of [
      ["Edit person…", "Edit Person"],
      ["Edit relationship with Nils Berg…", "Edit Relationship"],
    ]) {
      await ann.getByRole("button", { name: "More" }).click();
      await page.getByRole("menuitem", { name: item }).click();
      const dialog = page.getByRole("dialog", { name: title });
      await dialog.waitFor();
      if (title === "Edit Relationship") await screenshot(page, "defects-edit-relationship-modern");
      await dialog.getByRole("button", { name: "Close dialog" }).click();
      await dialog.waitFor({ state: "detached" });
    }

    // Edit → Edit Relationship… edits the couple on show, not the first one.
    await openByFinding(page, "Nils Berg");
    const nils = profileOf(page, "Nils Berg");
    await nils.getByRole("button", { name: "Select Eli Dahl as the shown spouse" }).click();
    await nils.getByText("Selected spouse").waitFor();
    await runMenu(page, "Edit", "Edit Relationship…");
    const couple = page.getByRole("dialog", { name: "Edit Relationship" });
    await couple.getByText("Nils Berg and Eli Dahl", { exact: true }).waitFor();
    await couple.getByRole("button", { name: "Close dialog" }).click();
    await couple.waitFor({ state: "detached" });

    // Three generations: both parents of Kari in a row, then both of her father's.
    const kari = await personId(q, "Kari Holm");
    await openByFinding(page, "Kari Holm");
    await addInProfile(page, "Kari Holm", "Add father…", "Add Father", "Per Holm");
    await profileOf(page, "Kari Holm").waitFor();
    await addInProfile(page, "Kari Holm", "Add mother…", "Add Mother", "Eva Lund");
    await profileOf(page, "Kari Holm").getByRole("region", { name: "Family" }).getByText("Eva Lund").waitFor();
    assert.deepEqual(await parentsOf(q, kari), { names: ["Eva Lund", "Per Holm"], sets: 1 });
    const per = await personId(q, "Per Holm");
    await openByFinding(page, "Per Holm");
    await addInProfile(page, "Per Holm", "Add father…", "Add Father", "Olaf Holm");
    await addInProfile(page, "Per Holm", "Add mother…", "Add Mother", "Sigrid Dahl");
    assert.deepEqual(await parentsOf(q, per), { names: ["Olaf Holm", "Sigrid Dahl"], sets: 1 });
    assert.deepEqual((await parentsOf(q, await personId(q, "Olaf Holm"))).names, []);
    await screenshot(page, "defects-three-generations-modern");

    // An added person, opened and then undone: the previous person comes back and Home forgets him.
    await openByFinding(page, "Kari Holm");
    await addInProfile(page, "Kari Holm", "Add child…", "Add Child", "Lars Holm");
    await openByFinding(page, "Lars Holm");
    await profileOf(page, "Lars Holm").waitFor();
    await undoFromKeyboard(page);
    await page.getByRole("status").filter({ hasText: "Undid: Add or attach relative" }).waitFor();
    await profileOf(page, "Kari Holm").waitFor();
    await page.keyboard.press("Control+1");
    const home = page.getByRole("region", { name: "Continue with" });
    await home.getByRole("button", { name: /Kari Holm/ }).first().waitFor();
    await page.waitForTimeout(500);
    const continueText = await home.innerText();
    assert.doesNotMatch(continueText, /Lars Holm/);
    assert.equal(continueText.match(/Kari Holm/g)?.length, 1, continueText);
    const asked = q.sent.filter((name) => name === "get_person").length;
    await page.waitForTimeout(1500);
    assert.equal(q.sent.filter((name) => name === "get_person").length, asked, "no person is asked for again and again");
    await screenshot(page, "defects-home-after-undo-modern");

    // Classic: the index labels by the name's parts, with the era on the years.
    await runMenu(page, "View", "Classic Interface");
    await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
    await page.keyboard.press("Control+2");
    // The modern profile left People on its Person subview.
    await page.getByRole("tablist", { name: "People views" }).getByRole("tab", { name: "Tree" }).click();
    await page.locator(".index-row", { hasText: "Caesar" }).waitFor();
    await page.locator(".index-row", { hasText: "Ford, Gerald Rudolph Jr" }).waitFor();
    assert.equal(await page.locator(".index-row", { hasText: /^Jr,/ }).count(), 0);
    const caesar = page.locator(".index-row", { hasText: "Caesar, Gaius Julius" });
    assert.match(await caesar.innerText(), /100 B\.C\./);
    await screenshot(page, "defects-index-classic");

    // Classic: both parents of Ann in a row from the Add menu; Ann stays selected.
    const annId = await personId(q, "Ann Berg");
    await page.locator(".index-row", { hasText: "Berg, Ann" }).click();
    await page.locator(".quick-banner h2", { hasText: "Ann Berg" }).waitFor();
    for (const [item, title, name] of [
      ["Add Father…", "Add Father", "Jon Berg"],
      ["Add Mother…", "Add Mother", "Liv Berg"],
    ]) {
      await page.getByRole("button", { name: "Add ▾", exact: true }).click();
      await page.getByRole("menuitem", { name: item }).click();
      const dialog = page.getByRole("dialog", { name: `${title} to Ann Berg` });
      await dialog.getByLabel("Name", { exact: true }).fill(name);
      await dialog.getByRole("button", { name: "OK" }).click();
      await dialog.waitFor({ state: "detached" });
      await page.locator(".quick-banner h2", { hasText: "Ann Berg" }).waitFor();
    }
    assert.deepEqual(await parentsOf(q, annId), { names: ["Jon Berg", "Liv Berg"], sets: 1 });
    await screenshot(page, "defects-parents-in-a-row-classic");

    // Classic: the added mother undone; Home lists Ann once and nobody gone.
    await undoFromKeyboard(page);
    await page.getByRole("status").filter({ hasText: "Undid: Add or attach relative" }).first().waitFor();
    await page.locator(".quick-banner h2", { hasText: "Ann Berg" }).waitFor();
    await page.keyboard.press("Control+1");
    await page.waitForTimeout(500);
    await screenshot(page, "defects-home-after-undo-classic");
    assert.doesNotMatch(await page.locator(".workspace").innerText(), /Liv Berg|person not found/);
    assert.deepEqual(pageErrors, []);
  } finally {
    assert.equal(await q.stop(), 0);
  }
});
