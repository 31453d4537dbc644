// The citations panel of a record against the fake back end: one copied
// citation enables Paste in every panel, a paste into another tree is
// refused before the back end is asked, rating and the find dialog's rule
// that an attached citation is not linked twice; the sources button's menu
// and the dialogs it opens; the link dialog's choices of a person's records;
// and the quick source form's request.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend, type FakeBackend } from "../../../src/api/fakeBackend";
import { CitationButton } from "../../../src/editors/citations/CitationButton";
import { clearCopiedCitation, PASTE_OTHER_TREE } from "../../../src/citations/citationClipboard";
import { FindCitationDialog } from "../../../src/citations/FindCitationDialog";
import { LinkCitationDialog } from "../../../src/sources/LinkCitationDialog";
import { quickSourceArgs, EMPTY_QUICK_SOURCE } from "../../../src/citations/quickSource";
import { RecordCitationsPanel } from "../../../src/citations/RecordCitationsPanel";

beforeEach(() => clearCopiedCitation());
afterEach(() => uninstallFakeBackend());

const source = { id: 4, title: "Parish register", author: null, publisher_name: null, publisher_location: null, publish_date: null, repository_id: null, call_number: null, comments: null };
const citation = (id: number, page: string, certainty = 0) => ({ id, master_source_id: 4, master_source_title: "Parish register", page_number: page, certainty });

function backend(): FakeBackend {
  return installFakeBackend({
    target_citations: (args) => ((args.target as { id: number }).id === 7 ? [citation(31, "folio 3", 2)] : []),
    list_master_sources: () => [source],
    list_repositories: () => [],
    copy_citation_data: () => ({ data: { page_number: "folio 3" }, tree_id: "tree-a" }),
    tree_info: () => ({ tree_id: "tree-a" }),
    paste_citation: () => 40,
    link_citation: () => null,
  });
}

function twoPanels() {
  render(
    <>
      <RecordCitationsPanel target={{ kind: "fact", id: 7 }} label="Birth" subject="Anna Berg" revision={0} onChanged={() => {}} />
      <RecordCitationsPanel target={{ kind: "fact", id: 8 }} label="Death" subject="Anna Berg" revision={0} onChanged={() => {}} />
    </>,
  );
  const birth = screen.getByRole("region", { name: "Source citations of Birth of Anna Berg" });
  const death = screen.getByRole("region", { name: "Source citations of Death of Anna Berg" });
  return { birth, death };
}

describe("copying and pasting a citation", () => {
  it("enables Paste in the other panel and pastes onto its record with the copied rating", async () => {
    const fake = backend();
    const { birth, death } = twoPanels();
    await within(birth).findByText("Parish register, folio 3.");
    expect(within(death).getByRole("button", { name: "Paste citation" })).toHaveProperty("disabled", true);
    fireEvent.click(within(birth).getByRole("button", { name: "Copy citation" }));
    await waitFor(() => expect(within(death).getByRole("button", { name: "Paste citation" })).toHaveProperty("disabled", false));
    fireEvent.click(within(death).getByRole("button", { name: "Paste citation" }));
    await waitFor(() => expect(fake.callsOf("paste_citation")).toHaveLength(1));
    expect(fake.callsOf("paste_citation")[0]).toEqual({ id: 31, data: { page_number: "folio 3" }, expectedTreeId: "tree-a", target: { kind: "fact", id: 8 }, certainty: 2 });
  });

  it("refuses a paste into another tree without asking the back end, and empties the clipboard", async () => {
    const fake = backend();
    const { birth, death } = twoPanels();
    await within(birth).findByText("Parish register, folio 3.");
    fireEvent.click(within(birth).getByRole("button", { name: "Copy citation" }));
    await waitFor(() => expect(within(death).getByRole("button", { name: "Paste citation" })).toHaveProperty("disabled", false));
    fake.answer("tree_info", { tree_id: "tree-b" });
    fireEvent.click(within(death).getByRole("button", { name: "Paste citation" }));
    await within(death).findByText(PASTE_OTHER_TREE);
    expect(fake.callsOf("paste_citation")).toHaveLength(0);
    expect(within(birth).getByRole("button", { name: "Paste citation" })).toHaveProperty("disabled", true);
  });
});

describe("the citations panel", () => {
  it("shows the rating as stars, rates through link_citation and tells an empty record what to do", async () => {
    const fake = backend();
    const { birth, death } = twoPanels();
    await within(birth).findByText("Parish register, folio 3.");
    expect(within(birth).getByRole("img", { name: "Rating: Secondary evidence" }).textContent).toBe("★★★☆");
    within(death).getByText("No citations for this Death fact yet. Use New to cite the record that supports it.");
    fireEvent.click(within(birth).getByRole("button", { name: "Rate" }));
    fireEvent.click(within(birth).getByRole("menuitemcheckbox", { name: "Direct and primary evidence" }));
    await waitFor(() => expect(fake.callsOf("link_citation")).toEqual([{ id: 31, target: { kind: "fact", id: 7 }, certainty: 3 }]));
  });
});

describe("finding an existing citation", () => {
  it("lists an attached citation as such, refuses it, and links another with no rating", async () => {
    const fake = installFakeBackend({
      list_master_sources: () => [source],
      target_citations: () => [citation(31, "folio 3")],
      source_citations: () => [citation(31, "folio 3"), citation(32, "folio 9")],
      link_citation: () => null,
    });
    const linked = vi.fn();
    render(<FindCitationDialog title="Find Source Citation for Birth of Anna Berg" target={{ kind: "fact", id: 7 }} revision={0} onClose={() => {}} onLinked={linked} />);
    const attached = await screen.findByRole("option", { name: "folio 3 — already attached" });
    fireEvent.doubleClick(attached);
    const ok = screen.getByRole("button", { name: "OK" });
    expect(ok).toHaveProperty("disabled", true);
    fireEvent.click(screen.getByRole("option", { name: "folio 9" }));
    fireEvent.click(ok);
    await waitFor(() => expect(linked).toHaveBeenCalledWith(32));
    expect(fake.callsOf("link_citation")).toEqual([{ id: 32, target: { kind: "fact", id: 7 }, certainty: 0 }]);
  });
});

describe("the sources button of a fact", () => {
  const menuOf = async (count: number) => {
    const onChanged = vi.fn();
    render(<CitationButton target={{ kind: "fact", id: 7 }} label="Birth" subject="Anna Berg" count={count} revision={0} onChanged={onChanged} />);
    fireEvent.click(screen.getByRole("button", { name: /^Birth source citations, \d+$/ }));
    const items = screen.getAllByRole("menuitem").map((item) => item.textContent);
    return { onChanged, items };
  };

  it("offers the attached list only when the fact has citations, and shows them in the citations panel", async () => {
    backend();
    expect((await menuOf(0)).items).toEqual(["Add New Source Citation…", "Use Existing Source Citation…"]);
    cleanup();
    expect((await menuOf(1)).items).toEqual(["Attached Source Citations…", "Add New Source Citation…", "Use Existing Source Citation…"]);
    fireEvent.click(screen.getByRole("menuitem", { name: "Attached Source Citations…" }));
    const dialog = screen.getByRole("dialog", { name: "Attached Source Citations for Birth of Anna Berg" });
    await within(dialog).findByText("Parish register, folio 3.");
    within(dialog).getByRole("region", { name: "Source citations of Birth of Anna Berg" });
  });

  it("links an existing citation through the find dialog, then closes it and re-fetches", async () => {
    const fake = installFakeBackend({
      list_master_sources: () => [source],
      target_citations: () => [],
      source_citations: () => [citation(31, "folio 3")],
      link_citation: () => null,
    });
    const { onChanged } = await menuOf(0);
    fireEvent.click(screen.getByRole("menuitem", { name: "Use Existing Source Citation…" }));
    const dialog = screen.getByRole("dialog", { name: "Find Source Citation for Birth of Anna Berg" });
    fireEvent.doubleClick(await within(dialog).findByRole("option", { name: "folio 3" }));
    await waitFor(() => expect(onChanged).toHaveBeenCalledTimes(1));
    expect(fake.callsOf("link_citation")).toEqual([{ id: 31, target: { kind: "fact", id: 7 }, certainty: 0 }]);
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("linking a citation to a person's record", () => {
  const anna = { id: 3, display_name: "Berg, Anna", sex: "Female", birth: "4 DEC 1850", death: null };
  const annaDetail = {
    id: 3,
    sex: "Female",
    names: [{ given: "Anna", surname: "Berg", preferred: true }],
    facts: [
      { id: 7, owner: { kind: "person", id: 3 }, tag: "BIRT", name: "Birth", date_raw: "4 DEC 1850", place: "Oslo", preferred: true },
      { id: 8, owner: { kind: "person", id: 3 }, tag: "OCCU", name: "Occupation", date_raw: "", place: null, description: "Weaver", preferred: true },
    ],
    parents: [],
    spouses: [{ person: { id: 5, display_name: "", sex: "Male" }, relationship_id: 12 }],
    children: [],
  };

  it("searches persons as typed, offers the name, facts and couples, and links a free one with no rating", async () => {
    const fake = installFakeBackend({
      list_persons: (args) => (String(args.query).startsWith("Ber") ? [anna, { id: 4, display_name: " ", sex: "Male" }] : []),
      get_person: () => annaDetail,
      link_citation: () => null,
    });
    const linked = vi.fn();
    render(<LinkCitationDialog citationId={31} linked={[{ kind: "fact", id: 7 }]} revision={0} onClose={() => {}} onLinked={linked} />);
    screen.getByText("Select a person to see their facts.");
    fireEvent.change(screen.getByRole("searchbox", { name: "Search people" }), { target: { value: "Be" } });
    fireEvent.change(screen.getByRole("searchbox", { name: "Search people" }), { target: { value: "Berg " } });
    fireEvent.click(await screen.findByRole("option", { name: "Berg, Anna — b. 04 Dec 1850" }));
    screen.getByRole("option", { name: "(unnamed)" });
    // Only the search after the last key stroke is asked, beside the first list.
    expect(fake.callsOf("list_persons")).toEqual([
      { query: "", limit: 200, offset: 0, sort: "family" },
      { query: "Berg", limit: 200, offset: 0, sort: "family" },
    ]);
    const facts = await screen.findByRole("listbox", { name: "Facts" });
    expect(within(facts).getAllByRole("option").map((option) => option.textContent)).toEqual([
      "Name",
      "Birth: 04 Dec 1850 in Oslo",
      "Occupation",
      "Relationship with (unnamed)",
    ]);
    const ok = screen.getByRole("button", { name: "OK" });
    fireEvent.click(within(facts).getByRole("option", { name: "Birth: 04 Dec 1850 in Oslo" }));
    fireEvent.doubleClick(within(facts).getByRole("option", { name: "Birth: 04 Dec 1850 in Oslo" }));
    expect(ok).toHaveProperty("disabled", true);
    fireEvent.click(within(facts).getByRole("option", { name: "Relationship with (unnamed)" }));
    fireEvent.click(ok);
    await waitFor(() => expect(linked).toHaveBeenCalledWith({ kind: "relationship", id: 12 }));
    expect(fake.callsOf("link_citation")).toEqual([{ id: 31, target: { kind: "relationship", id: 12 }, certainty: 0 }]);
  });

  it("shows a refused link unchanged and stays open", async () => {
    installFakeBackend({ list_persons: () => [anna], get_person: () => annaDetail, link_citation: () => { throw "Citation not found"; } });
    const linked = vi.fn();
    render(<LinkCitationDialog citationId={99} linked={[]} revision={0} onClose={() => {}} onLinked={linked} />);
    fireEvent.click(await screen.findByRole("option", { name: /^Berg, Anna/ }));
    fireEvent.doubleClick(await screen.findByRole("option", { name: "Name" }));
    await screen.findByText("Citation not found");
    expect(linked).not.toHaveBeenCalled();
    screen.getByRole("dialog", { name: "Link Source Citation" });
  });
});

describe("the quick source form", () => {
  it.each([
    ["trims every text and stores empty ones as nothing", { title: "  Census 1881 ", author: " ", place: " Leeds " }, { title: "Census 1881", author: null, publisher_location: "Leeds", publish_date: null }],
    ["keeps the chosen holder", { title: "Will", repositoryId: 5, callNumber: "PROB 11/2 " }, { repository_id: 5, call_number: "PROB 11/2", comments: null }],
  ])("%s", (_name, form, expected) => {
    const args = quickSourceArgs({ ...EMPTY_QUICK_SOURCE, ...form });
    expect(args).toMatchObject({ id: null, templateId: null, fieldValues: {} });
    expect(args.input).toMatchObject(expected);
  });
});
