// The profile's edit rows of automatic reference numbers against the fake
// back end: the person's and the couple's numbers listed as automatic, and
// a number made a manual fact only after the question, the new fact opened.
import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import type { EditedPerson, EditedRelative } from "../../../src/editors/person/editedPerson";
import { ProfileEditLists, type EditSelection } from "../../../src/people/profile/ProfileEditLists";

afterEach(() => {
  uninstallFakeBackend();
  vi.restoreAllMocks();
});

const person = { id: 6, sex: "Female", names: [{ given: "Anna", surname: "Berg", preferred: true }], facts: [], parents: [], children: [], spouses: [], notes: [], auto_reference: 17 } as unknown as EditedPerson;
const spouse = { relationship_id: 9, person: { id: 3, display_name: "Nils Berg", sex: "Male" } } as unknown as EditedRelative;

function lists(selection: EditSelection | null, onSelection: (next: EditSelection | null) => void = () => {}) {
  return (
    <ProfileEditLists
      person={person}
      ordered={[]}
      couples={[{ spouse, facts: [], auto_reference: "R4" }]}
      homeCountry=""
      selection={selection}
      revision={0}
      readOnly={false}
      onSelection={onSelection}
      onAddFact={() => {}}
      onChanged={() => {}}
    />
  );
}

describe("the profile's reference-number rows", () => {
  it("lists the person's and the couple's automatic numbers and opens the row chosen", () => {
    installFakeBackend({});
    const chosen: (EditSelection | null)[] = [];
    render(lists(null, (next) => chosen.push(next)));
    const personal = screen.getByRole("list", { name: "Personal information" });
    fireEvent.click(within(personal).getByRole("button", { name: /^Person ID\s*17\s*automatic$/ }));
    const shared = screen.getByRole("list", { name: "Shared with Nils Berg" });
    fireEvent.click(within(shared).getByRole("button", { name: /^Relationship ID\s*R4\s*automatic$/ }));
    expect(chosen).toEqual(["ref", "rel-ref:9"]);
    expect(screen.getByText("No shared facts yet.")).toBeTruthy();
  });

  it("makes the couple's number a manual fact after the question and opens it", async () => {
    const fake = installFakeBackend({ add_fact: () => 55 });
    const confirm = vi.spyOn(window, "confirm").mockReturnValueOnce(false).mockReturnValueOnce(true);
    const chosen: (EditSelection | null)[] = [];
    render(lists("rel-ref:9", (next) => chosen.push(next)));
    const panel = document.getElementById("m-edit-panel-rel-ref-9")!;
    fireEvent.focus(within(panel).getByRole("textbox", { name: "Number" }));
    const edit = within(panel).getByRole("button", { name: "Edit Reference Number" });
    fireEvent.click(edit);
    expect(confirm).toHaveBeenLastCalledWith(
      "Do you want to edit this automatic reference number? It becomes a manual Relationship ID that automatic numbering will no longer change.",
    );
    expect(fake.callsOf("add_fact")).toHaveLength(0);
    fireEvent.click(edit);
    await waitFor(() => expect(chosen).toEqual([55]));
    expect(fake.callsOf("add_fact")).toEqual([
      { input: { owner: { kind: "relationship", id: 9 }, tag: "REFNU", date_text: null, place: null, description: "R4", status: null, preferred: false, private: false } },
    ]);
  });
});
