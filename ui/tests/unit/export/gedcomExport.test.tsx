// The export screen's choices as the back end reads them, and when the
// choice selects nobody.
import { afterEach, describe, expect, it } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { GedcomExportDialog } from "../../../src/export/GedcomExportDialog";
import { DEFAULT_CHOICES, exportedLine, exportOptions, previewLine, scopeIsValid, scopeProblem, toggled, type ExportChoices } from "../../../src/export/gedcomExport";

afterEach(() => uninstallFakeBackend());

const selected: ExportChoices = { ...DEFAULT_CHOICES, scope: "selected", selectedIds: [4, 9], ancestors: true, spouses: true, filterIds: [1, 2] };

describe("GEDCOM export choices", () => {
  it.each([
    ["the entire file ignores chosen persons and relatives", { ...selected, scope: "all" as const }, { people: [], ancestors: false, descendants: false, spouses: false }],
    ["a saved filter exports its persons without relatives", { ...selected, scope: "filter" as const }, { people: [1, 2], ancestors: false, descendants: false, spouses: false }],
    ["a selection carries its relatives", selected, { people: [4, 9], ancestors: true, descendants: false, spouses: true }],
  ])("%s", (_, choices, scope) => {
    const options = exportOptions({ ...choices, excludePrivate: true, includeMedia: false }, 2026);
    expect(options).toEqual({ scope, privatizeLiving: false, excludePrivate: true, includeNotes: true, includeSources: true, includeMedia: false, currentYear: 2026 });
  });

  it.each([
    ["whole file", DEFAULT_CHOICES, null, null],
    ["filter still counting", { ...DEFAULT_CHOICES, scope: "filter" as const, filterIds: null }, null, "Counting…"],
    ["filter that failed", { ...DEFAULT_CHOICES, scope: "filter" as const, filterIds: null }, "unknown criterion", "unknown criterion"],
    ["filter with nobody", { ...DEFAULT_CHOICES, scope: "filter" as const, filterIds: [] }, null, "This filter includes no one."],
    ["filter with someone", { ...DEFAULT_CHOICES, scope: "filter" as const, filterIds: [3] }, null, null],
    ["empty selection", { ...DEFAULT_CHOICES, scope: "selected" as const }, null, "Choose at least one person to export."],
  ])("%s", (_, choices, filterError, problem) => {
    expect(scopeProblem(choices, filterError)).toBe(problem);
    expect(scopeIsValid(choices)).toBe(problem === null);
  });

  it("words the preview and the result with the back end's warnings, and toggles chosen persons", () => {
    expect(previewLine({ individuals: 3, families: 1, sources: 0, warnings: ["2 notes are private."] })).toBe(
      "Will export 3 people, 1 family and 0 sources. 2 notes are private.",
    );
    expect(exportedLine({ individuals: 3, families: 1, sources: 0, path: "/t/out.ged" }, "/t/typed.ged")).toBe("Exported 3 people and 1 family to /t/out.ged.");
    expect(previewLine({ individuals: 4683, families: 1520, sources: 12 })).toBe("Will export 4,683 people, 1,520 families and 12 sources.");
    expect(toggled(toggled([1, 2], 3), 1)).toEqual([2, 3]);
  });
});

describe("the GEDCOM export screen", () => {
  it("refuses a filter that matches nobody, then exports the selected person with the typed path", async () => {
    const backend = installFakeBackend({
      document_paths: () => ({ export: "/trees/exports" }),
      smart_filters: () => [{ id: 3, name: "Nobody", color: null, conditions: [] }],
      evaluate_person_filter: () => ({ ids: [] }),
      list_persons: () => [{ id: 8, display_name: "Ada Berg", sex: "Female" }],
      preview_export: () => ({ individuals: 1, families: 0, sources: 0, warnings: [] }),
      export_gedcom: (args) => ({ individuals: 1, families: 0, sources: 0, path: args.path, warnings: [] }),
    });
    render(<GedcomExportDialog treePath="/trees/a.qvl" selectedId={8} revision={0} onClose={() => {}} />);
    const path = (await screen.findByDisplayValue("/trees/exports")) as HTMLInputElement;
    fireEvent.click(screen.getByLabelText("Saved filter"));
    expect(await screen.findByText("This filter includes no one.")).toBeTruthy();
    const exportButton = screen.getByRole("button", { name: "Export GEDCOM" }) as HTMLButtonElement;
    expect(exportButton.disabled).toBe(true);

    fireEvent.click(screen.getByLabelText("Selected individuals"));
    expect(screen.getByText("1 chosen. Also include:")).toBeTruthy();
    expect(await screen.findByText("Will export 1 person, 0 families and 0 sources.")).toBeTruthy();
    fireEvent.change(path, { target: { value: " /trees/exports/ada.ged " } });
    fireEvent.click(exportButton);
    expect(await screen.findByText("Exported 1 person and 0 families to /trees/exports/ada.ged.")).toBeTruthy();
    expect(backend.callsOf("export_gedcom")).toEqual([
      {
        path: "/trees/exports/ada.ged",
        version: "7.0",
        options: expect.objectContaining({ scope: { people: [8], ancestors: false, descendants: false, spouses: false }, includeNotes: true }),
      },
    ]);
  });
});
