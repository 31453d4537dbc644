// Adding relatives: the request each role sends (a new parent completes a
// one-parent set), when OK may be pressed, the dialog against the fake back
// end, and the family link table's child order rule.
import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { deferred, installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import type { EditedPerson } from "../../../src/editors/person/editedPerson";
import { NewPersonCard } from "../../../src/editors/person/NewPersonCard";
import { AddRelativeControl } from "../../../src/editors/person/PersonEditing";
import { AddRelativeDialog } from "../../../src/editors/relatives/AddRelativeDialog";
import { attachRequest, canAttach, shownAfterAdding } from "../../../src/editors/relatives/attachRequest";
import { splitTypedName } from "../../../src/editors/nameEntry";
import { wholeOrderAtLeastOne } from "../../../src/editors/relatives/familyLinks";

afterEach(() => uninstallFakeBackend());

const father = { id: 3, display_name: "Nils Berg", sex: "Male", birth: null, death: null };
const child: EditedPerson = {
  id: 6,
  sex: "Female",
  names: [{ given: "Anna", surname: "Berg", preferred: true }],
  facts: [],
  parents: [{ person: father, relationship_id: 2, nature: "birth", link_side: "father", preferred: true }],
  spouses: [],
  children: [],
};
const entry = (name: string, sex = "U", id: number | null = null) => ({ id, name, sex });

describe("the attach request", () => {
  it("joins a mother to the couple of a set that holds only a father", () => {
    expect(attachRequest("mother", child, { first: entry(" Eva Holm ", "F"), nature: "birth", status: "married" })).toEqual({
      person_id: 6,
      role: "parents",
      relationship_id: 2,
      first: { id: 3, name: "", sex: "U" },
      second: { id: null, name: "Eva Holm", sex: "F" },
      nature: "birth",
      status: "married",
    });
  });

  it("starts a new set for a father when the person has no parents, and names the other parent's couple for a child", () => {
    const orphan = { ...child, parents: [], spouses: [{ person: father, relationship_id: 8 }] };
    expect(attachRequest("father", orphan, { first: entry("Olaf Berg", "M"), nature: "adopted", status: "married" })).toMatchObject({
      role: "parents",
      relationship_id: null,
      first: { name: "Olaf Berg", sex: "M" },
      second: null,
      nature: "adopted",
    });
    expect(attachRequest("child", orphan, { first: entry("Ida"), nature: "birth", status: "married", otherParent: 8 })).toMatchObject({ role: "child", relationship_id: 8 });
    expect(attachRequest("child", orphan, { first: entry("Ida"), nature: "birth", status: "married", otherParent: "none" })).toMatchObject({ relationship_id: null });
  });

  it.each([
    ["unrelated", { first: entry("  ") }, false],
    ["unrelated", { first: entry("Ada") }, true],
    ["parents", { first: entry(""), second: entry("Eva") }, true],
    ["parents", { first: entry(""), second: entry("") }, false],
    ["spouse", { first: entry("", "U", 12) }, true],
    ["child", { first: entry(" ") }, false],
  ] as const)("OK for %s with %j is %s", (role, entries, ready) => {
    expect(canAttach(role, { nature: "birth", status: "married", ...entries })).toBe(ready);
  });

  it.each([
    ["  Anna  Maria Berg ", "Anna Maria", "Berg", ""],
    ["Cher", "Cher", "", ""],
    ["Marie Thérèse de la Tour", "Marie Thérèse", "de la Tour", ""],
    ["Ludwig van Beethoven", "Ludwig", "van Beethoven", ""],
    ["de la Tour", "", "de la Tour", ""],
    ["Vincent Van Gogh", "Vincent Van", "Gogh", ""],
    ["Jean /de la Fontaine/", "Jean", "de la Fontaine", ""],
    ["Jean  Baptiste /Fontaine/  Jr", "Jean Baptiste", "Fontaine", "Jr"],
    ["Anna /Lund", "Anna", "Lund", ""],
  ])("splits the typed name %j as the back end does", (typed, given, surname, suffix) => {
    expect(splitTypedName(typed)).toEqual({ given, surname, suffix });
  });

  it.each([
    ["0", null],
    ["1.5", null],
    ["", null],
    ["-2", null],
    ["3", 3],
    [" 12 ", 12],
  ])("a child order typed as %j saves %j", (text, order) => {
    expect(wholeOrderAtLeastOne(text)).toBe(order);
  });
});

describe("the dialogs that create persons", () => {
  it("adds an existing person as spouse with the chosen status and hands the answer on", async () => {
    const backend = installFakeBackend({
      list_persons: () => [father, { id: 6, display_name: "Anna Berg", sex: "Female", birth: null }, { id: 9, display_name: "Per Lund", sex: "Male", birth: "1870" }],
      attach_relative: () => 9,
    });
    const onCreated = vi.fn();
    render(<AddRelativeDialog role="spouse" person={child} onClose={() => {}} onCreated={onCreated} />);
    expect(screen.getByRole("heading", { name: "Add Spouse to Anna Berg" })).toBeTruthy();
    const existing = screen.getByLabelText("…or attach someone already in the tree (Index)");
    await screen.findByRole("option", { name: "Per Lund · 1870" });
    expect(screen.queryByRole("option", { name: /Anna Berg/ })).toBeNull();
    expect(screen.getByRole("option", { name: "Nils Berg · birth unknown" })).toBeTruthy();
    fireEvent.change(existing, { target: { value: "9" } });
    fireEvent.change(screen.getByLabelText("Partnership status"), { target: { value: "divorced" } });
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    await waitFor(() => expect(onCreated).toHaveBeenCalledWith(9));
    expect(backend.callsOf("attach_relative")).toEqual([
      { request: { person_id: 6, role: "spouse", relationship_id: null, first: { id: 9, name: "", sex: "U" }, second: null, nature: "birth", status: "divorced" } },
    ]);
  });

  it("keeps the child on show after adding a father, so the next parent joins the same child", async () => {
    const backend = installFakeBackend({ list_persons: () => [], attach_relative: () => 12 });
    const orphan = { ...child, parents: [] };
    const onCreated = vi.fn();
    render(<AddRelativeControl person={orphan} initial="father" onCreated={onCreated} />);
    fireEvent.change(screen.getByLabelText("Name"), { target: { value: "Olaf Berg" } });
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    await waitFor(() => expect(onCreated).toHaveBeenCalledWith(6));
    expect(backend.callsOf("attach_relative")).toHaveLength(1);
  });

  it.each([
    ["father", 6],
    ["mother", 6],
    ["parents", 6],
    ["spouse", 6],
    ["child", 6],
    ["unrelated", 12],
  ] as const)("after adding a %s the page shows person %i", (role, shown) => {
    expect(shownAfterAdding(role, 6, 12)).toBe(shown);
  });

  it("takes the name typed while the person is still being read, and adds to them once they are in", async () => {
    const backend = installFakeBackend({ list_persons: () => [], attach_relative: () => 14 });
    const onCreated = vi.fn();
    const dialog = (person: EditedPerson | null) => (
      <AddRelativeDialog role="child" person={person} personComing={person === null} onClose={() => {}} onCreated={onCreated} />
    );
    const view = render(dialog(null));
    fireEvent.change(screen.getByLabelText("Child's name"), { target: { value: "Ida Berg" } });
    expect((screen.getByRole("button", { name: "OK" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByText("Select a person first.")).toBeNull();
    view.rerender(dialog({ ...child, spouses: [{ person: father, relationship_id: 8 }] }));
    expect(screen.getByRole("heading", { name: "Add Child to Anna Berg" })).toBeTruthy();
    expect((screen.getByLabelText("Child's name") as HTMLInputElement).value).toBe("Ida Berg");
    // The other parent a child gets by default is the first spouse of the person read late.
    expect((screen.getByLabelText("Child's other parent") as HTMLSelectElement).value).toBe("8");
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    await waitFor(() => expect(onCreated).toHaveBeenCalledWith(14));
    expect(backend.callsOf("attach_relative")).toEqual([
      expect.objectContaining({ request: expect.objectContaining({ person_id: 6, role: "child", relationship_id: 8, first: { id: null, name: "Ida Berg", sex: "U" } }) }),
    ]);
  });

  it("shows a refusal inside the dialog and stays open", async () => {
    installFakeBackend({ list_persons: () => [], attach_relative: () => Promise.reject("Choose a parent relationship type from the list.") });
    render(<AddRelativeDialog role="child" person={child} onClose={() => {}} onCreated={() => {}} />);
    fireEvent.change(screen.getByLabelText("Child's name"), { target: { value: "Ida Berg" } });
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    expect((await screen.findByRole("alert")).textContent).toContain("Choose a parent relationship type from the list.");
    expect(screen.getByRole("heading", { name: "Add Child to Anna Berg" })).toBeTruthy();
  });

  it("asks for a name on the New person card, then creates the person with trimmed entries and nulls", async () => {
    const backend = installFakeBackend({ create_person: () => 44 });
    const onCreated = vi.fn();
    render(<NewPersonCard onClose={() => {}} onCreated={onCreated} />);
    fireEvent.click(screen.getByRole("button", { name: "Create person" }));
    expect((await screen.findByRole("alert")).textContent).toContain("Enter at least a given name or a surname.");
    expect(backend.callsOf("create_person")).toEqual([]);
    fireEvent.change(screen.getByLabelText("Surname"), { target: { value: "  Holm " } });
    fireEvent.change(screen.getByLabelText("Sex"), { target: { value: "F" } });
    fireEvent.change(screen.getByLabelText("Notes"), { target: { value: " Seen in 1900. " } });
    fireEvent.click(screen.getByRole("button", { name: "Create person" }));
    await waitFor(() => expect(onCreated).toHaveBeenCalledWith(44));
    expect(backend.callsOf("create_person")).toEqual([
      { given: "", surname: "Holm", sex: "F", birthDate: null, birthPlace: null, deathDate: null, deathPlace: null, note: "Seen in 1900." },
    ]);
  });

  it.each([
    ["Jean /Dupont/ Jr.", { given: "Jean", surname: "Dupont", suffix: "Jr." }],
    ["Jean /de la Fontaine/", { given: "Jean", surname: "de la Fontaine" }],
    ["Marie Thérèse de la Tour", { given: "Marie Thérèse", surname: "de la Tour" }],
  ])("adds the unrelated person %s with the name parts typed", async (typed, parts) => {
    const backend = installFakeBackend({ list_persons: () => [], create_person: () => 46 });
    const onCreated = vi.fn();
    render(<AddRelativeDialog role="unrelated" person={null} onClose={() => {}} onCreated={onCreated} />);
    fireEvent.change(screen.getByLabelText("Name (given surname)"), { target: { value: typed } });
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    await waitFor(() => expect(onCreated).toHaveBeenCalledWith(46));
    const sent = backend.callsOf("create_person")[0]!;
    expect({ given: sent.given, surname: sent.surname, ...(sent.suffix === undefined ? {} : { suffix: sent.suffix }) }).toEqual(parts);
  });

  it("keeps OK disabled while a date is being checked or was refused, and sends the date once it is accepted", async () => {
    const answer = deferred<unknown>();
    const backend = installFakeBackend({
      list_persons: () => [],
      date_check: ({ text }) => (text === "31 FEB 1900" ? { normalized: null, error: "There is no 31 February.", notes: [] } : answer.promise),
      create_person: () => 45,
    });
    const onCreated = vi.fn();
    render(<AddRelativeDialog role="unrelated" person={null} onClose={() => {}} onCreated={onCreated} />);
    fireEvent.change(screen.getByLabelText("Name (given surname)"), { target: { value: "Ida Holm" } });
    const ok = screen.getByRole("button", { name: "OK" }) as HTMLButtonElement;
    const birth = screen.getByLabelText("Birth date");
    fireEvent.focus(birth);
    fireEvent.change(birth, { target: { value: "31 FEB 1900" } });
    fireEvent.blur(birth);
    expect((await screen.findByRole("alert")).textContent).toContain("There is no 31 February.");
    expect(ok.disabled).toBe(true);
    fireEvent.submit(ok.closest("form")!);
    expect(backend.callsOf("create_person")).toEqual([]);

    fireEvent.focus(birth);
    fireEvent.change(birth, { target: { value: "44 bc" } });
    fireEvent.blur(birth);
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
    expect(ok.disabled).toBe(true);
    answer.resolve({ normalized: "44 B.C.", error: null, notes: [] });
    await waitFor(() => expect(ok.disabled).toBe(false));
    fireEvent.click(ok);
    await waitFor(() => expect(onCreated).toHaveBeenCalledWith(45));
    expect(backend.callsOf("create_person")[0]).toMatchObject({ birthDate: "44 B.C." });
  });
});
