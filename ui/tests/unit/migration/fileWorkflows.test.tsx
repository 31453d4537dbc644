import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend, type FakeBackend, type FakeHandler } from "../../../src/api/fakeBackend";
import type { TreeInfo } from "../../../src/api/windowTree";
import FileWorkflowDialog, { type FileWorkflow } from "../../../src/migration/FileWorkflowDialog";

const stats = { persons: 3, relationships: 1, marriages: 1, facts: 5, master_sources: 1, citations: 1, notes: 0, media: 0, places: 1, tasks: 0 };
const tree: TreeInfo = { path: "/trees/Smith/Smith.qvl", name: "Smith", tree_id: "s1", privatized: false, stats };

let backend: FakeBackend;

function open(workflow: FileWorkflow, handlers: Record<string, FakeHandler> = {}) {
  backend = installFakeBackend(handlers);
  const props = { onClose: vi.fn(), onOpened: vi.fn(), onDuplicates: vi.fn() };
  render(<FileWorkflowDialog workflow={workflow} tree={tree} revision={0} {...props} />);
  return props;
}

// What `migration_preview` answers for a GEDCOM file with these warnings.
function preview(warnings: string[], readable = true) {
  return { source_path: "/in/more.ged", source_format: { kind: "gedcom" }, readable, records: null, file_size: 10, sha256: "", warnings, recommendations: [] };
}

const field = (label: RegExp) => screen.getByRole("textbox", { name: label }) as HTMLInputElement;

afterEach(() => uninstallFakeBackend());

describe("the file workflow dialogs", () => {
  it("backs up from the tree's backup folder and counts the archive's entries", async () => {
    open("backup", {
      document_paths: () => ({ folder: "/trees/Smith", backup: "/trees/Smith/backups", export: "/trees/Smith/exports" }),
      backup_create: () => ({ entries: [{}, {}, {}] }),
    });
    await waitFor(() => expect(field(/^New \.qvlb backup path/).value).toBe("/trees/Smith/backups"));
    fireEvent.change(field(/^New \.qvlb backup path/), { target: { value: " /trees/Smith/backups/now.qvlb " } });
    fireEvent.click(screen.getByRole("checkbox", { name: "Include copied media" }));
    fireEvent.click(screen.getByRole("button", { name: "Create backup" }));
    expect(await screen.findByText("Backup created and hashed: 3 entries.")).toBeTruthy();
    expect(backend.callsOf("backup_create")).toEqual([{ outPath: "/trees/Smith/backups/now.qvlb", includeMedia: false }]);
  });

  it("restores an inspected backup always with its media and opens the tree", async () => {
    const restored = { ...tree, path: "/trees/Back/Back.qvl", name: "Back" };
    const { onOpened } = open("restore", {
      backup_info: () => ({ entries: [{}, {}], includes_media: false }),
      backup_restore: () => ({ entries: [] }),
      tree_info: () => restored,
    });
    fireEvent.change(field(/^Quorvel backup file/), { target: { value: "/b/Smith.qvlb" } });
    fireEvent.click(screen.getByRole("button", { name: "Inspect and verify backup" }));
    expect(await screen.findByText("2 verified entries · Database only")).toBeTruthy();
    fireEvent.change(field(/^Quorvel backup file/), { target: { value: "/b/Other.qvlb" } });
    expect(screen.queryByText(/verified entries/)).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Inspect and verify backup" }));
    fireEvent.change(await screen.findByRole("textbox", { name: /^New \.qvl restore destination/ }), { target: { value: "/trees/Back/Back.qvl" } });
    // The restored tree takes the open one's place only when the user says so.
    const ask = vi.spyOn(window, "confirm").mockReturnValue(false);
    fireEvent.click(screen.getByRole("button", { name: "Restore and open" }));
    expect(ask).toHaveBeenCalledWith("Restore into a new tree and open it in this window? “Smith” will be closed; its file is not changed.");
    expect(backend.callsOf("backup_restore")).toEqual([]);
    ask.mockReturnValue(true);
    fireEvent.click(screen.getByRole("button", { name: "Restore and open" }));
    await waitFor(() => expect(onOpened).toHaveBeenCalledWith(restored));
    ask.mockRestore();
    expect(backend.callsOf("backup_restore")).toEqual([{ backupPath: "/b/Other.qvlb", destTreePath: "/trees/Back/Back.qvl", includeMedia: true }]);
    expect(screen.getByText("Backup restored and opened.")).toBeTruthy();
  });

  it("reminds of a backup before merging, lists the first 50 of 120 errors and leads to the duplicates", async () => {
    const errors = Array.from({ length: 120 }, (_, index) => `Line ${index + 1}: unknown tag`);
    const { onClose, onDuplicates } = open("merge", {
      backup_status: () => ({ last_success: null }),
      auto_backup_now: () => ({ ok: true }),
      migration_preview: () => preview([]),
      merge_gedcom: () => ({ individuals: 3, families: 1, sources: 2, media: 0, notes: 4, errors }),
    });
    expect(await screen.findByText(/No backup yet\.$/)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Back Up Now" }));
    await waitFor(() => expect(backend.callsOf("auto_backup_now")).toHaveLength(1));
    expect(screen.getByText(/is added to Smith\. Existing records are not changed\./)).toBeTruthy();
    const merge = screen.getByRole("button", { name: "Merge" }) as HTMLButtonElement;
    expect(merge.disabled).toBe(true);
    fireEvent.change(field(/^GEDCOM file/), { target: { value: " /in/more.ged " } });
    const outside = screen.getByRole("checkbox", { name: "Also link the media files that lie outside the file's folder" });
    expect((outside as HTMLInputElement).checked).toBe(false);
    fireEvent.click(merge);
    const result = await screen.findByRole("status");
    expect(backend.callsOf("merge_gedcom")).toEqual([{ path: "/in/more.ged", mediaOutsideFolder: false }]);
    expect(within(result).getByText("Merged 3 people, 1 family, 2 sources and 4 notes.")).toBeTruthy();
    expect(within(result).getByText("120 items could not be imported")).toBeTruthy();
    expect(within(result).getAllByRole("listitem", { hidden: true })).toHaveLength(50);
    expect(screen.queryByText("Back up first?")).toBeNull();
    fireEvent.click(within(result).getByRole("button", { name: "Review possible duplicates…" }));
    expect(onClose).toHaveBeenCalled();
    expect(onDuplicates).toHaveBeenCalled();
  });

  it("refuses a file the import would refuse and asks before merging one with problems", async () => {
    const duplicated = "Two person records in this file have the same identifier, @I1@.";
    const cut = "This file stops in the middle of line 5 (\"1 NA\"), with no 0 TRLR after it: it was cut off there.";
    const answers = [preview([duplicated], false), preview([cut]), preview([cut])];
    open("merge", {
      backup_status: () => ({ last_success: null }),
      migration_preview: () => answers.shift(),
      merge_gedcom: () => ({ individuals: 1, families: 0, sources: 0, media: 0, notes: 0, errors: [] }),
    });
    fireEvent.change(field(/^GEDCOM file/), { target: { value: "/in/more.ged" } });
    fireEvent.click(screen.getByRole("button", { name: "Merge" }));
    const alert = await screen.findByRole("alert");
    expect(within(alert).getByText("This file cannot be imported")).toBeTruthy();
    expect(within(alert).getByText(duplicated)).toBeTruthy();
    expect(backend.callsOf("merge_gedcom")).toEqual([]);

    const ask = vi.spyOn(window, "confirm").mockReturnValue(false);
    fireEvent.click(screen.getByRole("button", { name: "Merge" }));
    await waitFor(() => expect(ask).toHaveBeenCalledWith(`This file has a problem:\n\n• ${cut}\n\nMerge it into Smith anyway?`));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(backend.callsOf("merge_gedcom")).toEqual([]);
    ask.mockReturnValue(true);
    fireEvent.click(screen.getByRole("button", { name: "Merge" }));
    expect(await screen.findByText("Merged 1 person, 0 families, 0 sources and 0 notes.")).toBeTruthy();
    expect(backend.callsOf("merge_gedcom")).toEqual([{ path: "/in/more.ged", mediaOutsideFolder: false }]);
    ask.mockRestore();
  });
});
