// Edit Person and Edit Relationship against the fake back end: whose record
// the dialog names, the tab counts, deleting a fact after the question, and
// a name saved once though the field loses focus while it is saved, and
// a couple's type change sent with the status and orders left alone.
import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { deferred, installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { EditRecordDialog } from "../../../src/editors/records/EditRecordDialog";
import { EditSelectedRecord } from "../../../src/editors/records/EditSelectedRecord";
import { recordSubject, tabCaption } from "../../../src/editors/records/editRecordWords";

afterEach(() => {
  uninstallFakeBackend();
  vi.restoreAllMocks();
});

const named = (given: string, surname: string) => ({ names: [{ given, surname, preferred: true }] });
const fact = (id: number, tag: string, name: string, owner: { kind: "person" | "relationship"; id: number }) => ({
  id, owner, tag, name, date_raw: "1850", place: "Leeds", preferred: true,
});
const anna = {
  id: 6, sex: "Female", ...named("Anna", "Berg"), parents: [], children: [], notes: [{ id: 1, text: "Seen in the census" }],
  facts: [fact(70, "BIRT", "Birth", { kind: "person", id: 6 }), fact(71, "DEAT", "Death", { kind: "person", id: 6 })],
  spouses: [{ person: { id: 3, display_name: "Nils Berg", sex: "Male" }, relationship_id: 9 }],
};

function fakeTree() {
  return installFakeBackend({
    get_person: () => anna,
    get_relationship: () => ({ relationship: { id: 9, person1_id: 6, person2_id: null }, facts: [], notes: [], couple_type: "spouse", couple_status: "ongoing" }),
    media_for: () => [],
    list_web_links: () => [{ id: 2, target: { kind: "person", id: 6 }, title: "Census", url: "https://example.org" }],
    list_tasks: () => [],
    target_citations: () => [],
    list_master_sources: () => [],
    list_repositories: () => [],
    delete_fact: () => null,
    update_relationship: () => null,
  });
}

describe("the record's words", () => {
  it.each([
    ["a person", "person", named("Anna", "Berg"), "none", "Anna Berg"],
    ["a person without a name", "person", { names: [] }, "none", "(unnamed)"],
    ["a couple", "relationship", named("Anna", "Berg"), named("Nils", "Berg"), "Anna Berg and Nils Berg"],
    ["a couple without a second partner", "relationship", named("Anna", "Berg"), "none", "Anna Berg and [No Spouse Entered]"],
    ["a couple still loading", "relationship", null, null, "… and …"],
  ] as const)("names %s", (_case, kind, first, second, expected) => {
    expect(recordSubject(kind, first, second)).toBe(expected);
  });

  it("leaves a count out while it is unknown or 0", () => {
    expect([tabCaption("Facts", 4), tabCaption("Notes", 0), tabCaption("Media", null)]).toEqual(["Facts 4", "Notes", "Media"]);
  });
});

describe("Edit Person", () => {
  it("counts the tabs, starts at Name and deletes the selected fact only after the question", async () => {
    const fake = fakeTree();
    const confirm = vi.spyOn(window, "confirm").mockReturnValueOnce(false).mockReturnValueOnce(true);
    render(<EditRecordDialog record={{ kind: "person", id: 6 }} revision={0} onClose={() => {}} onChanged={() => {}} />);
    // Its two facts; the Name and Sex rows are no facts.
    await screen.findByRole("tab", { name: "Facts 2" });
    await screen.findByRole("tab", { name: "Web Links 1" });
    expect(screen.getByRole("tab", { name: "Notes 1" })).toBeTruthy();
    expect(screen.getByRole("tab", { name: "Tasks" })).toBeTruthy();
    expect(screen.getByRole("heading", { name: "Anna Berg - Events / Attributes" })).toBeTruthy();
    expect(screen.getByRole("region", { name: "Source citations of Name of Anna Berg" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Delete fact" })).toHaveProperty("disabled", true);
    fireEvent.click(screen.getByRole("cell", { name: "Death" }));
    fireEvent.click(screen.getByRole("button", { name: "Delete fact" }));
    expect(confirm).toHaveBeenLastCalledWith("Delete the Death fact? You can undo this with Ctrl+Z.");
    expect(fake.callsOf("delete_fact")).toHaveLength(0);
    fireEvent.click(screen.getByRole("button", { name: "Delete fact" }));
    await waitFor(() => expect(fake.callsOf("delete_fact")).toEqual([{ id: 71 }]));
  });
});

describe("the name field", () => {
  it("saves a name once when the field loses focus while the save is on its way", async () => {
    const fake = fakeTree();
    const answer = deferred();
    fake.handle("save_person", () => answer.promise);
    render(<EditRecordDialog record={{ kind: "person", id: 6 }} revision={0} onClose={() => {}} onChanged={() => {}} />);
    const field = await screen.findByRole("combobox", { name: "Name" });
    // Typed into before the person is in, the field would take her name back.
    await waitFor(() => expect(field).toHaveProperty("value", "Anna Berg"));
    fireEvent.change(field, { target: { value: "Anna Maria Berg" } });
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.blur(field);
    answer.resolve(null);
    await waitFor(() => expect(field).toHaveProperty("disabled", false));
    expect(fake.callsOf("save_person")).toHaveLength(1);
  });
});

describe("Edit Relationship", () => {
  it("names the missing partner, says there are no shared facts and sends a type change alone", async () => {
    const fake = fakeTree();
    render(<EditRecordDialog record={{ kind: "relationship", id: 9 }} revision={0} onClose={() => {}} onChanged={() => {}} />);
    await screen.findByText("Anna Berg and [No Spouse Entered]");
    screen.getByText("No shared facts yet. Click ✚ to add a Marriage or another shared fact.");
    screen.getByText("Select a fact to edit it, or click ✚ to add one.");
    fireEvent.change(screen.getByRole("combobox", { name: "Relationship type" }), { target: { value: "partner" } });
    await waitFor(() => expect(fake.callsOf("update_relationship")).toEqual([{ id: 9, status: null, nature: "partner", order1: null, order2: null }]));
  });
});

describe("Edit Relationship's media", () => {
  it("links a file chosen with New at once, a typed one with Link, and unlinks only after the question", async () => {
    const fake = fakeTree();
    const linked: { id: number; file_name: string; caption: string | null; exists: boolean }[] = [];
    fake.handle("choose_path", () => "/home/anna/wedding.png");
    fake.handle("media_add", ({ sourcePath }) => {
      linked.push({ id: 40 + linked.length, file_name: `media/${String(sourcePath).split("/").pop()}`, caption: null, exists: true });
      return linked.at(-1);
    });
    fake.handle("media_for", () => [...linked]);
    fake.handle("media_remove_link", () => null);
    const confirm = vi.spyOn(window, "confirm").mockReturnValueOnce(false).mockReturnValueOnce(true);
    render(<EditRecordDialog record={{ kind: "relationship", id: 9 }} revision={0} onClose={() => {}} onChanged={() => {}} />);
    fireEvent.click(await screen.findByRole("tab", { name: "Media" }));
    screen.getByText("Click the New button to add media for this relationship.");
    fireEvent.click(screen.getByRole("button", { name: "New…" }));
    await waitFor(() => expect(fake.callsOf("media_add")).toEqual([{ sourcePath: "/home/anna/wedding.png", target: { kind: "relationship", id: 9 }, caption: null }]));
    const field = screen.getByRole("textbox", { name: "Media file for this relationship" });
    fireEvent.change(field, { target: { value: " /home/anna/church.jpg " } });
    fireEvent.click(screen.getByRole("button", { name: "Link" }));
    await waitFor(() => expect(fake.callsOf("media_add")).toHaveLength(2));
    expect(fake.callsOf("media_add")[1]).toEqual({ sourcePath: "/home/anna/church.jpg", target: { kind: "relationship", id: 9 }, caption: null });
    await waitFor(() => expect(field).toHaveProperty("value", ""));
    const unlink = await screen.findByRole("button", { name: "Unlink media/wedding.png from this relationship" });
    expect(screen.getByRole("columnheader", { name: "Relationship media" })).toBeTruthy();
    fireEvent.click(unlink);
    expect(confirm).toHaveBeenLastCalledWith("Unlink media/wedding.png from this relationship? The file stays in Media. You can undo this with Ctrl+Z.");
    expect(fake.callsOf("media_remove_link")).toHaveLength(0);
    fireEvent.click(unlink);
    await waitFor(() => expect(fake.callsOf("media_remove_link")).toEqual([{ mediaId: 40, target: { kind: "relationship", id: 9 } }]));
  });
});

describe("Edit Relationship of the selected person", () => {
  it("edits the couple on show, and the first couple when none is named or it is not the person's", async () => {
    const twice = { ...anna, spouses: [...anna.spouses, { person: { id: 4, display_name: "Per Lund", sex: "Male" }, relationship_id: 12 }] };
    for (const [named, edited] of [
      [12, 12],
      [null, 9],
      [77, 9],
    ] as const) {
      const backend = installFakeBackend({ get_person: () => twice, get_relationship: () => new Promise(() => {}), media_for: () => [] });
      const { unmount } = render(<EditSelectedRecord kind="relationship" personId={6} relationshipId={named} revision={1} onClose={() => {}} onChanged={() => {}} />);
      await waitFor(() => expect(backend.callsOf("get_relationship")).toEqual([{ id: edited }]));
      unmount();
      uninstallFakeBackend();
    }
  });
});
