// Manage Facts and the fact-type editor on an existing type: the words for
// each kind, what a built-in type lets change, what is sent on saving and
// deleting, and the messages that go to the shell.
import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { ManageFactsDialog } from "../../../src/editors/facts/ManageFactsDialog";
import { classChoices, factClassLabel } from "../../../src/editors/facts/factTypeSentence";

afterEach(() => uninstallFakeBackend());

const types = [
  { tag: "_APPR", name: "Apprenticeship", class: "person_event", custom: true, usage: 2, sentence_format: "[person] was apprenticed< as [value]>." },
  { tag: "BIRT", name: "Birth", class: "person_event", custom: false, usage: 5, sentence_format: null },
  { tag: "_GUILD", name: "Guild", class: "relationship_attribute", custom: true, usage: 0, sentence_format: "[person] joined a guild." },
  { tag: "SLGS", name: "LDS Sealing to Spouse", class: "relationship_lds", custom: false, usage: 0, sentence_format: null },
];

function manage() {
  const backend = installFakeBackend({ fact_type_usage: () => types, save_fact_type: ({ tag }) => tag ?? "_NEW1", delete_fact_type: () => null });
  const onDone = vi.fn();
  render(<ManageFactsDialog revision={1} onClose={() => {}} onDone={onDone} />);
  return { backend, onDone };
}

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;

describe("fact types", () => {
  it.each([
    ["person_event", "Individual event"],
    ["person_attribute", "Individual fact"],
    ["relationship_event", "Shared event"],
    ["relationship_attribute", "Shared fact"],
    ["relationship_lds", "Shared LDS"],
    ["person_ordinance_lds", "Individual LDS"],
    ["person_other", "Individual fact"],
  ])("a %s type reads %s", (factClass, label) => {
    expect(factClassLabel(factClass)).toBe(label);
  });

  it("offers a type's own kind beside the four", () => {
    expect(classChoices("person_event")).toHaveLength(4);
    expect(classChoices("relationship_lds").at(-1)).toEqual(["relationship_lds", "Shared LDS"]);
  });

  it("lists the types, finds them by name and deletes only a custom one nothing uses", async () => {
    const { backend, onDone } = manage();
    const table = await screen.findByRole("table");
    expect(within(table).getAllByRole("row").map((row) => row.textContent)).toEqual([
      "FactTypeBuilt-in / CustomUsed",
      "ApprenticeshipIndividual eventCustom2",
      "BirthIndividual eventBuilt-in5",
      "GuildShared factCustom0",
      "LDS Sealing to SpouseShared LDSBuilt-in0",
    ]);
    fireEvent.click(screen.getByRole("row", { name: /^Birth/ }));
    expect([button("Delete").disabled, button("Delete").title]).toEqual([true, "Built-in facts cannot be deleted"]);
    expect(screen.getByText("No sentence format.")).toBeTruthy();
    fireEvent.click(screen.getByRole("row", { name: /^Apprenticeship/ }));
    expect([button("Delete").disabled, button("Delete").title]).toEqual([true, "Only unused facts can be deleted"]);
    expect(screen.getByText("Sentence: Mira Vale was apprenticed as a cooper.")).toBeTruthy();

    fireEvent.change(screen.getByRole("searchbox", { name: "Find fact" }), { target: { value: "gui" } });
    expect(within(table).getAllByRole("row")).toHaveLength(2);
    fireEvent.click(screen.getByRole("row", { name: /^Guild/ }));
    expect(screen.getByText("Sentence: Mira Vale and Tom Ash joined a guild.")).toBeTruthy();
    fireEvent.click(button("Delete"));
    await waitFor(() => expect(onDone).toHaveBeenCalledWith("Deleted fact “Guild”."));
    expect(backend.callsOf("delete_fact_type")).toEqual([{ tag: "_GUILD" }]);
  });

  it("edits a custom type's label, kind and sentence under its own tag", async () => {
    const { backend, onDone } = manage();
    fireEvent.doubleClick(await screen.findByRole("row", { name: /^Apprenticeship/ }));
    const editor = screen.getByRole("dialog", { name: "Edit Fact — Apprenticeship" });
    expect(within(editor).getByText("Used by 2 fact(s): it can switch between event and fact, but not between individual and shared.")).toBeTruthy();
    fireEvent.change(within(editor).getByLabelText("Fact label"), { target: { value: "  Apprenticeship term " } });
    fireEvent.change(within(editor).getByLabelText("Fact type"), { target: { value: "person_attribute" } });
    fireEvent.change(within(editor).getByLabelText("Sentence"), { target: { value: "[person] served an apprenticeship< as [value]>." } });
    expect(within(editor).getByText("Preview: Mira Vale served an apprenticeship as a cooper.")).toBeTruthy();
    fireEvent.click(within(editor).getByRole("button", { name: "OK" }));
    await waitFor(() => expect(onDone).toHaveBeenCalledWith("Saved fact “Apprenticeship term”."));
    expect(backend.callsOf("save_fact_type")).toEqual([
      { tag: "_APPR", input: { name: "Apprenticeship term", class: "person_attribute", sentence_format: "[person] served an apprenticeship< as [value]>." } },
    ]);
    expect(screen.queryByRole("dialog", { name: /^Edit Fact/ })).toBeNull();
    expect(screen.getByRole("row", { name: /^Apprenticeship/ }).getAttribute("aria-selected")).toBe("true");
  });

  it("lets a built-in type change its sentence only, and shows a refusal unchanged", async () => {
    const { backend } = manage();
    backend.handle("save_fact_type", () => {
      throw "Enter a fact name";
    });
    fireEvent.click(await screen.findByRole("row", { name: /^Birth/ }));
    fireEvent.click(button("Edit…"));
    const editor = screen.getByRole("dialog", { name: "Edit Fact — Birth" });
    expect((within(editor).getByLabelText("Fact label") as HTMLInputElement).disabled).toBe(true);
    expect((within(editor).getByLabelText("Fact type") as HTMLSelectElement).disabled).toBe(true);
    // A type without a sentence of its own starts with none, so saving keeps it so unless one is typed.
    expect((within(editor).getByLabelText("Sentence") as HTMLInputElement).value).toBe("");
    expect(within(editor).getByText("Preview: —")).toBeTruthy();
    fireEvent.change(within(editor).getByLabelText("Sentence"), { target: { value: "[person] was born< on [date]>." } });
    fireEvent.click(within(editor).getByRole("button", { name: "OK" }));
    expect(await within(editor).findByText("Enter a fact name")).toBeTruthy();
    expect(backend.callsOf("save_fact_type")).toEqual([{ tag: "BIRT", input: { name: "Birth", class: "person_event", sentence_format: "[person] was born< on [date]>." } }]);
  });
});
