// Editing by hand on a new tree: three generations typed through the New
// person card, the Add relative dialog and the quick editor, a note with
// markup, each step undone and redone with its label, then the tree
// exported as GEDCOM and the file read back for what was typed.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { openQuorvel, runMenu, screenshot, treeShown } from "./harness.mjs";

async function status(page, text) {
  await page.getByRole("status").filter({ hasText: text }).first().waitFor();
}

/** Undoes the last step from the keyboard and redoes it from the status bar, checking its label both ways. */
async function undoAndRedo(page, label) {
  await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
  await page.keyboard.press("Control+z");
  await status(page, `Undid: ${label}`);
  await page.getByRole("button", { name: /Redo \(1\)$/ }).click();
  await status(page, `Redid: ${label}`);
}

/** Runs one edit and waits until the tree's history holds one more step. */
async function oneStep(app, edit) {
  const [before] = await app.call("history_depth");
  await edit();
  for (let waited = 0; (await app.call("history_depth"))[0] !== before + 1; waited += 50) {
    assert.ok(waited < 20_000, "the edit made one history step");
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function addFromMenu(page, item) {
  await page.getByRole("toolbar", { name: "Edit person" }).getByRole("button", { name: "Add ▾" }).click();
  await page.getByRole("menuitem", { name: item }).click();
}

async function typeField(page, label, text) {
  const field = page.getByLabel(label, { exact: true });
  await field.fill(text);
  await field.press("Tab");
}

async function pick(page, indexText, name) {
  await page.locator(".index-row", { hasText: indexText }).click();
  await selected(page, name);
}

async function selected(page, name) {
  await page.locator(".quick-banner h2", { hasText: name }).waitFor();
}

test("a family of three generations typed by hand survives undo, redo and the GEDCOM export", async () => {
  const app = await openQuorvel();
  const { page } = app;
  try {
    await treeShown(page, "Smoke Test Tree");
    await runMenu(page, "View", "Classic Interface");
    await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
    await runMenu(page, "File", "New Tree…");
    const newTree = page.getByRole("dialog", { name: "New Tree — Create family tree" });
    await newTree.getByRole("textbox", { name: "Tree name" }).fill("Smith Family");
    await page.waitForFunction(() => /Smith Family[^/]*\.qvl$/.test(document.querySelector("#tree-path")?.value ?? ""));
    await newTree.getByRole("button", { name: "Create tree" }).click();
    await treeShown(page, "Smith Family");

    // Generation one: the New person card.
    await addFromMenu(page, "Add Unrelated Person…");
    const card = page.getByRole("dialog", { name: "New person" });
    await card.getByRole("button", { name: "Create person" }).click();
    await card.getByRole("alert").filter({ hasText: "Enter at least a given name or a surname." }).waitFor();
    await card.getByLabel("Given name").fill("John");
    await card.getByLabel("Surname").fill("Smith");
    await card.getByLabel("Sex").selectOption("M");
    await card.getByLabel("Birth date").fill("4 Dec 1850");
    await card.getByLabel("Birth place").fill("London, England");
    await card.getByLabel("Death date").fill("1920");
    await card.getByLabel("Death place").fill("Leeds, England");
    await card.getByLabel("Notes").fill("Found in the 1881 census.");
    await screenshot(page, "editing-new-person-classic");
    await card.getByRole("button", { name: "Create person" }).click();
    await selected(page, "John Smith");
    await undoAndRedo(page, "Add person");
    await pick(page, "Smith, John", "John Smith");

    // A spouse through the Add relative dialog, then their marriage in the quick editor.
    await addFromMenu(page, "Add Spouse…");
    const spouse = page.getByRole("dialog", { name: "Add Spouse to John Smith" });
    await spouse.getByLabel("Spouse's name").fill("Mary Jones");
    await spouse.getByLabel("Sex").selectOption("F");
    await screenshot(page, "editing-add-spouse-classic");
    await spouse.getByRole("button", { name: "OK" }).click();
    await selected(page, "Mary Jones");
    await undoAndRedo(page, "Add or attach relative");
    await pick(page, "Jones, Mary", "Mary Jones");
    await oneStep(app, () => typeField(page, "Marriage date", "12 Jun 1875"));
    await undoAndRedo(page, "Add fact");
    await oneStep(app, () => typeField(page, "Marriage place", "Leeds, England"));
    await undoAndRedo(page, "Edit fact");

    // Generation two: a child of the couple, named and dated in the quick editor.
    await addFromMenu(page, "Add Child…");
    const child = page.getByRole("dialog", { name: "Add Child to Mary Jones" });
    await child.getByLabel("Child's name").fill("William Smith");
    await child.getByLabel("Sex").selectOption("M");
    await child.getByRole("button", { name: "OK" }).click();
    await selected(page, "William Smith");
    await undoAndRedo(page, "Add or attach relative");
    await pick(page, "Smith, William", "William Smith");
    await oneStep(app, () => typeField(page, "Birth date", "3 Mar 1880"));
    await undoAndRedo(page, "Add fact");
    await oneStep(app, () => typeField(page, "Birth place", "Leeds, England"));
    await page.waitForFunction(() => document.querySelector(".quick-row[data-tag=BIRT] input")?.value === "03 Mar 1880");
    await undoAndRedo(page, "Edit fact");
    await screenshot(page, "editing-quick-editor-classic");

    // Generation three, and a date the checks question: Cancel keeps the stored date.
    await addFromMenu(page, "Add Child…");
    const grandchild = page.getByRole("dialog", { name: "Add Child to William Smith" });
    await grandchild.getByLabel("Child's name").fill("George Smith");
    await grandchild.getByRole("button", { name: "OK" }).click();
    await selected(page, "George Smith");
    await oneStep(app, () => typeField(page, "Birth date", "1905"));
    const check = page.getByRole("dialog", { name: "Check this date" });
    await typeField(page, "Death date", "2150");
    await check.waitFor();
    await check.getByText("⚠ The date is in the future.").waitFor();
    await screenshot(page, "editing-check-date-classic");
    await check.getByRole("button", { name: "Cancel" }).click();
    await page.waitForFunction(() => document.querySelector(".quick-row[data-tag=DEAT] input")?.value === "");

    // The name entry keeps the typed parts.
    const name = page.getByLabel("Name", { exact: true });
    await name.fill("George Albert /Smith/");
    await name.press("Enter");
    await selected(page, "George Albert Smith");
    await undoAndRedo(page, "Edit person");

    // A note with markup in the person view.
    await page.getByRole("navigation", { name: "Open in the Person view" }).getByRole("button", { name: "Notes 0" }).click();
    const view = page.getByRole("dialog", { name: "George Albert Smith" });
    const note = view.getByRole("textbox", { name: "New person note" });
    await note.fill("Baptised at St Mary.");
    await note.evaluate((area) => area.setSelectionRange(12, 19));
    await note.press("Control+b");
    await page.waitForFunction(() => document.querySelector(".classic-person-view textarea")?.value === "Baptised at **St Mary**.");
    await view.getByRole("tab", { name: "Relationships" }).click();
    await screenshot(page, "editing-person-view-classic");
    await view.getByRole("button", { name: "Close dialog" }).click();
    await undoAndRedo(page, "Add note");

    // An alternate name through "Names and privacy".
    await page.getByRole("navigation", { name: "Open in the Person view" }).getByRole("button", { name: "Facts 3" }).click();
    await view.getByRole("button", { name: "Options" }).click();
    await page.getByRole("menuitem", { name: "Alternate Names and Privacy…" }).click();
    const identity = page.getByRole("dialog", { name: "Names and privacy" });
    await identity.getByRole("button", { name: "Add alternate name" }).click();
    await identity.getByLabel("Alternate name 1 given").fill("Bertie");
    await identity.getByLabel("Alternate name 1 surname").fill("Smith");
    await screenshot(page, "editing-identity-classic");
    await oneStep(app, () => identity.getByRole("button", { name: "Save identity" }).click());
    await identity.getByRole("button", { name: "Close dialog" }).click();
    await view.getByRole("button", { name: "Close dialog" }).click();
    await undoAndRedo(page, "Edit person");

    const detail = await app.call("get_person", { id: (await app.call("list_persons", { query: "George" }))[0].id });
    assert.equal(detail.notes[0].text, "Baptised at **St Mary**.");
    assert.equal(detail.notes[0].format, "markup");

    // The same editors in the modern interface.
    await runMenu(page, "View", "Modern Interface");
    await page.waitForFunction(() => document.documentElement.dataset.interface === "modern");
    await page.getByRole("button", { name: "Quick edit" }).click();
    const quick = page.getByRole("complementary", { name: "Quick edit" });
    await quick.waitFor();
    await screenshot(page, "editing-quick-editor-modern");
    await quick.getByRole("button", { name: "Customize View…" }).click();
    const customize = page.getByRole("dialog", { name: "Customize View" });
    await customize.getByRole("option", { name: "Occupation" }).first().waitFor();
    await screenshot(page, "editing-customize-view-modern");
    await customize.getByRole("button", { name: "Cancel" }).click();
    await addFromMenu(page, "Add Spouse…");
    await page.getByRole("dialog", { name: "Add Spouse to George Albert Smith" }).getByLabel("Spouse's name").fill("Ellen Ward");
    await screenshot(page, "editing-add-spouse-modern");
    await page.getByRole("dialog", { name: "Add Spouse to George Albert Smith" }).getByRole("button", { name: "Cancel" }).click();
    await addFromMenu(page, "Add Unrelated Person…");
    await screenshot(page, "editing-new-person-modern");
    await page.getByRole("dialog", { name: "New person" }).getByRole("button", { name: "Cancel" }).click();
    await typeField(page, "Death date", "2150");
    await check.waitFor();
    await screenshot(page, "editing-check-date-modern");
    await check.getByRole("button", { name: "Cancel" }).click();

    // A fact added in the person view, dated in its editor panel.
    await quick.getByRole("button", { name: "Facts 3" }).click();
    const modernView = page.getByRole("dialog", { name: "George Albert Smith" });
    await modernView.getByRole("button", { name: "✚" }).click();
    const addFact = page.getByRole("dialog", { name: "Add Fact" });
    await addFact.getByRole("searchbox", { name: "Find fact type" }).fill("occup");
    await addFact.getByRole("row", { name: /Occupation/ }).click();
    await screenshot(page, "editing-add-fact-modern");
    await oneStep(app, () => addFact.getByRole("button", { name: "OK" }).click());
    await modernView.getByRole("region", { name: "Occupation" }).waitFor();
    await oneStep(app, () => typeField(page, "Occupation description", "Carpenter"));
    await screenshot(page, "editing-person-view-modern");
    // The person view is a modal dialog; the steps are undone from the workspace.
    await modernView.getByRole("button", { name: "Close dialog" }).click();
    await undoAndRedo(page, "Edit fact");

    const file = join(app.scratch, "smith.ged");
    await app.call("export_gedcom", { path: file, version: "5.5.1" });
    const gedcom = readFileSync(file, "utf8");
    for (const line of [
      "1 NAME John /Smith/",
      "1 NAME Mary /Jones/",
      "1 NAME William /Smith/",
      "1 NAME George Albert /Smith/",
      "1 NAME Bertie /Smith/",
      "2 DATE 4 DEC 1850",
      "2 DATE 1920",
      "2 DATE 12 JUN 1875",
      "2 DATE 3 MAR 1880",
    ])
      assert.ok(gedcom.includes(line), `${line}\n${gedcom}`);
    assert.match(gedcom, /^2 PLAC London, England$/m);
    assert.match(gedcom, /^2 PLAC Leeds, England$/m);
    // The file carries the note's text without the markup's markers.
    assert.match(gedcom, /^1 NOTE Baptised at St Mary\.$/m);
    assert.match(gedcom, /^1 NOTE Found in the 1881 census\.$/m);
    assert.equal((gedcom.match(/^0 @[^@]+@ FAM/gm) ?? []).length, 2);
    assert.match(gedcom, /^1 OCCU Carpenter$/m);
    assert.doesNotMatch(gedcom, /2150/);
  } finally {
    await app.stop();
  }
});
