// The Sources workspace against the fake back end: opened on a record's
// evidence it selects the record's first citation and its source, opened on
// a citation it shows that one, and a choice the user made first is kept;
// the shell keeps the record but forgets the citation once the user moves on,
// and everything once another tree is opened.
import { afterEach, describe, expect, it } from "vitest";
import { act, configure, fireEvent, render, renderHook, screen, waitFor, within } from "@testing-library/react";
import { deferred, installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { citationCounts, SourcesWorkspace, startingSelection } from "../../../src/sources/SourcesWorkspace";
import { useSourcesTarget } from "../../../src/sources/sourcesTarget";

configure({ asyncUtilTimeout: 5_000 });
afterEach(() => uninstallFakeBackend());

const source = (id: number, title: string) => ({ id, title, author: null, publisher_name: null, publisher_location: null, publish_date: null, repository_id: id === 5 ? 2 : null, call_number: null, comments: null });
const citation = (id: number, sourceId: number, page: string, links = 1) => ({ id, master_source_id: sourceId, master_source_title: sourceId === 4 ? "Parish register" : "Census 1851", page_number: page, link_count: links, media_count: 0 });

function backend(recordCitations: () => unknown = () => [citation(52, 5, "folio 9")]) {
  return installFakeBackend({
    list_master_sources: () => [source(4, "Parish register"), source(5, "Census 1851")],
    list_repositories: () => [{ id: 2, name: "County Archive", address: "High Street", phone: null, email: null }],
    unlinked_citations: () => [],
    source_citations: (args) => (args.sourceId === 4 ? [citation(31, 4, "folio 3")] : [citation(51, 5, "folio 1"), citation(52, 5, "folio 9")]),
    citation_usage: (args) => [{ kind: "fact", id: 70, person_id: 6, person_name: `Anna Berg (${String(args.id)})`, fact_name: "Birth", fact_date: null, fact_place: "Leeds" }],
    target_citations: recordCitations,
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
    fireEvent.click(await screen.findByRole("button", { name: "Link to fact…" }));
    const dialog = await screen.findByRole("dialog", { name: "Link Source Citation" });
    fireEvent.click(await within(dialog).findByRole("option", { name: "Berg, Anna" }));
    const facts = await within(dialog).findByRole("listbox", { name: "Facts" });
    expect(within(facts).getByRole("option", { name: "Birth" }).getAttribute("aria-disabled")).toBe("true");
    fireEvent.doubleClick(within(facts).getByRole("option", { name: "Death" }));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Link Source Citation" })).toBeNull());
    expect(fake.callsOf("link_citation")).toEqual([{ id: 51, target: { kind: "fact", id: 71 }, certainty: 0 }]);
    expect(fake.callsOf("citation_usage").length).toBeGreaterThan(1);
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
