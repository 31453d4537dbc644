// The classic Sources workspace against the fake back end: three resizable
// columns, the source rows listed by repository, the citations grid, the
// chosen citation's fields, and the detail tabs with their counts, the
// links grid and what each tab says while no citation is chosen.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { setPreferences } from "../../../src/prefs/store";
import { SourcesWorkspace } from "../../../src/sources/SourcesWorkspace";


const source = (id: number, title: string, repository: number | null) => ({
  id,
  title,
  author: null,
  publisher_name: null,
  publisher_location: null,
  publish_date: null,
  repository_id: repository,
  call_number: null,
  comments: null,
});

function backendHandlers(unlinked: unknown[] = []) {
  return {
    set_user_preferences: () => null,
    list_master_sources: () => [source(4, "Parish register", null), source(5, "Census 1851", 2)],
    list_repositories: () => [{ id: 2, name: "County Archive", address: null, phone: null, email: null }],
    list_source_templates: () => [],
    unlinked_citations: () => unlinked,
    source_citations: (args) =>
      args.sourceId === 5
        ? [
            { id: 51, master_source_id: 5, master_source_title: "Census 1851", page_number: "folio 1", link_count: 2, media_count: 1 },
            { id: 52, master_source_id: 5, master_source_title: "Census 1851", page_number: "folio 9", link_count: 0, media_count: 0 },
          ]
        : [],
    citation_usage: () => [
      { kind: "fact", id: 70, person_id: 6, person_name: "Anna Berg", person_sort_name: "Berg, Anna", fact_name: "Birth", fact_date: null, fact_place: "Leeds", certainty: 1 },
      { kind: "relationship", id: 80, person_id: null, person_name: null, certainty: 0 },
    ],
    list_web_links: () => [{ id: 1, target: { kind: "citation", id: 51 }, title: "Census page", url: "https://example.org/c/1" }],
    list_tasks: () => [
      { id: 1, text: "Find the enumerator's book", complete: false, priority: 1, due_date: null },
      { id: 2, text: "Read the film", complete: true, priority: 1, due_date: null },
    ],
    media_for: () => [],
    get_record_note: () => null,
    unlink_citation: () => null,
    link_citation: () => null,
  } satisfies Parameters<typeof installFakeBackend>[0];
}

const backend = (unlinked: unknown[] = []) => installFakeBackend(backendHandlers(unlinked));

beforeEach(async () => {
  backend();
  await act(() => setPreferences({ "general.interface": "classic" }));
});
afterEach(() => uninstallFakeBackend());

const tab = (name: string) => within(screen.getByRole("tablist", { name: "Sources" })).getByRole("tab", { name });

describe("the classic Sources workspace", () => {
  it("lays out three resizable columns with the source groups listed by title or by repository", async () => {
    render(<SourcesWorkspace revision={0} onPerson={() => {}} />);
    expect(await screen.findByRole("heading", { name: "Source Groups: 2" })).toBeTruthy();
    expect(screen.getByRole("tab", { name: "Manage Sources" })).toBeTruthy();
    expect(screen.getAllByRole("separator").map((each) => each.getAttribute("aria-label"))).toEqual(["Resize source groups", "Resize citation detail"]);
    const groups = screen.getByRole("listbox", { name: "Source groups" });
    await within(groups).findByText("Parish register");
    fireEvent.change(screen.getByRole("combobox", { name: "List:" }), { target: { value: "repository" } });
    expect(within(groups).getAllByRole("option").map((option) => option.textContent)).toEqual(["County Archive — Census 1851", "Parish register", "[Unlinked]"]);
    fireEvent.change(screen.getByRole("searchbox", { name: "Find a source" }), { target: { value: "archive" } });
    expect(within(groups).getAllByRole("option").map((option) => option.textContent)).toEqual(["County Archive — Census 1851", "[Unlinked]"]);
  });

  it("disables the citation's fields and says what each tab would show while no citation is chosen", async () => {
    render(<SourcesWorkspace initialSourceId={4} revision={0} onPerson={() => {}} />);
    expect(await screen.findByText("Select a source citation to see the facts it supports.")).toBeTruthy();
    for (const label of ["Citation Detail:", "Citation Text:", "Web address:", "Reference Note:", "Repository:"]) expect(screen.getByLabelText(label)).toHaveProperty("disabled", true);
    expect(screen.getByText("0 source citation(s)")).toBeTruthy();
    fireEvent.click(tab("Notes"));
    expect(screen.getByText("Select a citation to see its notes.")).toBeTruthy();
    fireEvent.click(tab("Tasks"));
    expect(screen.getByText("Source citation tasks")).toBeTruthy();
    expect(screen.getByText("Select a source citation first.")).toBeTruthy();
    fireEvent.click(tab("Media"));
    expect(screen.getByText("Select a citation to see its media.")).toBeTruthy();
  });

  it("shows the chosen citation's links by sort name with their rating, and unlinks, rates and goes to the selected one", async () => {
    const fake = backend();
    const opened: number[] = [];
    render(<SourcesWorkspace initialSourceId={5} revision={0} onPerson={(id) => opened.push(id)} />);
    await waitFor(() => expect(screen.getByLabelText("Citation Detail:")).toHaveProperty("value", "folio 1"));
    expect(screen.getByLabelText("Repository:")).toHaveProperty("value", "County Archive");
    expect(screen.getByTitle("1 media item")).toBeTruthy();
    // The counts: one web link, one open task of two.
    expect(await screen.findByRole("tab", { name: "Web Links (1)" })).toBeTruthy();
    // The find row steps through the citations, wrapping at the ends.
    const find = screen.getByRole("searchbox", { name: "Find a citation" });
    fireEvent.click(within(find.parentElement!).getByTitle("Find next"));
    await waitFor(() => expect(screen.getByLabelText("Citation Detail:")).toHaveProperty("value", "folio 9"));
    fireEvent.keyDown(find, { key: "ArrowDown" });
    await waitFor(() => expect(screen.getByLabelText("Citation Detail:")).toHaveProperty("value", "folio 1"));
    // The counts of the citation stepped back to come after its fields.
    await waitFor(() => expect(tab("Tasks (1)")).toBeTruthy());
    const rows = await screen.findAllByTitle("Double-click to go to this person");
    const cellText = (cell: Element) => (cell.getAttribute("role") === "img" ? cell : cell.querySelector("[role=img]"))?.getAttribute("aria-label") ?? cell.textContent;
    expect(rows.map((row) => Array.from(row.children, cellText))).toEqual([
      ["Berg, Anna", "Birth: Leeds", "Rating: Questionable"],
      ["(unassigned)", "Relationship", "Rating: Not rated"],
    ]);
    expect(screen.getByTitle("Go to the selected person")).toHaveProperty("disabled", true);
    // The arrow keys step through the links.
    const links = screen.getByRole("listbox", { name: "Source citation links" });
    fireEvent.keyDown(links, { key: "ArrowDown" });
    fireEvent.keyDown(links, { key: "ArrowDown" });
    expect(within(links).getByRole("option", { selected: true }).textContent).toContain("(unassigned)");
    fireEvent.keyDown(links, { key: "ArrowUp" });
    expect(within(links).getByRole("option", { selected: true }).textContent).toContain("Berg, Anna");
    fireEvent.click(screen.getByTitle("Go to the selected person"));
    fireEvent.doubleClick(rows[0]!);
    expect(opened).toEqual([6, 6]);
    fireEvent.click(screen.getByTitle("Rate the source citation for the selected fact"));
    expect(screen.getByRole("menuitemcheckbox", { name: "✓Questionable" }).getAttribute("aria-checked")).toBe("true");
    fireEvent.click(screen.getByRole("menuitemcheckbox", { name: "Secondary evidence" }));
    await waitFor(() => expect(fake.callsOf("link_citation")).toEqual([{ id: 51, target: { kind: "fact", id: 70 }, certainty: 2 }]));
    // The rating's save holds the buttons until its answer and the links read again.
    const unlink = screen.getByTitle("Unlink the selected fact from this source citation");
    await waitFor(() => expect(unlink).toHaveProperty("disabled", false));
    fireEvent.click(unlink);
    await waitFor(() => expect(fake.callsOf("unlink_citation")).toEqual([{ id: 51, target: { kind: "fact", id: 70 } }]));
  });

  it("draws only the rows in view of three thousand sources and of a citation on three thousand facts", async () => {
    const many = <T,>(make: (index: number) => T) => Array.from({ length: 3000 }, (_, index) => make(index));
    installFakeBackend({
      ...backendHandlers(),
      list_master_sources: () => many((index) => source(100 + index, `Source ${index + 1}`, null)),
      source_citations: () => [{ id: 51, master_source_id: 100, master_source_title: "Source 1", page_number: "folio 1", link_count: 3000, media_count: 0 }],
      citation_usage: () => many((index) => ({ kind: "fact", id: 1000 + index, person_id: 6, person_name: `Person ${index + 1}`, person_sort_name: `Person ${index + 1}`, fact_name: "Birth", certainty: 0 })),
    });
    render(<SourcesWorkspace revision={0} onPerson={() => {}} />);
    const groups = await screen.findByRole("listbox", { name: "Source groups" });
    await within(groups).findByText("Source 1");
    expect(within(groups).getAllByRole("option").length).toBeLessThan(40);
    const links = await screen.findByRole("listbox", { name: "Source citation links" });
    await within(links).findByText("Person 1");
    expect(within(links).getAllByRole("option").length).toBeLessThan(40);
    // Up in the find row wraps to the last source, which the list scrolls to; its arrow keys step on to [Unlinked] and stop there.
    fireEvent.keyDown(screen.getByRole("searchbox", { name: "Find a source" }), { key: "ArrowUp" });
    const selectedGroup = async (name: string) =>
      waitFor(() => {
        fireEvent.scroll(groups);
        expect(within(groups).getByRole("option", { selected: true }).textContent).toBe(name);
      });
    await selectedGroup("Source 3000");
    fireEvent.keyDown(groups, { key: "ArrowDown" });
    await selectedGroup("[Unlinked]");
    fireEvent.keyDown(groups, { key: "ArrowDown" });
    await selectedGroup("[Unlinked]");
  });

  it("names the source title of each unlinked citation", async () => {
    backend([{ id: 90, master_source_id: 4, master_source_title: "Parish register", page_number: "loose page", link_count: 0, media_count: 0 }]);
    render(<SourcesWorkspace revision={0} onPerson={() => {}} />);
    fireEvent.click(await screen.findByText("[Unlinked]"));
    const grid = await screen.findByRole("listbox", { name: "Source citations" });
    expect(await within(grid.closest(".sources-classic-rows")!).findByText("Source title")).toBeTruthy();
    expect(within(grid).getByRole("option", { selected: true }).textContent).toBe("loose pageParish register0");
  });
});
