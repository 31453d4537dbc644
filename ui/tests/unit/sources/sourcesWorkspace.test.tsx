// The Sources workspace against the fake back end: opened on a record's
// evidence it selects the record's first citation and its source, opened on
// a citation it shows that one, and a choice the user made first is kept;
// the shell keeps the record but forgets the citation once the user moves on,
// and everything once another tree is opened.
import { afterEach, describe, expect, it } from "vitest";
import { act, fireEvent, render, renderHook, screen, waitFor, within } from "@testing-library/react";
import { deferred, installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { citationCounts, SourcesWorkspace, startingSelection } from "../../../src/sources/SourcesWorkspace";
import { useSourcesTarget } from "../../../src/sources/sourcesTarget";
import { clearCopiedCitation } from "../../../src/citations/citationClipboard";
import { deleteCitationQuestion, stepThrough } from "../../../src/sources/citationFilter";
import { repositoryLine, wordingToSave } from "../../../src/sources/citationFieldEdits";
import { neighbourGroup, repositoryGroups, shownSources } from "../../../src/sources/sourceGroups";

afterEach(() => {
  uninstallFakeBackend();
  clearCopiedCitation();
});

const source = (id: number, title: string) => ({ id, title, author: null, publisher_name: null, publisher_location: null, publish_date: null, repository_id: id === 5 ? 2 : null, call_number: null, comments: null });
const citation = (id: number, sourceId: number, page: string, links = 1) => ({ id, master_source_id: sourceId, master_source_title: sourceId === 4 ? "Parish register" : "Census 1851", page_number: page, link_count: links, media_count: 0 });

// What hangs on a citation: no note, media, web links or tasks.
const ATTACHMENTS = { list_source_templates: () => [], get_record_note: () => null, media_for: () => [], list_web_links: () => [], list_tasks: () => [] };

function backend(recordCitations: () => unknown = () => [citation(52, 5, "folio 9")]) {
  return installFakeBackend({
    list_master_sources: () => [source(4, "Parish register"), source(5, "Census 1851")],
    list_repositories: () => [{ id: 2, name: "County Archive", address: "High Street", phone: null, email: null }],
    unlinked_citations: () => [],
    source_citations: (args) => (args.sourceId === 4 ? [citation(31, 4, "folio 3")] : [citation(51, 5, "folio 1"), citation(52, 5, "folio 9")]),
    citation_usage: (args) => [{ kind: "fact", id: 70, person_id: 6, person_name: `Anna Berg (${String(args.id)})`, fact_name: "Birth", fact_date: null, fact_place: "Leeds" }],
    target_citations: recordCitations,
    ...ATTACHMENTS,
  });
}

const selectedIn = (list: string) => within(screen.getByRole("listbox", { name: list })).getAllByRole("option", { selected: true }).map((option) => option.textContent);

describe("the Sources workspace", () => {
  it("opens on a record's evidence with its first citation and that citation's source selected", async () => {
    const fake = backend();
    const opened: number[] = [];
    render(<SourcesWorkspace startRecord={{ kind: "fact", id: 70 }} revision={0} onPerson={(id) => opened.push(id)} />);
    await screen.findByRole("heading", { level: 1, name: "Census 1851" });
    await waitFor(() => expect(selectedIn("Citations")).toEqual(["folio 91 fact"]));
    expect(selectedIn("Source groups")[0]).toContain("Census 1851");
    expect(screen.getByText("Held by County Archive, High Street.")).toBeTruthy();
    expect(fake.callsOf("target_citations")).toEqual([{ target: { kind: "fact", id: 70 } }]);
    fireEvent.click(await screen.findByRole("button", { name: "Anna Berg (52)" }));
    expect(opened).toEqual([6]);
  });

  it("opens on a citation it is given and asks nothing of the record", async () => {
    const fake = backend();
    render(<SourcesWorkspace initialSourceId={4} initialCitationId={31} startRecord={{ kind: "fact", id: 70 }} revision={0} onPerson={() => {}} />);
    await screen.findByRole("heading", { level: 2, name: "folio 3" });
    expect(selectedIn("Citations")).toEqual(["folio 31 fact"]);
    expect(fake.callsOf("target_citations")).toHaveLength(0);
  });

  it("keeps a source the user chose before the record's citations arrived", async () => {
    const answer = deferred<unknown>();
    backend(() => answer.promise);
    render(<SourcesWorkspace startRecord={{ kind: "person", id: 6 }} revision={0} onPerson={() => {}} />);
    const list = await screen.findByRole("listbox", { name: "Source groups" });
    fireEvent.click(await within(list).findByText("Census 1851"));
    answer.resolve([citation(31, 4, "folio 3")]);
    await screen.findByRole("heading", { level: 2, name: "folio 1" });
    await answer.promise;
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Census 1851");
    expect(screen.getByRole("heading", { level: 2, name: "folio 1" })).toBeTruthy();
  });

  it("links the chosen citation to another fact through Link to fact…, its own rows greyed, and reads its rows again", async () => {
    const fake = installFakeBackend({
      list_master_sources: () => [source(5, "Census 1851")],
      list_repositories: () => [],
      unlinked_citations: () => [],
      source_citations: () => [citation(51, 5, "folio 1")],
      citation_usage: () => [{ kind: "fact", id: 70, person_id: 6, person_name: "Anna Berg", fact_name: "Birth", fact_date: null, fact_place: null }],
      list_persons: () => [{ id: 6, display_name: "Berg, Anna", sex: "Female" }],
      get_person: () => ({
        id: 6,
        sex: "Female",
        names: [{ given: "Anna", surname: "Berg", preferred: true }],
        facts: [
          { id: 70, owner: { kind: "person", id: 6 }, tag: "BIRT", name: "Birth", date_raw: "", place: null, preferred: true },
          { id: 71, owner: { kind: "person", id: 6 }, tag: "DEAT", name: "Death", date_raw: "", place: null, preferred: true },
        ],
        parents: [],
        spouses: [],
        children: [],
      }),
      link_citation: () => null,
    });
    render(<SourcesWorkspace revision={0} onPerson={() => {}} />);
    const link = await screen.findByRole("button", { name: "Link to fact…" });
    await waitFor(() => expect(link).toHaveProperty("disabled", false));
    fireEvent.click(link);
    const dialog = await screen.findByRole("dialog", { name: "Link Source Citation" });
    fireEvent.click(await within(dialog).findByRole("option", { name: "Berg, Anna" }));
    const facts = await within(dialog).findByRole("listbox", { name: "Facts" });
    // The list is there before the person's facts are.
    expect((await within(facts).findByRole("option", { name: "Birth" })).getAttribute("aria-disabled")).toBe("true");
    fireEvent.doubleClick(within(facts).getByRole("option", { name: "Death" }));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Link Source Citation" })).toBeNull());
    expect(fake.callsOf("link_citation")).toEqual([{ id: 51, target: { kind: "fact", id: 71 }, certainty: 0 }]);
    await waitFor(() => expect(fake.callsOf("citation_usage").length).toBeGreaterThan(1));
  });

  it.each([
    [{ group: null, citation: null }, [citation(52, 5, "x")], { group: 5, citation: 52 }],
    [{ group: null, citation: null }, [], { group: null, citation: null }],
    [{ group: 4, citation: null }, [citation(52, 5, "x")], { group: 4, citation: null }],
  ] as const)("starts from %j and the record's citations at %j", (current, rows, expected) => {
    expect(startingSelection(current, rows)).toEqual(expected);
  });

  it("counts a citation's facts and media", () => {
    expect([citationCounts({ id: 1, link_count: 1 }), citationCounts({ id: 1, link_count: 0, media_count: 2 })]).toEqual(["1 fact", "0 facts · 2 media"]);
  });
});

describe("the source list", () => {
  const archive = (entry: { repository_id: number | null }) => (entry.repository_id === 2 ? "County Archive" : entry.repository_id === 3 ? "Borough Library" : null);
  const sources = [
    { ...source(1, "Wills"), repository_id: 2 },
    { ...source(2, "Almanac"), author: "J. Archer" },
    { ...source(3, "Banns"), repository_id: 3 },
    { ...source(4, "Census"), repository_id: 2 },
  ];

  it.each([
    ["title", "", [1, 2, 3, 4]],
    ["repository", "", [3, 4, 1, 2]],
    ["title", "ARCH", [1, 2, 4]],
  ] as const)("lists the sources by %s, filtered by %j, as %j", (mode, filter, ids) => {
    expect(shownSources(sources, archive, mode, filter).map((entry) => entry.id)).toEqual(ids);
  });

  it("groups by repository with No repository last, and the arrow keys stop at the ends", () => {
    const ordered = shownSources(sources, archive, "repository", "");
    expect(repositoryGroups(ordered, archive).map((group) => [group.name, group.sources.length])).toEqual([
      ["Borough Library", 1],
      ["County Archive", 2],
      ["No repository", 1],
    ]);
    expect([neighbourGroup(ordered, 2, true), neighbourGroup(ordered, "unlinked", true), neighbourGroup(ordered, 3, false), neighbourGroup(ordered, null, true)]).toEqual(["unlinked", "unlinked", 3, 3]);
  });

  it("filters the sources as the user types, groups them by repository, and moves with the arrow keys into Unlinked", async () => {
    backend();
    render(<SourcesWorkspace revision={0} onPerson={() => {}} />);
    const list = await screen.findByRole("listbox", { name: "Source groups" });
    await within(list).findByText("Census 1851");
    const find = screen.getByRole("searchbox", { name: "Find a source" });
    expect(find.getAttribute("title")).toBe("Type to filter; ↓ / ↑ go to the next / previous match");
    fireEvent.change(find, { target: { value: "county" } });
    expect(within(list).getAllByRole("option").map((option) => option.getAttribute("title"))).toEqual(["Census 1851 — County Archive", "Source citations that are not attached to any fact"]);
    fireEvent.change(find, { target: { value: "zz" } });
    expect(within(list).getByText("No sources match “zz”.")).toBeTruthy();
    fireEvent.change(find, { target: { value: "" } });
    fireEvent.click(screen.getByRole("radio", { name: "Repository" }));
    expect(Array.from(list.querySelectorAll(".sources-index__group"), (heading) => heading.textContent)).toEqual(["County Archive", "No repository", "Unlinked"]);
    fireEvent.click(within(list).getByText("Parish register"));
    fireEvent.keyDown(list, { key: "ArrowDown" });
    fireEvent.keyDown(list, { key: "ArrowDown" });
    await screen.findByRole("heading", { level: 1, name: "Unlinked citations" });
    fireEvent.keyDown(list, { key: "ArrowUp" });
    await screen.findByRole("heading", { level: 1, name: "Parish register" });
  });
});

describe("the chosen citation", () => {
  function oneCitation(extra: Partial<Record<string, unknown>> = {}) {
    return installFakeBackend({
      list_master_sources: () => [source(5, "Census 1851")],
      list_repositories: () => [],
      unlinked_citations: () => [],
      source_citations: () => [{ ...citation(51, 5, "folio 1"), reference_note: "Census of 1851, my reading.", abbreviated: "Census, f. 1.", ...extra }],
      citation_usage: () => [],
      ...ATTACHMENTS,
      set_record_note: () => 7,
    });
  }

  it("shows the own wording, the generated one beside it, and the short note", async () => {
    oneCitation();
    render(<SourcesWorkspace revision={0} onPerson={() => {}} />);
    const note = await screen.findByText((_, element) => element?.classList.contains("citation-preview") ?? false);
    expect(within(note).getByRole("heading").textContent).toBe("Reference note · your wording");
    expect(Array.from(note.querySelectorAll("p"), (line) => line.textContent)).toEqual(["1 Census of 1851, my reading.", "Generated Census 1851, folio 1.", "Short Census, f. 1."]);
  });

  it("saves the citation's own note as one step and lists its media and its source's", async () => {
    const fake = oneCitation({ reference_note: null, abbreviated: null });
    render(<SourcesWorkspace revision={0} onPerson={() => {}} />);
    const note = await screen.findByRole("textbox", { name: "Source citation note" });
    expect(note.getAttribute("placeholder")).toBe("Research notes about this citation (not part of the reference note)");
    await waitFor(() => expect(note).toHaveProperty("disabled", false));
    fireEvent.focus(note);
    fireEvent.change(note, { target: { value: "Seen on the film." } });
    fireEvent.blur(note);
    await waitFor(() => expect(fake.callsOf("set_record_note")).toEqual([{ kind: "citation", id: 51, text: "Seen on the film.", private: false, format: "plain" }]));
    expect(fake.callsOf("media_for").map((args) => args.target)).toEqual(expect.arrayContaining([{ kind: "citation", id: 51 }, { kind: "master_source", id: 5 }]));
    expect(screen.getByText("Click the New button to add media for this source citation.")).toBeTruthy();
    expect(screen.getByRole("tablist", { name: "Source citation web links and tasks" })).toBeTruthy();
  });
});

// Five citations of one source, two of them on folios: enough for the find box.
function fiveCitations(extra: Parameters<typeof installFakeBackend>[0] = {}) {
  return installFakeBackend({
    list_master_sources: () => [source(5, "Census 1851")],
    list_repositories: () => [],
    unlinked_citations: () => [citation(90, 4, "loose page", 0)],
    source_citations: () => [citation(51, 5, "folio 1", 2), citation(52, 5, "folio 2"), citation(53, 5, "page 3"), citation(54, 5, "page 4"), citation(55, 5, "page 5")],
    citation_usage: () => [
      { kind: "fact", id: 70, person_id: 6, person_name: "Anna Berg", fact_name: "Birth", fact_date: null, fact_place: null, certainty: 2 },
      { kind: "person", id: 6, person_id: 6, person_name: "Anna Berg", certainty: 0 },
    ],
    delete_citation: () => null,
    link_citation: () => null,
    unlink_citation: () => null,
    ...ATTACHMENTS,
    ...extra,
  });
}

const menuItems = () =>
  Array.from(screen.getByRole("menu").querySelectorAll("[role^=menuitem]")).map((item) => `${item.getAttribute("aria-checked") === "true" ? "✓ " : ""}${item.textContent?.replace(/^✓/, "")}`);

describe("the Sources workspace's tools", () => {
  it("offers a new citation of the chosen source and the More menu of sources, the shell's managers and printing", async () => {
    fiveCitations();
    const commands: string[] = [];
    render(<SourcesWorkspace revision={0} onPerson={() => {}} onCommand={(name) => commands.push(name)} />);
    await screen.findByRole("heading", { level: 1, name: "Census 1851" });
    const more = screen.getByRole("button", { name: "More source actions" });
    expect(more.getAttribute("title")).toBe("Sources, templates, managers and printing");
    fireEvent.click(more);
    expect(menuItems()).toEqual(["New Source…", "Edit Source and Template…", "Manage Sources…", "Manage Repositories…", "Print"]);
    expect(within(screen.getByRole("menu")).getAllByRole("separator")).toHaveLength(2);
    fireEvent.click(screen.getByRole("menuitem", { name: "Manage Repositories…" }));
    expect(commands).toEqual(["manage-repositories"]);
    fireEvent.click(screen.getByTitle("Add a source citation"));
    expect(await screen.findByRole("dialog", { name: "Add Source Citation" })).toBeTruthy();
  });

  it("without the shell's commands offers no managers, and cannot edit a source while Unlinked is shown", async () => {
    fiveCitations();
    render(<SourcesWorkspace revision={0} onPerson={() => {}} />);
    fireEvent.click(await screen.findByText("Citations not attached to a fact"));
    await screen.findByRole("heading", { level: 1, name: "Unlinked citations" });
    fireEvent.click(screen.getByRole("button", { name: "More source actions" }));
    expect(menuItems()).toEqual(["New Source…", "Edit Source and Template…", "Print"]);
    expect((screen.getByRole("menuitem", { name: "Edit Source and Template…" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("asks before deleting the selected citation, counting the facts it is attached to, and deletes it on Yes", async () => {
    const fake = fiveCitations();
    render(<SourcesWorkspace revision={0} onPerson={() => {}} />);
    await screen.findByRole("heading", { level: 2, name: "folio 1" });
    fireEvent.click(screen.getByTitle("Delete the selected source citation"));
    const question = await screen.findByRole("dialog");
    expect(within(question).getByText("Delete this source citation? It is attached to 2 facts. You can undo this with Ctrl+Z.")).toBeTruthy();
    fireEvent.click(within(question).getByRole("button", { name: "Yes" }));
    await waitFor(() => expect(fake.callsOf("delete_citation")).toEqual([{ id: 51 }]));
  });

  it.each([
    [0, "Delete this source citation? You can undo this with Ctrl+Z."],
    [1, "Delete this source citation? It is attached to 1 fact. You can undo this with Ctrl+Z."],
  ])("asks about a citation attached to %i facts", (count, question) => {
    expect(deleteCitationQuestion(count)).toBe(question);
  });

  it("finds a citation by its label with a count, steps through the matches with the arrow keys, and says when none match", async () => {
    fiveCitations();
    render(<SourcesWorkspace revision={0} onPerson={() => {}} />);
    const find = await screen.findByRole("searchbox", { name: "Find a citation" });
    expect(screen.getByText("5 of 5")).toBeTruthy();
    fireEvent.change(find, { target: { value: "FOLIO" } });
    expect(screen.getByText("2 of 5")).toBeTruthy();
    fireEvent.keyDown(find, { key: "ArrowDown" });
    expect(selectedIn("Citations")).toEqual(["folio 21 fact"]);
    fireEvent.keyDown(find, { key: "ArrowDown" });
    expect(selectedIn("Citations")).toEqual(["folio 12 facts"]);
    fireEvent.change(find, { target: { value: "zz" } });
    expect(screen.getByText("No citations match “zz”.")).toBeTruthy();
    expect(screen.getByText("0 of 5")).toBeTruthy();
  });

  it("hides the find box for four citations or fewer and says when a group has none", async () => {
    installFakeBackend({
      list_master_sources: () => [source(5, "Census 1851")],
      list_repositories: () => [],
      unlinked_citations: () => [],
      source_citations: () => [],
    });
    render(<SourcesWorkspace revision={0} onPerson={() => {}} />);
    expect(await screen.findByText("No citations from this source yet.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Cite a record" })).toBeTruthy();
    expect(screen.queryByRole("searchbox", { name: "Find a citation" })).toBeNull();
    fireEvent.click(screen.getByText("Citations not attached to a fact"));
    expect(await screen.findByText("Every citation is attached to a fact.")).toBeTruthy();
  });

  it("draws only the citations in view of a source cited a thousand times", async () => {
    installFakeBackend({
      list_master_sources: () => [source(5, "Census 1851")],
      list_repositories: () => [],
      unlinked_citations: () => [],
      source_citations: () => Array.from({ length: 1000 }, (_, index) => citation(1000 + index, 5, `entry ${index + 1}`)),
      citation_usage: () => [],
      ...ATTACHMENTS,
    });
    render(<SourcesWorkspace revision={0} onPerson={() => {}} />);
    const list = await screen.findByRole("listbox", { name: "Citations" });
    await within(list).findByText("entry 1");
    expect(within(list).getAllByRole("option").length).toBeLessThan(30);
    expect(screen.getByText("1,000 of 1,000")).toBeTruthy();
    // Up from the first wraps to the last, which the list scrolls to.
    fireEvent.keyDown(list, { key: "ArrowUp" });
    expect(await screen.findByRole("heading", { level: 2, name: "entry 1000" })).toBeTruthy();
    fireEvent.scroll(list);
    expect(selectedIn("Citations")).toEqual(["entry 10001 fact"]);
  });

  it("draws only the sources and supported facts in view of a tree with three thousand of each", async () => {
    const many = <T,>(make: (index: number) => T) => Array.from({ length: 3000 }, (_, index) => make(index));
    installFakeBackend({
      list_master_sources: () => many((index) => source(100 + index, `Source ${index + 1}`)),
      list_repositories: () => [],
      unlinked_citations: () => [],
      source_citations: () => [citation(51, 100, "folio 1", 3000)],
      citation_usage: () => many((index) => ({ kind: "fact", id: 1000 + index, person_id: 6, person_name: `Person ${index + 1}`, fact_name: "Birth", fact_date: null, fact_place: null })),
      ...ATTACHMENTS,
    });
    render(<SourcesWorkspace revision={0} onPerson={() => {}} />);
    const list = await screen.findByRole("listbox", { name: "Source groups" });
    await within(list).findByText("Source 1");
    expect(within(list).getAllByRole("option").length).toBeLessThan(40);
    const supports = await screen.findByRole("listbox", { name: "Supports" });
    await within(supports).findByText("Person 1");
    expect(within(supports).getAllByTitle("Unlink this fact from the citation").length).toBeLessThan(40);
    // Up from the first source in the find box wraps to the last, which the list scrolls to.
    fireEvent.keyDown(screen.getByRole("searchbox", { name: "Find a source" }), { key: "ArrowUp" });
    expect(await screen.findByRole("heading", { level: 1, name: "Source 3000" })).toBeTruthy();
    fireEvent.scroll(list);
    expect(selectedIn("Source groups")).toEqual(["Source 3000"]);
    // The list's own arrow keys step on to Unlinked below it and focus it.
    fireEvent.keyDown(list, { key: "ArrowDown" });
    await screen.findByRole("heading", { level: 1, name: "Unlinked citations" });
    fireEvent.scroll(list);
    await waitFor(() => expect(document.activeElement?.getAttribute("title")).toBe("Source citations that are not attached to any fact"));
  });

  it("in a tree without sources says so, shows no citations, and still lists the unlinked ones", async () => {
    installFakeBackend({
      list_master_sources: () => [],
      list_repositories: () => [],
      unlinked_citations: () => [citation(90, 4, "loose page", 0)],
      citation_usage: () => [],
      ...ATTACHMENTS,
    });
    render(<SourcesWorkspace revision={0} onPerson={() => {}} />);
    expect(await screen.findByRole("heading", { level: 1, name: "No sources yet." })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Add a source" })).toBeTruthy();
    expect(screen.queryByRole("heading", { name: "Citations" })).toBeNull();
    fireEvent.click(await screen.findByText("1 citation"));
    await screen.findByRole("heading", { level: 1, name: "Unlinked citations" });
    expect(selectedIn("Citations")).toEqual(["loose page · Parish register0 facts"]);
  });

  it("pastes a copied citation among the unlinked ones and selects it there", async () => {
    const fake = fiveCitations({
      copy_citation_data: () => ({ data: { page_number: "folio 1" }, tree_id: "tree-a" }),
      tree_info: () => ({ tree_id: "tree-a" }),
      paste_citation: () => 90,
    });
    render(<SourcesWorkspace revision={0} onPerson={() => {}} />);
    await screen.findByRole("heading", { level: 2, name: "folio 1" });
    fireEvent.click(screen.getByRole("button", { name: "Copy citation" }));
    const paste = screen.getByRole("button", { name: "Paste citation" }) as HTMLButtonElement;
    await waitFor(() => expect(paste.disabled).toBe(false));
    fireEvent.click(paste);
    await screen.findByRole("heading", { level: 1, name: "Unlinked citations" });
    expect(fake.callsOf("paste_citation")[0]).toMatchObject({ id: 51, target: null });
    await waitFor(() => expect(selectedIn("Citations")).toEqual(["loose page · Parish register0 facts"]));
  });

  it("rates and unlinks a supported fact, the current rating checked", async () => {
    const fake = fiveCitations();
    render(<SourcesWorkspace revision={0} onPerson={() => {}} />);
    await screen.findByRole("heading", { level: 2, name: "folio 1" });
    const [birthRating] = await screen.findAllByTitle("Rate this citation for the fact");
    fireEvent.click(birthRating!);
    expect(menuItems()).toEqual(["Not rated", "Questionable", "✓ Secondary evidence", "Direct and primary evidence"]);
    fireEvent.click(screen.getByRole("menuitemcheckbox", { name: "Direct and primary evidence" }));
    await waitFor(() => expect(fake.callsOf("link_citation")).toEqual([{ id: 51, target: { kind: "fact", id: 70 }, certainty: 3 }]));
    // The rows take no second edit while the first is still being saved.
    const unlink = screen.getAllByTitle("Unlink this fact from the citation")[1]!;
    await waitFor(() => expect(unlink).toHaveProperty("disabled", false));
    fireEvent.click(unlink);
    await waitFor(() => expect(fake.callsOf("unlink_citation")).toEqual([{ id: 51, target: { kind: "person", id: 6 } }]));
  });

  it.each([
    [null, true, 1],
    [1, true, 2],
    [3, true, 1],
    [1, false, 3],
  ] as const)("steps from %s forward=%s to %i, wrapping at the ends", (from, forward, to) => {
    expect(stepThrough([{ id: 1 }, { id: 2 }, { id: 3 }], from, forward)?.id).toBe(to);
  });
});

describe("the citation fields of the Sources page", () => {
  function twoSources() {
    return installFakeBackend({
      list_master_sources: () => [source(4, "Parish register"), source(5, "Census 1851")],
      list_repositories: () => [],
      unlinked_citations: () => [],
      source_citations: (args) => (args.sourceId === 5 ? [{ ...citation(51, 5, "folio 1"), comment: "", include_comment: false, web_address: null, include_web: true, reference_note: null, template_id: null, field_values: {} }] : []),
      citation_usage: () => [],
      save_citation: () => 51,
      save_citation_extra: () => null,
    });
  }

  it("saves the detail on leaving it, changed, and the web address with only that member replaced", async () => {
    const fake = twoSources();
    render(<SourcesWorkspace initialSourceId={5} revision={0} onPerson={() => {}} />);
    const detail = await screen.findByLabelText("Citation detail");
    fireEvent.blur(detail);
    expect(fake.callsOf("save_citation")).toHaveLength(0);
    fireEvent.change(detail, { target: { value: "folio 2" } });
    fireEvent.blur(detail);
    await waitFor(() =>
      expect(fake.callsOf("save_citation")).toEqual([
        { id: 51, input: { master_source_id: 5, page_number: "folio 2", comment: null, include_comment: false, target: null, certainty: null }, templateId: null, fieldValues: {} },
      ]),
    );
    const web = screen.getByLabelText("Web address");
    fireEvent.change(web, { target: { value: "https://example.org/r/1" } });
    fireEvent.keyDown(web, { key: "Enter" });
    fireEvent.blur(web);
    await waitFor(() => expect(fake.callsOf("save_citation_extra")).toEqual([{ id: 51, extra: { guidance: null, web_address: "https://example.org/r/1", include_web: true, reference_note: null } }]));
  });

  it("keeps the wording box on the generated note as the detail is typed, and saves only an own wording", async () => {
    const fake = twoSources();
    render(<SourcesWorkspace initialSourceId={5} revision={0} onPerson={() => {}} />);
    const wording = (await screen.findByLabelText("Reference note wording")) as HTMLTextAreaElement;
    expect(wording.value).toContain("folio 1");
    fireEvent.change(screen.getByLabelText("Citation detail"), { target: { value: "folio 2" } });
    expect(wording.value).toContain("folio 2");
    fireEvent.blur(wording);
    expect((screen.getByTitle("Discard manual edits and regenerate the reference note") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(wording, { target: { value: "Mine." } });
    fireEvent.blur(wording);
    await waitFor(() => expect(fake.callsOf("save_citation_extra")).toEqual([{ id: 51, extra: { guidance: null, web_address: null, include_web: true, reference_note: "Mine." } }]));
  });

  it("moves the citation to another source chosen in Source and shows that source", async () => {
    const fake = twoSources();
    render(<SourcesWorkspace initialSourceId={5} revision={0} onPerson={() => {}} />);
    fireEvent.change(await screen.findByLabelText("Source"), { target: { value: "4" } });
    expect(screen.getByText("Changes are saved when you leave a field. Edit opens every field, including the template.")).toBeTruthy();
    await screen.findByRole("heading", { level: 1, name: "Parish register" });
    expect(fake.callsOf("save_citation")[0]).toMatchObject({ id: 51, input: { master_source_id: 4 } });
  });

  it.each([
    ["the generated text, none stored", " Census 1851, folio 1. ", null, null],
    ["the generated text over a stored wording", "Census 1851, folio 1.", "Mine.", { reference_note: null }],
    ["a blank box over a stored wording", "  ", "Mine.", { reference_note: null }],
    ["the stored wording unchanged", "Mine.", "Mine.", null],
    ["a new wording", "Mine, now.", "Mine.", { reference_note: "Mine, now." }],
  ])("leaving the wording box with %s", (_case, typed, stored, expected) => {
    expect(wordingToSave(typed, "Census 1851, folio 1.", stored)).toEqual(expected);
  });

  it("writes the repository on one line, or says there is none", () => {
    expect(repositoryLine({ id: 2, name: "County Archive", address: "High Street", phone: null, email: "desk@archive.example" } as never)).toBe("County Archive · High Street · desk@archive.example");
    expect(repositoryLine(null)).toBe("No repository is recorded for this source.");
  });
});

describe("the target the shell keeps", () => {
  it("keeps the record and forgets the footnote's citation when the user goes elsewhere, and all of it for another tree", () => {
    const { result, rerender } = renderHook(({ epoch }) => useSourcesTarget(epoch), { initialProps: { epoch: 0 } });
    act(() => result.current.showEvidence({ kind: "fact", id: 70 }, { id: 52, sourceId: 5 }));
    expect(result.current.target).toEqual({ record: { kind: "fact", id: 70 }, sourceId: 5, citationId: 52 });
    act(() => result.current.forgetOpened());
    expect(result.current.target).toEqual({ record: { kind: "fact", id: 70 }, sourceId: null, citationId: null });
    act(() => result.current.openCitation(31, 4));
    expect(result.current.target).toEqual({ record: { kind: "fact", id: 70 }, sourceId: 4, citationId: 31 });
    rerender({ epoch: 1 });
    expect(result.current.target).toEqual({ record: null, sourceId: null, citationId: null });
  });
});
