// The Customize View dialog: the moves over a list, fixed tags kept, and
// what OK stores (nothing for the default view).
import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { CustomizeViewDialog } from "../../../src/editors/facts/CustomizeViewDialog";
import { availableTypes, withMoved, withRemoved } from "../../../src/editors/facts/customizeView";
import { DEFAULT_VIEW } from "../../../src/editors/quickEditorView";

afterEach(() => uninstallFakeBackend());

const types = [
  { tag: "BIRT", name: "Birth", class: "person_event" },
  { tag: "NAME", name: "Name", class: "person_attribute" },
  { tag: "OCCU", name: "Occupation", class: "person_attribute" },
  { tag: "RESI", name: "Residence", class: "person_event" },
  { tag: "DIV", name: "Divorce", class: "relationship_event" },
];

describe("customizing the quick editor", () => {
  it("offers only unselected types of the list's kind and never removes a fixed tag", () => {
    const rows = types.map((type) => ({ tag: type.tag, name: type.name, fact_class: type.class }));
    expect(availableTypes(rows, { individual: ["BIRT", "DEAT", "RESI"], shared: ["MARR"] }, "individual").map((type) => type.tag)).toEqual(["OCCU"]);
    expect(availableTypes(rows, DEFAULT_VIEW, "shared").map((type) => type.tag)).toEqual(["DIV"]);
    expect(withRemoved(DEFAULT_VIEW, "individual", "BIRT")).toBe(DEFAULT_VIEW);
    expect(withMoved({ individual: ["BIRT", "DEAT", "OCCU"], shared: ["MARR"] }, "individual", "OCCU", -1).individual).toEqual(["BIRT", "OCCU", "DEAT"]);
    expect(withMoved(DEFAULT_VIEW, "individual", "BIRT", -1)).toBe(DEFAULT_VIEW);
  });

  it("stores the chosen view, and null once it is back to the default", async () => {
    const backend = installFakeBackend({ list_fact_types: () => types, ui_setting_set: () => null });
    const onSaved = vi.fn();
    const { unmount } = render(<CustomizeViewDialog view={DEFAULT_VIEW} onClose={() => {}} onSaved={onSaved} />);
    fireEvent.doubleClick(await screen.findByRole("option", { name: "Occupation" }));
    expect(screen.getByRole("listbox", { name: "Selected individual facts:" }).textContent).toBe("BirthDeathOccupation");
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledTimes(1));
    unmount();

    render(<CustomizeViewDialog view={{ individual: ["BIRT", "DEAT", "OCCU"], shared: ["MARR"] }} onClose={() => {}} onSaved={onSaved} />);
    fireEvent.click(await screen.findByRole("option", { name: "Occupation" }));
    fireEvent.click(screen.getByRole("button", { name: "Remove from selected individual facts" }));
    fireEvent.click(screen.getByRole("option", { name: "Birth" }));
    expect((screen.getByRole("button", { name: "Remove from selected individual facts" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledTimes(2));
    expect(backend.callsOf("ui_setting_set")).toEqual([
      { name: "info_pane", value: JSON.stringify({ individual: ["BIRT", "DEAT", "OCCU"], shared: ["MARR"] }) },
      { name: "info_pane", value: null },
    ]);
  });

  it("appends a new custom fact to the list of its kind, highlighted, and renders its sentence without empty parts", async () => {
    const backend = installFakeBackend({ list_fact_types: () => types, save_fact_type: () => "_CUST1", ui_setting_set: () => null });
    const onSaved = vi.fn();
    render(<CustomizeViewDialog view={DEFAULT_VIEW} onClose={() => {}} onSaved={onSaved} />);
    await screen.findByRole("option", { name: "Occupation" });
    fireEvent.click(screen.getByRole("button", { name: "New Custom Fact..." }));
    fireEvent.change(screen.getByLabelText("Fact label"), { target: { value: "  Apprenticeship " } });
    fireEvent.change(screen.getByLabelText("Fact type"), { target: { value: "relationship_event" } });
    expect(screen.getByText("Preview: Mira Vale and Tom Ash a cooper on 12 Mar 1870 in Oakford.")).toBeTruthy();
    expect(screen.getByText("Without date or place: Mira Vale and Tom Ash a cooper.")).toBeTruthy();
    fireEvent.click(screen.getAllByRole("button", { name: "OK" }).at(-1)!);
    const added = await screen.findByRole("option", { name: "Apprenticeship", selected: true });
    expect(added.closest("[role=listbox]")?.getAttribute("aria-label")).toBe("Selected shared facts:");
    expect(backend.callsOf("save_fact_type")).toEqual([
      { tag: null, input: { name: "Apprenticeship", class: "relationship_event", sentence_format: "[person] <[value] >< on [date]>< in [place]>." } },
    ]);
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalledTimes(1));
    expect(backend.callsOf("ui_setting_set").at(-1)).toEqual({ name: "info_pane", value: JSON.stringify({ individual: ["BIRT", "DEAT"], shared: ["MARR", "_CUST1"] }) });
  });
});
