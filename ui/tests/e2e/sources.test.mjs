// The Sources workspace in a real browser against the real program, on the
// royal92 sample tree: finding and listing sources, a citation's reference
// note, note and links, a note added and taken back with Undo, and the
// classic three-column page.
import assert from "node:assert/strict";
import { test } from "node:test";
import { fixturePath, openQuorvel, runMenu, screenshot, treeShown, undoFromMenu } from "./harness.mjs";

test("the Sources workspace on royal92, modern and classic", { timeout: 120_000 }, async () => {
  const q = await openQuorvel({ gedcom: fixturePath("gedcom/other/royal92.ged") });
  const { page } = q;
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(error.stack ?? error.message));
  try {
    await treeShown(page, "Smoke Test Tree");
    await page.waitForFunction(() => document.body.dataset.ready === "true");

    // A source held by an archive with a citation on Beatrice's birth and
    // death, and a source held nowhere with a citation on her person.
    const beatrice = 11;
    const person = await q.call("get_person", { id: beatrice });
    const birth = person.facts.find((fact) => fact.tag === "BIRT");
    const death = person.facts.find((fact) => fact.tag === "DEAT");
    const archive = await q.call("save_repository", { id: null, input: { id: 0, name: "Royal Archives", contact: null, address: "Windsor Castle", phone: null, email: null } });
    const circular = await q.call("save_source_with_template", {
      id: null,
      input: { title: "Court Circular", author: "The Times", publisher_name: null, publisher_location: "London", publish_date: "1857", repository_id: archive, call_number: null, comments: null },
      templateId: null,
      fieldValues: {},
    });
    const citation = await q.call("save_citation", {
      id: null,
      input: { master_source_id: circular, page_number: "15 April 1857, p. 9", comment: null, include_comment: false, target: { kind: "fact", id: birth.id }, certainty: null },
    });
    await q.call("link_citation", { id: citation, target: { kind: "fact", id: death.id }, certainty: 2 });
    const genealogy = await q.call("save_source_with_template", {
      id: null,
      input: { title: "Royal genealogy", author: "Denis R. Reid", publisher_name: null, publisher_location: null, publish_date: "1992", repository_id: null, call_number: null, comments: null },
      templateId: null,
      fieldValues: {},
    });
    await q.call("save_citation", {
      id: null,
      input: { master_source_id: genealogy, page_number: "folio 3", comment: null, include_comment: false, target: { kind: "person", id: beatrice }, certainty: null },
    });

    await runMenu(page, "View", "Sources");
    const sources = page.locator(".ws-sources");
    const groups = sources.getByRole("listbox", { name: "Source groups" });
    await groups.getByRole("option").first().waitFor();

    // The find box keeps the matching sources; listing by repository puts them under it.
    await sources.getByRole("searchbox", { name: "Find a source" }).fill("times");
    await groups.getByRole("option", { name: /Court Circular/ }).waitFor();
    assert.equal(await groups.getByRole("option").count(), 2, "the Times's source and the Unlinked entry");
    await sources.getByRole("searchbox", { name: "Find a source" }).fill("");
    await sources.getByRole("radio", { name: "Repository" }).click();
    await groups.getByRole("option", { name: /Court Circular/ }).click();
    assert.deepEqual(await groups.locator(".sources-index__group").allTextContents(), ["Royal Archives", "No repository", "Unlinked"]);
    await sources.getByRole("heading", { level: 1, name: "Court Circular" }).waitFor();
    await sources.getByText("Held by Royal Archives, Windsor Castle.").waitFor();

    // The chosen citation: its note as printed, what it supports, and a note of its own.
    await sources.getByRole("listbox", { name: "Citations" }).getByRole("option", { name: /15 April 1857/ }).click();
    await sources.getByRole("heading", { level: 2, name: "15 April 1857, p. 9" }).waitFor();
    await sources.locator(".citation-preview").getByText("The Times, Court Circular, (London, 1857), Royal Archives, 15 April 1857, p. 9.").waitFor();
    await sources.getByRole("button", { name: "Beatrice Mary Victoria" }).first().waitFor();
    const note = sources.getByRole("textbox", { name: "Source citation note" });
    await note.fill("Seen in the bound volume at Windsor.");
    await sources.getByRole("heading", { level: 2, name: "15 April 1857, p. 9" }).click();
    await waitForNote(q, citation, "Seen in the bound volume at Windsor.");
    await screenshot(page, "sources-citation-modern");
    assert.equal(await undoFromMenu(page), "Undid: Edit note");
    await waitForNote(q, citation, null);
    // The editor follows the undone note.
    await page.waitForFunction(() => document.querySelector("textarea[aria-label='Source citation note']")?.value === "");

    // Beneath the note: the citation's media, its source's, and its fields.
    await sources.getByRole("textbox", { name: "Media file for this source citation" }).scrollIntoViewIfNeeded();
    await sources.getByRole("button", { name: "Citation fields" }).waitFor();
    await screenshot(page, "sources-media-modern");

    // The classic page: three columns, the citation's links in a grid, the tabs with their counts.
    await runMenu(page, "View", "Classic Interface");
    await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
    await sources.getByRole("tab", { name: "Manage Sources" }).waitFor();
    await sources.getByRole("heading", { name: /^Source Groups: \d+$/ }).waitFor();
    assert.equal(await sources.getByRole("separator").count(), 2);
    await sources.getByRole("textbox", { name: "Citation Detail:" }).and(page.locator(":not([disabled])")).waitFor();
    assert.equal(await sources.getByRole("textbox", { name: "Citation Detail:" }).inputValue(), "15 April 1857, p. 9");
    const links = sources.getByRole("region", { name: "Citation detail" });
    const linkRows = links.getByRole("listbox", { name: "Source citation links" });
    await linkRows.getByRole("option", { name: /Birth/ }).click();
    await links.getByRole("button", { name: "Go To" }).and(page.locator(":not([disabled])")).waitFor();
    await links.getByRole("tab", { name: "Web Links" }).click();
    await links.getByRole("textbox", { name: "New web link name" }).fill("The Gazette");
    await links.getByRole("textbox", { name: "New web link address" }).fill("https://www.thegazette.co.uk/");
    await links.getByRole("button", { name: "New", exact: true }).click();
    await links.getByRole("tab", { name: "Web Links (1)" }).waitFor();
    await links.getByRole("tab", { name: "Links", exact: true }).click();
    await linkRows.getByRole("option", { name: /Birth/ }).waitFor();
    await screenshot(page, "sources-classic");
    assert.deepEqual(pageErrors, []);
  } finally {
    assert.equal(await q.stop(), 0);
  }
});

/** Waits until the citation's note is the given text (null: no note). */
async function waitForNote(q, citation, text) {
  for (let tries = 0; tries < 100; tries += 1) {
    const stored = await q.call("get_record_note", { kind: "citation", id: citation });
    if ((stored?.text ?? null) === text) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.fail(`the citation's note never became ${JSON.stringify(text)}`);
}
