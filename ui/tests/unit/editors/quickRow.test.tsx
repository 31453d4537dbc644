// The in-place fact fields of a quick row against the fake back end: what
// each commit sends, the genealogy warning question, and failures shown
// unchanged.
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { deferred, installFakeBackend, uninstallFakeBackend, type FakeHandler } from "../../../src/api/fakeBackend";
import { QuickRow } from "../../../src/editors/facts/QuickRow";
import type { EditedFact, EditedPerson } from "../../../src/editors/person/editedPerson";

afterEach(() => uninstallFakeBackend());

const checks: Record<string, FakeHandler> = {
  date_check: (args) => ({ normalized: String(args.text), error: null, notes: [] }),
  place_check: (args) => ({ normalized: String(args.text), country_code: null, error: null }),
  place_suggestions: () => [],
};

const mother = { id: 2, display_name: "Eva Holm", sex: "Female", birth: "1900", death: null };
const person: EditedPerson = {
  id: 1,
  sex: "Male",
  names: [{ given: "Nils", surname: "Berg", preferred: true }],
  facts: [],
  parents: [{ person: mother, relationship_id: 5, nature: "birth", link_side: "mother", preferred: true }],
  spouses: [],
  children: [],
};
const birth: EditedFact = { id: 9, owner: { kind: "person", id: 1 }, tag: "BIRT", name: "Birth", date_raw: "ABT 1920", place: "Oslo", description: null, preferred: true };

function row(fact: EditedFact | null, onChanged = () => {}) {
  return render(
    <QuickRow caption="Birth" name="Birth" tag="BIRT" fact={fact} owner={{ kind: "person", id: 1 }} warnFor={{ person }} subject={{ person: "Nils Berg" }} revision={0} onChanged={onChanged} />,
  );
}

function commit(label: string, value: string) {
  const field = screen.getByLabelText(label);
  fireEvent.focus(field);
  fireEvent.change(field, { target: { value } });
  fireEvent.blur(field);
}

describe("a quick row", () => {
  it("creates the fact as preferred when a date is typed into an empty row", async () => {
    const backend = installFakeBackend({ ...checks, add_fact: () => 31 });
    const onChanged = vi.fn();
    row(null, onChanged);
    commit("Birth date", "4 Dec 1920");
    await waitFor(() => expect(onChanged).toHaveBeenCalled());
    expect(backend.callsOf("add_fact")).toEqual([
      { input: { owner: { kind: "person", id: 1 }, tag: "BIRT", date_text: "04 Dec 1920", place: null, description: null, status: null, private: false, preferred: true } },
    ]);
  });

  it("keeps the stored date exactly when only the place changes, and deletes the fact once every field is emptied", async () => {
    const backend = installFakeBackend({ ...checks, update_fact: () => null, delete_fact: () => null });
    row(birth);
    commit("Birth place", "Bergen");
    await waitFor(() => expect(backend.callsOf("update_fact")).toHaveLength(1));
    expect(backend.callsOf("update_fact")[0]).toMatchObject({ id: 9, preserveDate: true, input: { date_text: "Abt. 1920", place: "Bergen" } });
    commit("Birth date", "");
    commit("Birth place", "");
    await waitFor(() => expect(backend.callsOf("delete_fact")).toEqual([{ id: 9 }]));
    expect(backend.callsOf("update_fact")).toHaveLength(1);
  });

  it("saves a date checked while the place is being typed without the half-typed place, which its own commit saves", async () => {
    const dateChecked = deferred<unknown>();
    const backend = installFakeBackend({ ...checks, date_check: () => dateChecked.promise, update_fact: () => null });
    row(birth);
    commit("Birth date", "1921");
    const place = screen.getByLabelText("Birth place") as HTMLInputElement;
    fireEvent.focus(place);
    fireEvent.change(place, { target: { value: "Ber" } });
    await act(async () => dateChecked.resolve({ normalized: "1921", error: null, notes: [] }));
    await waitFor(() => expect(backend.callsOf("update_fact")).toHaveLength(1));
    expect(backend.callsOf("update_fact")[0]).toMatchObject({ id: 9, input: { date_text: "1921", place: "Oslo" } });
    expect(place.value).toBe("Ber");
    fireEvent.change(place, { target: { value: "Bergen" } });
    fireEvent.blur(place);
    await waitFor(() => expect(backend.callsOf("update_fact")).toHaveLength(2));
    expect(backend.callsOf("update_fact")[1]).toMatchObject({ id: 9, input: { date_text: "1921", place: "Bergen" } });
  });

  it("asks before saving a birth 12 years after the mother's; Cancel puts the date back, Save Anyway saves it", async () => {
    const backend = installFakeBackend({ ...checks, add_fact: () => 40 });
    row(null);
    commit("Birth date", "1912");
    const question = await screen.findByRole("alertdialog", { name: "Genealogy warning" });
    expect(question.textContent).toContain("Nils Berg — Birth: 1912");
    expect(question.textContent).toContain("⚠ The birth date occurred before his/her mother (Eva Holm) was 13.");
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect((screen.getByLabelText("Birth date") as HTMLInputElement).value).toBe(""));
    expect(backend.callsOf("add_fact")).toEqual([]);

    commit("Birth date", "1912");
    await screen.findByRole("alertdialog", { name: "Genealogy warning" });
    fireEvent.click(screen.getByRole("button", { name: "Save Anyway" }));
    await waitFor(() => expect(backend.callsOf("add_fact")).toHaveLength(1));
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it("shows a refused save's text unchanged and keeps the typed value for a retry", async () => {
    installFakeBackend({ ...checks, update_fact: () => Promise.reject("The fact no longer exists.") });
    row(birth);
    commit("Birth description", "at home");
    expect((await screen.findByRole("alert")).textContent).toBe("The fact no longer exists.");
    expect((screen.getByLabelText("Birth description") as HTMLInputElement).value).toBe("at home");
    // Put back as stored, the row has nothing to save and the old refusal goes.
    commit("Birth description", "");
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
  });
});
