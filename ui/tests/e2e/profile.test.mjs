// The person profile, the person filters, Find Individual and the record
// managers in a real browser against the real program, on the royal92
// sample tree: what a user sees and that each change is one step Ctrl+Z
// takes back.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { fixturePath, openQuorvel, runMenu, scratchFolder, screenshot, treeShown, undoFromMenu } from "./harness.mjs";

// A real picture of one pixel, to link as a media file.
const ONE_PIXEL_PNG = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

/** Finds the one person a text names with Find Individual and opens them. */
async function openByFinding(page, text) {
  await runMenu(page, "Edit", "Find Individual…");
  const find = page.getByRole("dialog", { name: "Find Individual" });
  await find.getByRole("searchbox").fill(text);
  await find.getByRole("searchbox").press("Enter");
  await find.getByText("Records Found: 1").waitFor();
  await find.getByRole("searchbox").press("Enter");
}

test("profile, filters, Find Individual and the record managers on royal92", { timeout: 200_000 }, async () => {
  // openQuorvel builds the tree from a copy of the read-only sample.
  const q = await openQuorvel({ gedcom: fixturePath("gedcom/other/royal92.ged") });
  const { page } = q;
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(error.stack ?? error.message));
  try {
    await treeShown(page, "Smoke Test Tree");
    await page.waitForFunction(() => document.body.dataset.ready === "true");

    // Two sources, a citation on Beatrice's birth and another on her person,
    // the same citation cited on her death too: the footnotes number them once.
    const beatrice = 11;
    const person = await q.call("get_person", { id: beatrice });
    const birth = person.facts.find((fact) => fact.tag === "BIRT");
    const death = person.facts.find((fact) => fact.tag === "DEAT");
    const registerId = await q.call("save_source_with_template", {
      id: null,
      input: { title: "Court Circular", author: "The Times", publisher_name: null, publisher_location: "London", publish_date: "1857", repository_id: null, call_number: null, comments: null },
      templateId: null,
      fieldValues: {},
    });
    const citationId = await q.call("save_citation", {
      id: null,
      input: { master_source_id: registerId, page_number: "15 April 1857, p. 9", comment: null, include_comment: false, target: { kind: "fact", id: birth.id }, certainty: null },
    });
    await q.call("link_citation", { id: citationId, target: { kind: "fact", id: death.id }, certainty: 2 });
    await q.call("save_citation", {
      id: null,
      input: { master_source_id: registerId, page_number: "Royal genealogy, folio 3", comment: null, include_comment: false, target: { kind: "person", id: beatrice }, certainty: null },
    });

    // Find Individual locates her and opens her profile.
    await runMenu(page, "Edit", "Find Individual…");
    const find = page.getByRole("dialog", { name: "Find Individual" });
    await find.getByRole("searchbox", { name: "Search" }).fill("beatrice  mary");
    await find.getByRole("searchbox", { name: "Search" }).press("Enter");
    await find.getByText("Records Found: 1").waitFor();
    await find.getByRole("option", { name: /Beatrice Mary Victoria/ }).waitFor();
    await screenshot(page, "profile-find-individual-modern");
    await find.getByRole("searchbox", { name: "Search" }).press("Enter");
    const profile = page.getByRole("article", { name: "Profile of Beatrice Mary Victoria" });
    await profile.waitFor();
    const life = profile.getByRole("list", { name: "Life events" });
    await life.getByText("Marriage to").waitFor();
    const rows = await life.locator("li").allInnerTexts();
    const index = (pattern) => rows.findIndex((row) => pattern.test(row));
    assert.ok(index(/^1857\s+Birth/) >= 0, rows.join("\n"));
    assert.ok(index(/Marriage to Henry Maurice/) > index(/^1857/), "the marriage follows the birth");
    assert.ok(index(/Birth of son Alexander/) > index(/Marriage to/), "children follow the marriage");
    assert.ok(index(/^1944\s+Death/) > index(/Birth of son Maurice/), "death comes after the children");
    // The footnote shows the citation's page first and its formatted text
    // once that arrives; the footnotes are counted only then, as they come
    // after the events they number.
    const sources = profile.getByRole("region", { name: "Sources" });
    const footnote = sources.locator("#m-fn-2");
    await footnote.filter({ hasText: "The Times" }).waitFor();
    assert.equal(await footnote.innerText(), "The Times, Court Circular, (London, 1857), 15 April 1857, p. 9. View source");
    // The birth and death share citation 2; the person's own citation is 1.
    assert.equal(await sources.locator("li").count(), 2);
    await profile.getByRole("heading", { level: 1 }).getByRole("button", { name: "Source 1" }).waitFor();
    assert.equal(await life.locator("li", { hasText: "Birth" }).first().getByRole("button", { name: "Source 2" }).count(), 1);
    assert.equal(await life.locator("li", { hasText: /^1944/ }).getByRole("button", { name: "Source 2" }).count(), 1);
    await screenshot(page, "profile-modern");

    // Web search: she died in 1944, so no question; the address goes to the back end.
    const searched = page.waitForRequest((request) => request.url().endsWith("/ipc/open_web_search"));
    await profile.getByRole("button", { name: "FamilySearch" }).click();
    assert.match((await searched).postDataJSON().url, /familysearch/i);

    // A smart filter built with three criteria, saved with a colour.
    await page.getByRole("button", { name: "Show in tree" }).click();
    await page.getByRole("button", { name: "Filter…" }).click();
    const filter = page.getByRole("dialog", { name: "Filter Individuals" });
    await filter.getByText(/Individuals included in list: 3,\d\d\d/).waitFor();
    const criteria = async (choose, include = true) => {
      await filter.getByRole("button", { name: include ? "Filter In... ▶" : "◀ Filter Out..." }).click();
      const dialog = page.getByRole("dialog", { name: include ? "Filter In" : "Filter Out", exact: true });
      await choose(dialog);
      await dialog.getByRole("button", { name: "OK" }).click();
      await dialog.waitFor({ state: "detached" });
    };
    await criteria(async (dialog) => {
      await dialog.getByLabel("Search Where:").selectOption("fact:BIRT");
      await dialog.getByLabel("Conditions:").selectOption("after");
      await dialog.getByLabel("Value:").fill("1900");
    });
    await criteria(async (dialog) => {
      await dialog.getByLabel("Search Where:").selectOption("sex");
      await dialog.getByLabel("Value:").selectOption("Male");
    }, false);
    await criteria(async (dialog) => {
      await dialog.getByLabel("Search Where:").selectOption("name");
      await dialog.getByLabel("Conditions:").selectOption("notContains");
      await dialog.getByLabel("Value:").fill("Anne");
    }, false);
    const conditions = filter.getByRole("list", { name: "Filter conditions" });
    await conditions.locator("li").nth(2).getByText(/Anne/).waitFor();
    // The count reads 0 until the three criteria's answer is in.
    const inFilter = await filter.getByText(/Individuals included in filter: [1-9]\d*/).innerText();
    const count = Number(/(\d+)$/.exec(inFilter)[1]);
    assert.ok(count > 0 && count < 50, inFilter);
    await screenshot(page, "profile-filter-individuals-modern");
    await filter.getByRole("button", { name: "Apply" }).click();
    // The applied filter limits the People index to its persons.
    const peopleList = page.getByRole("listbox", { name: "People" });
    await page.getByRole("heading", { name: `${count} ${count === 1 ? "person" : "people"}` }).waitFor();
    await page.waitForFunction((n) => document.querySelectorAll("[role=listbox][aria-label=People] [role=option]").length === n, count);
    assert.equal(await peopleList.getByRole("option", { name: /Henry_VIII/ }).count(), 0, "a man born long before 1900 is left out");
    await screenshot(page, "profile-filtered-index-modern");
    await page.getByRole("button", { name: "Save As Smart Filter..." }).click();
    const save = page.getByRole("dialog", { name: "Save Filter" });
    await save.getByText(`Individuals included in filter: ${count}`).waitFor();
    await save.getByLabel("Name:").fill("Daughters of the century");
    await save.getByLabel("Color:").selectOption("red");
    await save.getByRole("button", { name: "Save" }).click();
    await page.getByRole("button", { name: "Daughters of the century" }).waitFor();
    const [saved] = await q.call("smart_filters");
    assert.equal(saved.name, "Daughters of the century");
    assert.equal(saved.conditions.length, 3);
    // The filter colours its persons and selects them for export.
    const colours = await q.call("smart_filter_colors");
    assert.equal(colours.length, count);
    assert.ok(colours.every((row) => row.colors.includes("red")));
    const { ids } = await q.call("evaluate_person_filter", { conditions: saved.conditions });
    const preview = await q.call("preview_export", { options: { scope: { people: ids } } });
    assert.equal(preview.individuals, count);
    assert.match(await undoFromMenu(page), /Create Filter of Name Daughters of the century/);

    // Sources: a second source made in the editor with a template, then
    // the first replaced by it and the replacement undone.
    await runMenu(page, "Edit", "Manage Sources…");
    const manager = page.getByRole("dialog", { name: "Sources", exact: true });
    await manager.getByText("Total Sources: 1").waitFor();
    await manager.getByRole("button", { name: "New source" }).click();
    const editor = page.getByRole("dialog", { name: "Add Source" });
    await editor.getByRole("searchbox", { name: "Find a template" }).fill("grave");
    await editor.getByLabel("Source template").selectOption("grave-marker");
    await editor.getByLabel("Person *").fill("Princess Beatrice");
    await editor.getByLabel("Cemetery Location *").fill("Whippingham, Isle of Wight");
    await editor.getByLabel("Title").fill("St Mildred's churchyard");
    await screenshot(page, "profile-source-editor-modern");
    await editor.getByRole("button", { name: "OK" }).click();
    await manager.getByText("Total Sources: 2").waitFor();
    const newSource = (await q.call("list_master_sources")).find((source) => source.title === "St Mildred's churchyard");
    const templateState = await q.call("get_source_template", { sourceId: newSource.id });
    assert.equal(templateState.template_id, "grave-marker");
    assert.equal(templateState.field_values.person, "Princess Beatrice");
    await manager.getByRole("option", { name: "Court Circular" }).click();
    await manager.getByRole("button", { name: "Replace…" }).click();
    const replace = page.getByRole("dialog", { name: "Replace Source" });
    await replace.getByText("Replace Court Circular with:").waitFor();
    await replace.getByRole("button", { name: "Replace" }).click();
    await manager.getByText("Total Sources: 1").waitFor();
    assert.equal((await q.call("source_citations", { sourceId: newSource.id })).length, 2);
    await screenshot(page, "profile-sources-manager-modern");
    await manager.getByRole("button", { name: "Close" }).last().click();
    assert.equal(await undoFromMenu(page), "Undid: Replace source");
    assert.equal((await q.call("list_master_sources")).length, 2);
    assert.equal((await q.call("source_citations", { sourceId: registerId })).length, 2);

    // A citation on her death, made in the citation editor from the profile,
    // citing the source with the gravestone template.
    await openByFinding(page, "Beatrice Mary");
    // The menu lists her facts in the order of her life, and the marriage
    // arrives after the rest: open it once it has, or a click meant for the
    // death can land on the row that moved under it.
    await life.getByText("Marriage to").waitFor();
    await profile.getByRole("button", { name: "Add citation" }).click();
    await profile.getByRole("menuitem", { name: "Death · 26 Oct 1944" }).click();
    // Choosing opens her death in edit mode, its citation button focused.
    const deathButton = profile.getByRole("button", { name: "Death source citations" });
    await page.waitForFunction(() => document.activeElement?.getAttribute("aria-label")?.startsWith("Death source citations"));
    await deathButton.click();
    await profile.getByRole("menuitem", { name: "Add New Source Citation…" }).click();
    const citationEditor = page.getByRole("dialog", { name: "Add Source Citation for Death of Beatrice Mary Victoria" });
    await citationEditor.getByLabel("1. Choose a source").selectOption({ label: "St Mildred's churchyard" });
    await citationEditor.getByText("Uses the Gravestone / Cemetery Record template.", { exact: false }).waitFor();
    await citationEditor.getByLabel("2. What did you consult?").selectOption("image");
    await citationEditor.getByLabel("3. Which specific record or page?").fill("Plot 12, north side");
    await citationEditor.getByText("Found online? Add the website and access date").click();
    await citationEditor.getByLabel("Website name").fill("Find a Grave");
    await citationEditor.getByLabel("Record URL").fill("https://example.org/memorial/12");
    await citationEditor.getByLabel("Date accessed").fill("2024-03-05");
    const note = citationEditor.locator(".citation-preview__note");
    await note.getByText(/digital image, Find a Grave, \(https:\/\/example\.org\/memorial\/12 : accessed 5 March 2024\)/).waitFor();
    await screenshot(page, "profile-citation-editor-modern");
    await citationEditor.getByRole("button", { name: "Save citation" }).click();
    await citationEditor.waitFor({ state: "detached" });
    const deathCitations = await q.call("target_citations", { target: { kind: "fact", id: death.id } });
    const made = deathCitations.find((entry) => entry.page_number === "Plot 12, north side");
    assert.ok(made, JSON.stringify(deathCitations));
    assert.equal(made.template_id, "grave-marker");
    assert.equal(made.guidance.consulted, "image");
    await profile.getByRole("region", { name: "Sources" }).locator("li").nth(2).waitFor();
    await profile.getByRole("button", { name: "Done", exact: true }).click();
    await profile.getByRole("region", { name: "Sources" }).scrollIntoViewIfNeeded();
    await screenshot(page, "profile-footnotes-modern");

    // Edit Person: the name changed in the dialog is one step Ctrl+Z takes back.
    await runMenu(page, "Edit", "Edit Person…");
    const editPerson = page.getByRole("dialog", { name: "Edit Person" });
    await editPerson.getByRole("heading", { name: "Beatrice Mary Victoria - Events / Attributes" }).waitFor();
    // The facts themselves: the Name and Sex rows are no facts.
    await editPerson.getByRole("tab", { name: `Facts ${person.facts.length}` }).waitFor();
    await editPerson.getByRole("combobox", { name: "Name" }).fill("Beatrice Mary Victoria Feodore");
    await editPerson.getByRole("combobox", { name: "Name" }).press("Enter");
    await editPerson.getByRole("heading", { name: "Beatrice Mary Victoria Feodore - Events / Attributes" }).waitFor();
    await screenshot(page, "profile-edit-person-modern");
    await editPerson.getByRole("button", { name: "OK" }).click();
    await editPerson.waitFor({ state: "detached" });
    assert.equal(await undoFromMenu(page), "Undid: Edit person");
    const undone = await q.call("get_person", { id: beatrice });
    assert.deepEqual(
      undone.names.map((name) => [name.given, name.surname]),
      person.names.map((name) => [name.given, name.surname]),
    );
    await runMenu(page, "Edit", "Edit Person…");
    await editPerson.getByRole("heading", { name: "Beatrice Mary Victoria - Events / Attributes" }).waitFor();

    // The death's gravestone citation copied and pasted onto her name.
    const nameCitations = async () => (await q.call("target_citations", { target: { kind: "person", id: beatrice } })).length;
    const onName = await nameCitations();
    await editPerson.getByRole("cell", { name: "Death", exact: true }).click();
    const deathPanel = editPerson.getByRole("region", { name: "Source citations of Death of Beatrice Mary Victoria" });
    await deathPanel.getByRole("option", { name: /gravestone inscription/ }).click();
    await deathPanel.getByRole("button", { name: "Copy citation" }).click();
    await editPerson.getByRole("cell", { name: "Name", exact: true }).click();
    const namePanel = editPerson.getByRole("region", { name: "Source citations of Name of Beatrice Mary Victoria" });
    await namePanel.getByRole("button", { name: "Paste citation" }).click();
    await namePanel.getByRole("option", { name: /gravestone inscription/ }).waitFor();
    assert.equal(await nameCitations(), onName + 1);

    // A new citation for the birth whose source is made with the quick form.
    await editPerson.getByRole("cell", { name: "Birth", exact: true }).click();
    const birthPanel = editPerson.getByRole("region", { name: "Source citations of Birth of Beatrice Mary Victoria" });
    await birthPanel.getByRole("button", { name: "New" }).click();
    await birthPanel.getByRole("menuitem", { name: "Add New Source Citation…" }).click();
    const birthCitation = page.getByRole("dialog", { name: "Add Source Citation for Birth of Beatrice Mary Victoria" });
    await birthCitation.getByRole("button", { name: "Add source…" }).click();
    const quick = page.getByRole("dialog", { name: "Add a reusable source" });
    await quick.getByLabel("Source title *").fill("  Buckingham Palace birth register ");
    await quick.getByLabel("Author or creating agency").fill("Royal Household");
    await quick.getByLabel("Publication place").fill("London");
    await screenshot(page, "profile-quick-source-modern");
    await quick.getByRole("button", { name: "Use this source" }).click();
    await quick.waitFor({ state: "detached" });
    const quickSource = (await q.call("list_master_sources")).find((entry) => entry.title === "Buckingham Palace birth register");
    assert.ok(quickSource);
    assert.equal(quickSource.author, "Royal Household");
    assert.equal(quickSource.publisher_location, "London");
    await birthCitation.getByText("Royal Household", { exact: true }).waitFor();
    assert.equal(await birthCitation.getByLabel("1. Choose a source").inputValue(), String(quickSource.id));
    await birthCitation.getByLabel("2. What did you consult?").selectOption("original");
    await birthCitation.getByLabel("3. Which specific record or page?").fill("entry 14 April 1857");
    await birthCitation.getByRole("button", { name: "Save citation" }).click();
    await birthPanel.getByRole("option", { name: /entry 14 April 1857/ }).waitFor();
    await editPerson.getByRole("button", { name: "OK" }).click();
    await editPerson.waitFor({ state: "detached" });

    // Edit mode: the facts as rows, the birth's place changed in its editor as one step.
    await profile.getByRole("region", { name: "Media" }).getByText("No media yet.").waitFor();
    await profile.getByRole("button", { name: "Edit", exact: true }).click();
    await profile.locator(".m-profile__status", { hasText: "Editing" }).waitFor();
    const factRows = profile.getByRole("list", { name: "Facts", exact: true });
    await factRows.getByRole("button", { name: /^Birth/ }).click();
    const birthPlace = profile.getByLabel("Birth place");
    await birthPlace.fill("Buckingham Palace, London");
    await birthPlace.press("Enter");
    await factRows.getByRole("button", { name: /Buckingham Palace, London/ }).waitFor();
    await screenshot(page, "profile-edit-modern");
    assert.equal(await undoFromMenu(page), "Undid: Edit fact");

    // Automatic reference numbers on: her Person ID and her marriage's
    // Relationship ID show as rows with their numbers; Edit Reference Number
    // makes the person's a manual fact that hides the automatic one, undone.
    await q.call("set_reference_options", {
      options: { individual: { enabled: true, format: "prefix", affix: "P" }, relationship: { enabled: true, format: "suffix", affix: "R" } },
    });
    const personNumber = (await q.call("get_person", { id: beatrice })).auto_reference;
    const coupleNumber = (await q.call("get_relationship", { id: person.spouses[0].relationship_id })).auto_reference;
    assert.match(personNumber, /^P\d+$/);
    assert.match(coupleNumber, /^\d+R$/);
    const personal = profile.getByRole("list", { name: "Personal information" });
    const automaticRow = (label, number) => new RegExp(`^${label}\\s*${number}\\s*automatic$`);
    const personIdRow = personal.getByRole("button", { name: automaticRow("Person ID", personNumber) });
    await personIdRow.waitFor();
    await profile.getByRole("list", { name: /^Shared with / }).getByRole("button", { name: automaticRow("Relationship ID", coupleNumber) }).waitFor();
    await personIdRow.click();
    const referencePanel = profile.getByRole("region", { name: "Person ID" });
    await referencePanel.getByRole("textbox", { name: "Number" }).click();
    await screenshot(page, "profile-reference-numbers-modern");
    page.once("dialog", (question) => void question.accept());
    await referencePanel.getByRole("button", { name: "Edit Reference Number" }).click();
    await factRows.getByRole("button", { name: new RegExp(`^Person ID\\s*${personNumber}`) }).waitFor();
    await personIdRow.waitFor({ state: "detached" });
    const manual = (await q.call("get_person", { id: beatrice })).facts.filter((fact) => fact.tag === "REFN");
    assert.deepEqual(manual.map((fact) => fact.description), [personNumber]);
    assert.equal(await undoFromMenu(page), "Undid: Add fact");
    await personIdRow.waitFor();
    assert.equal(await factRows.getByRole("button", { name: /^Person ID/ }).count(), 0);
    // Escape from outside a field leaves edit mode; focus returns to the toggle.
    await profile.getByRole("heading", { name: "Life", exact: true }).click();
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => document.activeElement?.textContent === "Edit");
    assert.equal(await profile.getByRole("list", { name: "Facts", exact: true }).count(), 0);

    // Add relative opens the dialog for her; the colour-coding control sits beside it.
    await profile.getByRole("button", { name: "Add relative" }).click();
    assert.equal(await page.getByRole("menuitem", { name: "Add parents…" }).isDisabled(), true);
    await page.getByRole("menuitem", { name: "Add child…" }).click();
    const addChild = page.getByRole("dialog", { name: /^Add Child to Beatrice/ });
    await addChild.getByRole("button", { name: "Cancel" }).click();
    await addChild.waitFor({ state: "detached" });

    // Henry VIII's spouses: one shown, another chosen; the order dialog opens from the family.
    const henry = (await q.call("list_persons", { query: "Henry_VIII", limit: 20 })).find((entry) => entry.display_name === "Henry_VIII Tudor");
    await runMenu(page, "Edit", "Find Individual…");
    await page.getByRole("dialog", { name: "Find Individual" }).getByRole("searchbox").fill("Henry_VIII Tudor");
    await page.getByRole("dialog", { name: "Find Individual" }).getByRole("searchbox").press("Enter");
    await page.getByRole("dialog", { name: "Find Individual" }).getByRole("option", { name: /Henry_VIII/ }).first().dblclick();
    const henryProfile = page.getByRole("article", { name: /^Profile of Henry_VIII/ });
    await henryProfile.waitFor();
    const family = henryProfile.getByRole("region", { name: "Family" });
    await family.getByText("Selected spouse").waitFor();
    const spouses = (await q.call("get_person", { id: henry.id })).spouses;
    const second = spouses[1].person.display_name;
    await family.getByRole("button", { name: `Select ${second} as the shown spouse` }).click();
    await henryProfile.getByRole("button", { name: "More" }).click();
    await page.getByRole("menuitem", { name: `Edit relationship with ${second}…` }).waitFor();
    await page.keyboard.press("Escape");
    await family.getByRole("button", { name: "Change order" }).click();
    await page.getByRole("dialog", { name: /spouse order/i }).waitFor();
    await screenshot(page, "profile-spouses-modern");
    await page.keyboard.press("Escape");

    // View source opens the Sources workspace on the footnote's own citation and its source,
    // though the birth it was first cited on lists the Court Circular's citation first.
    await openByFinding(page, "Beatrice Mary");
    const entryNote = profile.getByRole("region", { name: "Sources" }).locator("li", { hasText: "entry 14 April 1857" });
    await entryNote.getByRole("button", { name: /^View source \d+ in Library, Sources$/ }).click();
    const sourcesPage = page.locator(".ws-sources");
    await sourcesPage.getByRole("heading", { name: "Buckingham Palace birth register", level: 1 }).waitFor();
    await sourcesPage.getByRole("heading", { name: "entry 14 April 1857", level: 2 }).waitFor();
    await sourcesPage.getByRole("button", { name: "Beatrice Mary Victoria" }).first().waitFor();
    await screenshot(page, "profile-sources-workspace-modern");
    // The page's More menu offers the shell's managers; a supported fact's rating menu checks its current level.
    await sourcesPage.getByRole("button", { name: "More source actions" }).click();
    await sourcesPage.getByRole("menuitem", { name: "Manage Repositories…" }).waitFor();
    await screenshot(page, "profile-sources-more-modern");
    await page.keyboard.press("Escape");
    await sourcesPage.getByTitle("Rate this citation for the fact").first().click();
    assert.equal(await sourcesPage.locator("[role=menuitemcheckbox][aria-checked=true]").count(), 1);
    // The menu opens outside the scrolling rows, so its last level is there to be clicked.
    await sourcesPage.getByRole("menuitemcheckbox", { name: /Direct and primary evidence/ }).click({ trial: true });
    await screenshot(page, "profile-sources-rating-modern");
    await page.keyboard.press("Escape");

    // Manage Relationships in the classic interface: two couples divorced, then undone.
    await runMenu(page, "View", "Classic Interface");
    await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
    const divorced = async () => (await q.call("manage_relationships_list", { group: "couple", relType: "spouse", status: "divorced" })).length;
    const divorcedBefore = await divorced();
    await runMenu(page, "Edit", "Manage Relationships…");
    const relationships = page.getByRole("dialog", { name: "Manage Relationships" });
    // The dialog reads every couple of the tree first: on a loaded machine
    // that outlasts the default wait.
    await relationships.getByText(/Relationship Instances \d+:/).waitFor({ timeout: 90_000 });
    const boxes = relationships.getByRole("checkbox");
    await boxes.nth(0).check();
    await boxes.nth(1).check();
    await relationships.getByLabel("New status").selectOption("divorced");
    await relationships.getByRole("button", { name: "Apply" }).click();
    await relationships.getByText("Changed 2 relationships. Undo with Ctrl+Z.").waitFor();
    await screenshot(page, "profile-manage-relationships-classic");
    assert.equal(await divorced(), divorcedBefore + 2);
    await relationships.getByRole("button", { name: "Close" }).last().click();
    assert.equal(await undoFromMenu(page), "Undid: Change relationships");
    assert.equal(await divorced(), divorcedBefore);

    // The timeline card of the classic person view: her events in order with her age, narrowed by type.
    await page.keyboard.press("Control+2");
    const peopleViews = page.getByRole("tablist", { name: "People views" });
    await peopleViews.getByRole("tab", { name: "Person" }).click();
    const personView = page.locator(".classic-person-view");
    await personView.getByRole("tab", { name: "Timeline" }).click();
    const timeline = personView.getByRole("region", { name: "Timeline" });
    await timeline.getByRole("heading", { name: "Timeline — Beatrice Mary Victoria" }).waitFor();
    const timelineRows = timeline.locator("tbody tr");
    await timelineRows.first().waitFor();
    assert.match(await timelineRows.first().innerText(), /^1857\s+0\s+Birth\s+14 Apr 1857 — Buckingham/);
    assert.match(await timeline.getByText(/ events · 1857–1944$/).innerText(), /^\d+ events · 1857–1944$/);
    assert.match(await timelineRows.filter({ hasText: "Death" }).innerText(), /^1944\s+87\s+Death/);
    await screenshot(page, "profile-timeline-classic");
    await timeline.getByRole("searchbox", { name: "Filter by event type…" }).fill("deat");
    await timeline.getByText("1 event · 1857–1944").waitFor();
    // The facts grid lists the automatic numbers too; numbering off takes them away.
    await personView.getByRole("tablist", { name: "Person views" }).getByRole("tab", { name: "Facts" }).click();
    const gridRow = (label) => personView.locator(".facts-grid tr", { hasText: label });
    await gridRow("Relationship ID").filter({ hasText: coupleNumber }).waitFor();
    await gridRow("Person ID").filter({ hasText: personNumber }).click();
    await personView.getByRole("region", { name: "Person ID" }).getByRole("textbox", { name: "Number" }).click();
    await personView.getByRole("region", { name: "Person ID" }).getByRole("button", { name: "Edit Reference Number" }).waitFor();
    await screenshot(page, "profile-reference-numbers-classic");
    const numberingOff = { enabled: false, format: "number", affix: "" };
    await q.call("set_reference_options", { options: { individual: numberingOff, relationship: numberingOff } });
    await gridRow("Person ID").waitFor({ state: "detached" });
    await gridRow("Relationship ID").waitFor({ state: "detached" });
    await peopleViews.getByRole("tab", { name: "Tree" }).click();

    // The classic index limited by a one-criterion filter.
    const annes = (await q.call("evaluate_person_filter", { conditions: [{ kind: "criteria", include: true, criterion: { subject: "name", field: null, condition: "contains", value: "Anne", matchAll: true, alternate: false } }] })).ids.length;
    await page.getByRole("button", { name: "Filter…" }).click();
    await filter.getByText(/Individuals included in list: 3,\d\d\d/).waitFor();
    await criteria(async (dialog) => {
      await dialog.getByLabel("Search Where:").selectOption("name");
      await dialog.getByLabel("Value:").fill("Anne");
    });
    await filter.getByText(`Individuals included in filter: ${annes}`).waitFor();
    await filter.getByRole("button", { name: "Apply" }).click();
    await page.getByRole("heading", { name: `Index: ${annes}` }).waitFor();
    await page.getByRole("listbox", { name: "People" }).getByRole("option", { name: /Anne/ }).first().waitFor();
    await screenshot(page, "profile-filtered-index-classic");

    await runMenu(page, "Edit", "Manage Sources…");
    await page.getByRole("dialog", { name: "Sources", exact: true }).getByText("Total Sources: 3").waitFor();
    await screenshot(page, "profile-sources-manager-classic");
    await page.getByRole("dialog", { name: "Sources", exact: true }).getByRole("button", { name: "Close" }).last().click();
    await runMenu(page, "Edit", "Find Individual…");
    await page.getByRole("dialog", { name: "Find Individual" }).getByLabel("Find Individual by:").selectOption("BIRT");
    await page.getByRole("dialog", { name: "Find Individual" }).getByRole("searchbox").fill("1857");
    await page.getByRole("dialog", { name: "Find Individual" }).getByRole("searchbox").press("Enter");
    await page.getByRole("dialog", { name: "Find Individual" }).getByRole("option", { name: /Beatrice Mary Victoria/ }).waitFor();
    await screenshot(page, "profile-find-individual-classic");
    await page.getByRole("dialog", { name: "Find Individual" }).getByRole("searchbox").press("Enter");
    await runMenu(page, "Edit", "Edit Person…");
    await page.getByRole("dialog", { name: "Edit Person" }).getByRole("cell", { name: "Death", exact: true }).click();
    await page.getByRole("dialog", { name: "Edit Person" }).getByRole("option", { name: /gravestone inscription/ }).click();
    await screenshot(page, "profile-edit-person-classic");
    // "↗" of the death's citations closes the dialog and shows that citation in Sources.
    await page.getByRole("dialog", { name: "Edit Person" }).getByRole("region", { name: /^Source citations of Death/ }).getByRole("button", { name: "↗" }).click();
    // The classic page selects the source among its groups and the citation in its grid.
    await page.locator(".ws-sources").getByRole("listbox", { name: "Source groups" }).getByRole("option", { name: "St Mildred's churchyard", selected: true }).waitFor();
    await page.locator(".ws-sources").getByRole("listbox", { name: "Source citations" }).getByRole("option", { name: "Plot 12, north side", selected: true }).waitFor();
    await screenshot(page, "profile-sources-workspace-classic");

    // Edit Relationship: her marriage's status changed, then undone.
    const coupleId = person.spouses[0].relationship_id;
    await runMenu(page, "Edit", "Edit Relationship…");
    const editCouple = page.getByRole("dialog", { name: "Edit Relationship" });
    await editCouple.getByText(/^(Henry Maurice of_Battenberg and Beatrice Mary Victoria|Beatrice Mary Victoria and Henry Maurice of_Battenberg)$/).waitFor();
    await editCouple.getByRole("cell", { name: "Marriage", exact: true }).waitFor();
    const statusBefore = (await q.call("get_relationship", { id: coupleId })).couple_status;
    assert.notEqual(statusBefore, "separated");
    const statusChoice = editCouple.getByLabel("Relationship status");
    await statusChoice.selectOption("separated");
    // The choice shows the stored status again once the change is saved and the couple read back.
    await statusChoice.and(page.locator(":enabled")).and(page.locator(":has(option[value=separated]:checked)")).waitFor();
    const coupleStatus = async () => (await q.call("get_relationship", { id: coupleId })).couple_status;
    assert.equal(await coupleStatus(), "separated");
    await screenshot(page, "profile-edit-relationship-classic");
    // A picture linked to the couple on the Media tab, then unlinked after the question.
    const picture = join(scratchFolder("couple"), "wedding.png");
    writeFileSync(picture, Buffer.from(ONE_PIXEL_PNG, "base64"));
    const coupleMedia = async () => (await q.call("media_for", { target: { kind: "relationship", id: coupleId } })).length;
    await editCouple.getByRole("tab", { name: /^Media/ }).click();
    await editCouple.getByRole("textbox", { name: "Media file for this relationship" }).fill(picture);
    await editCouple.getByRole("button", { name: "Link", exact: true }).click();
    const unlinkPicture = editCouple.getByRole("button", { name: /^Unlink media\/\S+\.png from this relationship$/ });
    await unlinkPicture.waitFor();
    await editCouple.getByRole("tab", { name: "Media 1" }).waitFor();
    assert.equal(await coupleMedia(), 1);
    await screenshot(page, "profile-relationship-media-classic");
    page.once("dialog", (question) => void question.accept());
    await unlinkPicture.click();
    await editCouple.getByText("Click the New button to add media for this relationship.").waitFor();
    assert.equal(await coupleMedia(), 0);
    await editCouple.getByRole("button", { name: "OK" }).click();
    assert.equal(await undoFromMenu(page), "Undid: Unlink media");
    assert.equal(await coupleMedia(), 1);
    assert.equal(await undoFromMenu(page), "Undid: Add media");
    assert.equal(await coupleMedia(), 0);
    assert.match(await undoFromMenu(page), /^Undid: /);
    assert.equal(await coupleStatus(), statusBefore);
  } catch (failure) {
    await screenshot(page, "profile-failure");
    if (pageErrors.length) failure.message += `\npage errors: ${pageErrors.join("\n")}`;
    throw failure;
  } finally {
    assert.equal(await q.stop(), 0);
  }
});
