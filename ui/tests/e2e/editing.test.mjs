// Editing by hand on a new tree: three generations typed through the New
// person card, the Add relative dialog and the quick editor, a note with
// markup, the family row of the Person tab, the timeline with the events of
// the lifetime, a citation made from the fact editor and linked to a second
// fact, a fact type of the user's own made and then edited in Manage Facts,
// each step undone and redone with its label, then the tree exported from
// the export screen and the file read back for what was typed.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { openQuorvel, runMenu, screenshot, treeShown, undoFromKeyboard } from "./harness.mjs";

async function status(page, text) {
  await page.getByRole("status").filter({ hasText: text }).first().waitFor();
}

/** Undoes the last step from the keyboard and redoes it from the status bar, checking its label both ways. */
async function undoAndRedo(page, label) {
  await undoFromKeyboard(page);
  await status(page, `Undid: ${label}`);
  await page.getByRole("button", { name: /Redo \(1\)$/ }).click();
  await status(page, `Redid: ${label}`);
  // The next edit starts once the screen has caught up with the redo, as
  // the user sees it by a Redo with nothing left to redo.
  await page.getByRole("button", { name: /Redo \(0\)$/ }).waitFor();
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
  await page.getByRole("button", { name: "Add ▾", exact: true }).click();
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

    // Generation one: the New person card, which an empty tree opens with.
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
    // The person a relative is added to stays the one shown.
    await spouse.waitFor({ state: "detached" });
    await selected(page, "John Smith");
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
    await child.waitFor({ state: "detached" });
    await selected(page, "Mary Jones");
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
    await grandchild.waitFor({ state: "detached" });
    await selected(page, "William Smith");
    await pick(page, "Smith, George", "George Smith");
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

    // A note with markup in the Person subview.
    const personView = page.locator(".classic-person-view");
    const peopleViews = page.getByRole("tablist", { name: "People views" });
    await page.getByRole("navigation", { name: "Open in the Person view" }).getByRole("button", { name: "Notes 0" }).click();
    const note = personView.getByRole("textbox", { name: "New person note" });
    await note.fill("Baptised at St Mary.");
    await note.evaluate((area) => area.setSelectionRange(12, 19));
    await note.press("Control+b");
    await page.waitForFunction(() => document.querySelector(".classic-person-view textarea")?.value === "Baptised at **St Mary**.");
    await personView.getByRole("tab", { name: "Relationships" }).click();
    await screenshot(page, "editing-person-view-classic");
    // The timeline: his birth and, from 1905 on, the events of the world around him.
    await personView.getByRole("tab", { name: "Timeline" }).click();
    const timeline = personView.getByRole("region", { name: "Timeline" });
    const titanic = timeline.getByRole("row", { name: /Sinking of the Titanic/ });
    assert.match(await titanic.innerText(), /^1912\s+about 7\s+Sinking of the Titanic\s+1912 — North Atlantic Ocean$/);
    await timeline.getByText(/^\d+ events · 1905$/).waitFor();
    await screenshot(page, "editing-timeline-classic");
    await timeline.getByRole("checkbox", { name: "Historical events" }).uncheck();
    await timeline.getByText("1 event · 1905").waitFor();
    await timeline.getByRole("checkbox", { name: "Historical events" }).check();
    await titanic.waitFor();
    await personView.getByRole("tab", { name: "Facts" }).click();
    await undoAndRedo(page, "Add note");

    // The family row of the Person tab: up to his father, whose parents show, and back through his children.
    const familyRow = page.getByRole("navigation", { name: "Family of the current person" });
    const current = familyRow.locator(".family-nav-current");
    await current.getByText("George Albert Smith", { exact: true }).waitFor();
    await familyRow.getByRole("button", { name: "Add Mother…" }).waitFor();
    await familyRow.getByTitle("Go to William Smith (father)").click();
    await current.getByText("William Smith", { exact: true }).waitFor();
    assert.deepEqual(await familyRow.locator(".family-nav-parents button").evaluateAll((buttons) => buttons.map((button) => button.title)), [
      "Go to John Smith (father)",
      "Go to Mary Jones (mother)",
    ]);
    await screenshot(page, "editing-family-navigation-classic");
    await runMenu(page, "View", "Dark", "Theme");
    await screenshot(page, "editing-family-navigation-classic-dark");
    await runMenu(page, "View", "Light", "Theme");
    await familyRow.getByRole("button", { name: "Children (1) ▾" }).click();
    await page.getByRole("menuitem", { name: "George Albert Smith" }).click();
    await current.getByText("George Albert Smith", { exact: true }).waitFor();

    // An alternate name through "Names and privacy".
    await personView.getByRole("button", { name: "Options" }).click();
    await page.getByRole("menuitem", { name: "Alternate Names and Privacy…" }).click();
    const identity = page.getByRole("dialog", { name: "Names and privacy" });
    await identity.getByRole("button", { name: "Add alternate name" }).click();
    await identity.getByLabel("Alternate name 1 given").fill("Bertie");
    await identity.getByLabel("Alternate name 1 surname").fill("Smith");
    await screenshot(page, "editing-identity-classic");
    await oneStep(app, () => identity.getByRole("button", { name: "Save identity" }).click());
    await identity.getByRole("button", { name: "Close dialog" }).click();
    await undoAndRedo(page, "Edit person");

    const georgeId = (await app.call("list_persons", { query: "George" }))[0].id;
    const detail = await app.call("get_person", { id: georgeId });
    assert.equal(detail.notes[0].text, "Baptised at **St Mary**.");
    assert.equal(detail.notes[0].format, "markup");

    // A fact added in the person view, described in its editor panel.
    await personView.getByRole("button", { name: "Add fact", exact: true }).click();
    const addFact = page.getByRole("dialog", { name: "Add Fact" });
    await addFact.getByRole("searchbox", { name: "Find fact type" }).fill("occup");
    await addFact.getByRole("row", { name: /Occupation/ }).click();
    await oneStep(app, () => addFact.getByRole("button", { name: "OK" }).click());
    await personView.getByRole("region", { name: "Occupation" }).waitFor();
    await oneStep(app, () => typeField(page, "Occupation description", "Carpenter"));
    await undoAndRedo(page, "Edit fact");

    // A citation on the birth through the fact editor's sources.
    await app.call("save_source_with_template", {
      id: null,
      input: { title: "Leeds parish register", author: "St Peter's, Leeds", publisher_name: null, publisher_location: null, publish_date: null, repository_id: null, call_number: null, comments: null },
      templateId: null,
      fieldValues: {},
    });
    await personView.getByRole("row", { name: /^Birth/ }).click();
    const birthPanel = personView.getByRole("region", { name: "Birth" });
    await birthPanel.getByRole("button", { name: "Birth source citations" }).click();
    await page.getByRole("menuitem", { name: "Add New Source Citation…" }).click();
    const citing = page.getByRole("dialog", { name: "Add Source Citation for Birth of George Albert Smith" });
    await citing.getByLabel("1. Choose a source").selectOption({ label: "Leeds parish register" });
    await citing.getByLabel("2. What did you consult?").selectOption("original");
    await citing.getByLabel("3. Which specific record or page?").fill("Baptisms 1905, entry 212");
    await screenshot(page, "editing-citation-editor-classic");
    await oneStep(app, () => citing.getByRole("button", { name: "Save citation" }).click());
    await citing.waitFor({ state: "detached" });
    await birthPanel.getByText("1 source citation", { exact: true }).waitFor();
    await screenshot(page, "editing-fact-editor-classic");
    await undoAndRedo(page, "Save citation");
    await birthPanel.getByText("1 source citation", { exact: true }).waitFor();

    // The same citation linked to the occupation through "Use Existing Source Citation…".
    await personView.getByRole("row", { name: /^Occupation/ }).click();
    const occupationPanel = personView.getByRole("region", { name: "Occupation" });
    await occupationPanel.getByRole("button", { name: "Occupation source citations" }).click();
    await page.getByRole("menuitem", { name: "Use Existing Source Citation…" }).click();
    const finding = page.getByRole("dialog", { name: "Find Source Citation for Occupation of George Albert Smith" });
    await finding.getByRole("option", { name: "Baptisms 1905, entry 212" }).click();
    await screenshot(page, "editing-find-citation-classic");
    await oneStep(app, () => finding.getByRole("button", { name: "OK" }).click());
    await finding.waitFor({ state: "detached" });
    await occupationPanel.getByText("1 source citation", { exact: true }).waitFor();
    await undoAndRedo(page, "Link citation");
    await occupationPanel.getByText("1 source citation", { exact: true }).waitFor();
    const [occupation] = (await app.call("get_person", { id: georgeId })).facts.filter((fact) => fact.tag === "OCCU");
    assert.deepEqual(
      (await app.call("target_citations", { target: { kind: "fact", id: occupation.id } })).map((row) => row.page_number),
      ["Baptisms 1905, entry 212"],
    );

    // The birth's attached citations, listed in the citations panel.
    await personView.getByRole("row", { name: /^Birth/ }).click();
    await birthPanel.getByRole("button", { name: "Birth source citations" }).click();
    await page.getByRole("menuitem", { name: "Attached Source Citations…" }).click();
    const attached = page.getByRole("dialog", { name: "Attached Source Citations for Birth of George Albert Smith" });
    await attached.getByRole("listbox", { name: "Birth of George Albert Smith" }).getByRole("option").first().waitFor();
    assert.equal(await attached.getByRole("option").count(), 1);
    await screenshot(page, "editing-attached-citations-classic");
    await attached.getByRole("button", { name: "Close dialog" }).click();

    // A fact type of the user's own, shown in the quick editor and filled in there.
    await peopleViews.getByRole("tab", { name: "Tree" }).click();
    await page.getByRole("button", { name: "Customize View…" }).click();
    const customize = page.getByRole("dialog", { name: "Customize View" });
    await customize.getByRole("button", { name: "New Custom Fact..." }).click();
    const newFact = page.getByRole("dialog", { name: "New Custom Fact" });
    await newFact.getByLabel("Fact label").fill("Apprenticeship");
    await newFact.getByLabel("Sentence").fill("[person] was apprenticed< as [value]>< on [date]>< in [place]>.");
    await newFact.getByText("Preview: Mira Vale was apprenticed as a cooper on 12 Mar 1870 in Oakford.").waitFor();
    await screenshot(page, "editing-new-custom-fact-classic");
    await newFact.getByRole("button", { name: "OK" }).click();
    await customize.getByRole("option", { name: "Apprenticeship", selected: true }).waitFor();
    await customize.getByRole("button", { name: "OK" }).click();
    await oneStep(app, () => typeField(page, "Apprenticeship date", "1919"));
    await undoAndRedo(page, "Add fact");
    await oneStep(app, () => typeField(page, "Apprenticeship description", "joiner"));
    const apprenticeTag = (await app.call("list_fact_types")).find((type) => type.name === "Apprenticeship").tag;

    // The same fact type renamed in Manage Facts: one step, undone and redone.
    await runMenu(page, "Edit", "Manage Facts…");
    const manageFacts = page.getByRole("dialog", { name: "Manage Facts" });
    await manageFacts.getByRole("searchbox", { name: "Find fact" }).fill("appren");
    await manageFacts.getByRole("row", { name: /^Apprenticeship/ }).dblclick();
    const editFact = page.getByRole("dialog", { name: "Edit Fact — Apprenticeship" });
    await editFact.getByText("Used by 1 fact(s): it can switch between event and fact, but not between individual and shared.").waitFor();
    await editFact.getByLabel("Fact label").fill("Apprenticeship term");
    await screenshot(page, "editing-edit-fact-type-classic");
    await oneStep(app, () => editFact.getByRole("button", { name: "OK" }).click());
    await status(page, "Saved fact “Apprenticeship term”.");
    await manageFacts.getByRole("row", { name: /^Apprenticeship term/, selected: true }).waitFor();
    await screenshot(page, "editing-manage-facts-classic");
    await manageFacts.getByRole("button", { name: "Close", exact: true }).click();
    await undoAndRedo(page, "Edit fact Apprenticeship term");
    assert.equal((await app.call("list_fact_types")).find((type) => type.tag === apprenticeTag).name, "Apprenticeship term");

    // The export screen in the classic interface, looked at and closed.
    await runMenu(page, "File", "Export GEDCOM…");
    const exporting = page.getByRole("dialog", { name: "Export GEDCOM" });
    await exporting.getByText(/^Will export 4 people, 2 families and 1 source\./).waitFor();
    await screenshot(page, "editing-export-classic");
    await exporting.getByRole("button", { name: "Close", exact: true }).click();

    // The same editors in the modern interface.
    await runMenu(page, "View", "Modern Interface");
    await page.waitForFunction(() => document.documentElement.dataset.interface === "modern");
    await runMenu(page, "Edit", "Find Individual…");
    const find = page.getByRole("dialog", { name: "Find Individual" });
    await find.getByRole("searchbox", { name: "Search" }).fill("George");
    await find.getByRole("searchbox", { name: "Search" }).press("Enter");
    await find.getByRole("option", { name: /George Albert/ }).waitFor();
    await find.getByRole("searchbox", { name: "Search" }).press("Enter");
    await page.getByRole("article", { name: "Profile of George Albert Smith" }).getByRole("list", { name: "Life events" }).getByText("Sinking of the Titanic").waitFor();
    await screenshot(page, "editing-profile-history-modern");
    await page.getByRole("button", { name: "Show in tree" }).click();
    await page.getByRole("button", { name: "Quick edit" }).click();
    const quick = page.getByRole("complementary", { name: "Quick edit" });
    await quick.waitFor();
    await screenshot(page, "editing-quick-editor-modern");
    await quick.getByRole("button", { name: "Customize View…" }).click();
    await customize.getByRole("option", { name: "Occupation" }).first().waitFor();
    await screenshot(page, "editing-customize-view-modern");
    await customize.getByRole("button", { name: "New Custom Fact..." }).click();
    await newFact.getByLabel("Fact label").fill("Guild membership");
    await screenshot(page, "editing-new-custom-fact-modern");
    await newFact.getByRole("button", { name: "Cancel" }).click();
    await customize.getByRole("button", { name: "Cancel" }).click();
    await runMenu(page, "Edit", "Manage Facts…");
    await manageFacts.getByRole("row", { name: /^Apprenticeship term/ }).click();
    await manageFacts.getByRole("button", { name: "Edit…" }).click();
    await page.getByRole("dialog", { name: "Edit Fact — Apprenticeship term" }).waitFor();
    await screenshot(page, "editing-edit-fact-type-modern");
    await page.getByRole("dialog", { name: "Edit Fact — Apprenticeship term" }).getByRole("button", { name: "Cancel" }).click();
    await screenshot(page, "editing-manage-facts-modern");
    await manageFacts.getByRole("button", { name: "Close", exact: true }).click();
    await quick.getByRole("button", { name: "Birth source citations" }).click();
    await page.getByRole("menuitem", { name: "Add New Source Citation…" }).click();
    await citing.getByLabel("1. Choose a source").selectOption({ label: "Leeds parish register" });
    await screenshot(page, "editing-citation-editor-modern");
    await citing.getByRole("button", { name: "Cancel" }).click();
    await quick.getByRole("button", { name: "Birth source citations" }).click();
    await page.getByRole("menuitem", { name: "Attached Source Citations…" }).click();
    await attached.getByRole("option").first().waitFor();
    await screenshot(page, "editing-attached-citations-modern");
    await attached.getByRole("button", { name: "Close dialog" }).click();
    await quick.getByRole("button", { name: "Birth source citations" }).click();
    await page.getByRole("menuitem", { name: "Use Existing Source Citation…" }).click();
    const findingBirth = page.getByRole("dialog", { name: "Find Source Citation for Birth of George Albert Smith" });
    await findingBirth.getByRole("option", { name: "Baptisms 1905, entry 212 — already attached" }).waitFor();
    await screenshot(page, "editing-find-citation-modern");
    await findingBirth.getByRole("button", { name: "Cancel" }).click();
    await addFromMenu(page, "Add Spouse…");
    await page.getByRole("dialog", { name: "Add Spouse to George Albert Smith" }).getByLabel("Spouse's name").fill("Ellen Ward");
    await screenshot(page, "editing-add-spouse-modern");
    await page.getByRole("dialog", { name: "Add Spouse to George Albert Smith" }).getByRole("button", { name: "Cancel" }).click();
    await addFromMenu(page, "Add Unrelated Person…");
    await screenshot(page, "editing-new-person-modern");
    await page.getByRole("dialog", { name: "Add Person" }).getByRole("button", { name: "Cancel" }).click();
    await typeField(page, "Death date", "2150");
    await check.waitFor();
    await screenshot(page, "editing-check-date-modern");
    await check.getByRole("button", { name: "Cancel" }).click();

    // The export itself, from the export screen: GEDCOM 5.5.1 of the entire file.
    const file = join(app.scratch, "smith.ged");
    await runMenu(page, "File", "Export GEDCOM…");
    await exporting.getByRole("textbox", { name: /^New output file/ }).fill(file);
    await exporting.getByLabel("GEDCOM version").selectOption("5.5.1");
    await exporting.getByText(/^Will export 4 people/).waitFor();
    await screenshot(page, "editing-export-modern");
    await exporting.getByRole("button", { name: "Export GEDCOM" }).click();
    await exporting.getByText(`Exported 4 people and 2 families to ${file}.`).waitFor();
    await exporting.getByRole("button", { name: "Close", exact: true }).click();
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
      "1 TITL Leeds parish register",
      "3 PAGE Baptisms 1905, entry 212",
    ])
      assert.ok(gedcom.includes(line), `${line}\n${gedcom}`);
    assert.match(gedcom, /^2 PLAC London, England$/m);
    assert.match(gedcom, /^2 PLAC Leeds, England$/m);
    // The file carries the note's text without the markup's markers.
    assert.match(gedcom, /^1 NOTE Baptised at St Mary\.$/m);
    assert.match(gedcom, /^1 NOTE Found in the 1881 census\.$/m);
    // The custom fact with what was typed into its row.
    assert.match(gedcom, new RegExp(`^1 (${apprenticeTag}|EVEN|FACT) joiner\n(2 TYPE Apprenticeship term\n)?2 DATE 1919$`, "m"));
    assert.equal((gedcom.match(/^0 @[^@]+@ FAM/gm) ?? []).length, 2);
    assert.match(gedcom, /^1 OCCU Carpenter$/m);
    assert.doesNotMatch(gedcom, /2150/);
  } finally {
    await app.stop();
  }
});
