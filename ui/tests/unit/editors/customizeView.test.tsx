// The Customize View dialog: the moves over a list, fixed tags kept, and
// what OK stores (nothing for the default view).
import { afterEach, describe, expect, it, vi } from "vitest";
import { configure, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { CustomizeViewDialog } from "../../../src/editors/facts/CustomizeViewDialog";
import { availableTypes, withMoved, withRemoved } from "../../../src/editors/facts/customizeView";
import { DEFAULT_VIEW } from "../../../src/editors/quickEditorView";

vi.setConfig({ testTimeout: 20_000 });
configure({ asyncUtilTimeout: 5_000 });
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
      { name: "info_pane", value: { individual: ["BIRT", "DEAT", "OCCU"], shared: ["MARR"] } },
      { name: "info_pane", value: null },
    ]);
  });
});
