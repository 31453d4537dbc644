import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend, type FakeBackend, type FakeHandler } from "../../../src/api/fakeBackend";
import MigrationWorkspace from "../../../src/migration/MigrationWorkspace";
import type { MigrationPreview, MigrationResult } from "../../../src/migration/migrationTypes";
import { setPreferences } from "../../../src/prefs/store";
import { windowTree } from "../../../src/api/windowTree";

const counts = { individuals: 3010, families: 1422, sources: 0, media: 0, notes: 1 };

function previewOf(path: string, changes: Partial<MigrationPreview> = {}): MigrationPreview {
  return {
    source_path: path,
    source_format: { kind: "gedcom", version: "5.5" },
    readable: true,
    records: counts,
    file_size: 499_666,
    sha256: "80c9c7",
    warnings: [],
    recommendations: ["Import into a new .qvl document, validate counts, then review duplicates."],
    ...changes,
  };
}

const stats = { persons: 3010, relationships: 0, marriages: 0, facts: 0, master_sources: 0, citations: 0, notes: 0, media: 0, places: 0, tasks: 0 };
const result: MigrationResult = {
  report: { message: "GEDCOM import: 3010 individuals", import: { ...counts, errors: ["Line 12: unknown tag _X"] } },
  validation: "SQLite integrity, foreign keys, imported person/family counts, and unchanged source SHA-256 verified.",
  tree: { path: "/docs/royal92/royal92.qvl", name: "royal92", tree_id: "t1", privatized: false, stats },
};

let backend: FakeBackend;

function show(handlers: Record<string, FakeHandler> = {}) {
  backend = installFakeBackend({
    migration_preview: ({ path }) => previewOf(String(path)),
    default_tree_path: ({ name, folder }) => `${String(folder ?? "/docs")}/${String(name)}/${String(name)}.qvl`,
    set_user_preferences: () => null,
    ...handlers,
  });
  const onOpened = vi.fn();
  render(<MigrationWorkspace onOpened={onOpened} />);
  return onOpened;
}

const sourceField = () => screen.getByRole("textbox", { name: /^Source file/ }) as HTMLInputElement;
const destinationField = () => screen.getByRole("textbox", { name: /^New \.qvl destination/ }) as HTMLInputElement;
const zone = () => screen.getByRole("group", { name: /^(Selected file|Upload a GEDCOM file)$/ });

async function previewTyped(path: string) {
  fireEvent.change(sourceField(), { target: { value: `  ${path} ` } });
  fireEvent.click(screen.getByRole("button", { name: "Detect format and preview" }));
  await screen.findByRole("region", { name: "Preview: what this file contains" });
}

// The window's tree is kept by the module for the whole page, which the test
// files of a worker share: a file run before this one may leave a tree open,
// and an import into an open window asks first.
beforeEach(() => windowTree.switchTo(null));
afterEach(() => uninstallFakeBackend());

describe("the modern Migration workspace", () => {
  it("previews a typed file, suggests a destination and imports it into a new tree", async () => {
    const onOpened = show({ migration_create: () => result });
    const steps = screen.getByRole("list", { name: "Migration steps" });
    expect(within(steps).getByText("Format").closest("li")!.getAttribute("aria-current")).toBe("step");
    expect(screen.getByRole("button", { name: "Detect format and preview" }).className).toBe("");
    fireEvent.change(sourceField(), { target: { value: "/in/royal92.ged" } });
    expect(screen.getByRole("button", { name: "Detect format and preview" }).className).toBe("primary");
    await previewTyped("/in/royal92.ged");

    expect(backend.callsOf("migration_preview")).toEqual([{ path: "/in/royal92.ged" }]);
    expect(screen.getByText("royal92.ged: The file holds 3,010 people, 1,422 families, 0 sources, 0 media items and 1 note.")).toBeTruthy();
    expect(screen.getByText(/^\/in\/royal92\.ged · 499,666 bytes · SHA-256/)).toBeTruthy();
    expect(within(zone()).getByText("✓ GEDCOM file selected")).toBeTruthy();
    expect(within(zone()).getByText("GEDCOM 5.5 · 488 KB")).toBeTruthy();
    await waitFor(() => expect(destinationField().value).toBe("/docs/royal92/royal92.qvl"));
    expect(backend.callsOf("default_tree_path")).toEqual([{ name: "royal92" }]);

    fireEvent.click(screen.getByRole("button", { name: "Import, validate, and open tree" }));
    const complete = await screen.findByRole("region", { name: "Migration complete" });
    expect(backend.callsOf("migration_create")).toEqual([
      { path: "/in/royal92.ged", destPath: "/docs/royal92/royal92.qvl", expectedSha256: "80c9c7", mediaOutsideFolder: false },
    ]);
    expect(onOpened).toHaveBeenCalledWith(result.tree);
    expect(within(complete).getByText("Active document: /docs/royal92/royal92.qvl")).toBeTruthy();
    expect(within(complete).getByText("Warnings (1)")).toBeTruthy();
    expect(within(complete).getByText("Line 12: unknown tag _X")).toBeTruthy();
    expect(screen.getByText(/^royal92\.ged: Imported 3,010 people/)).toBeTruthy();
    expect(screen.queryByRole("region", { name: "Choose a file" })).toBeNull();
    expect(within(steps).getByText("Import").closest("li")!.getAttribute("aria-current")).toBe("step");
  });

  it("links media outside the file's folder only when the user ticks the box, asked anew for each file", async () => {
    const outside = "2 media files lie outside this file's folder";
    show({
      migration_preview: ({ path }) => previewOf(String(path), String(path).includes("downloaded") ? { warnings: [outside] } : {}),
      migration_create: () => result,
    });
    const box = () => screen.queryByRole("checkbox", { name: "Also link the media files that lie outside this file's folder" });
    await previewTyped("/in/downloaded.ged");
    expect(screen.getByText(outside)).toBeTruthy();
    expect((box() as HTMLInputElement).checked).toBe(false);
    fireEvent.click(box()!);
    // Another file: no such files, no box; the next one with them asks again.
    act(() => backend.emit("drag-drop", { paths: ["/in/royal92.ged"] }));
    await waitFor(() => expect(screen.getByText(/^royal92\.ged: The file holds/)).toBeTruthy());
    expect(box()).toBeNull();
    act(() => backend.emit("drag-drop", { paths: ["/in/downloaded.ged"] }));
    await waitFor(() => expect(screen.getByText(/^downloaded\.ged: The file holds/)).toBeTruthy());
    expect((box() as HTMLInputElement).checked).toBe(false);
    fireEvent.click(box()!);
    await waitFor(() => expect(destinationField().value).toBe("/docs/downloaded/downloaded.qvl"));
    fireEvent.click(screen.getByRole("button", { name: "Import, validate, and open tree" }));
    await screen.findByRole("region", { name: "Migration complete" });
    expect(backend.callsOf("migration_create")).toEqual([
      { path: "/in/downloaded.ged", destPath: "/docs/downloaded/downloaded.qvl", expectedSha256: "80c9c7", mediaOutsideFolder: true },
    ]);
  });

  it("takes dropped files by their paths and keeps an edited destination for the next file", async () => {
    show();
    await waitFor(() => expect(backend.listeners("drag-drop")).toBe(1));
    act(() => backend.emit("drag-enter", { paths: ["/in/notes.txt"] }));
    expect(zone().className).not.toContain("is-highlighted");
    act(() => backend.emit("drag-drop", { paths: ["/in/notes.txt"] }));
    expect(within(zone()).getByRole("alert").textContent).toBe("That file cannot be imported. Drop a GEDCOM file (.ged or .gedcom).");
    act(() => backend.emit("drag-drop", { paths: [] }));
    expect(within(zone()).getByRole("alert").textContent).toBe("The drop carried no readable file path — use Browse…");
    fireEvent.drop(zone(), { dataTransfer: { files: [new File(["0 HEAD"], "a.ged")] } });
    expect(within(zone()).getByRole("alert").textContent).toBe("The drop carried no readable file path — use Browse…");
    expect(backend.callsOf("migration_preview")).toHaveLength(0);

    act(() => backend.emit("drag-enter", { paths: ["/in/notes.txt", "/in/Family.FTM"] }));
    expect(zone().className).toContain("is-highlighted");
    act(() => backend.emit("drag-drop", { paths: ["/in/notes.txt", "/in/Family.FTM"] }));
    await waitFor(() => expect(backend.callsOf("migration_preview")).toEqual([{ path: "/in/Family.FTM" }]));
    await waitFor(() => expect(destinationField().value).toBe("/docs/Family/Family.qvl"));
    fireEvent.change(destinationField(), { target: { value: "/mine/kept.qvl" } });

    act(() => backend.emit("drag-drop", { paths: ["/in/second.ged"] }));
    await waitFor(() => expect(screen.getByText(/^second\.ged: The file holds/)).toBeTruthy());
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(destinationField().value).toBe("/mine/kept.qvl");
  });

  it("previews each file the program is asked to import, as a dropped file", async () => {
    backend = installFakeBackend({
      migration_preview: ({ path }) => previewOf(String(path)),
      default_tree_path: ({ name }) => `/docs/${String(name)}/${String(name)}.qvl`,
      set_user_preferences: () => null,
    });
    const view = render(<MigrationWorkspace onOpened={vi.fn()} importRequest={{ path: "/in/royal92.ged", number: 1 }} />);
    await screen.findByRole("region", { name: "Preview: what this file contains" });
    expect(screen.getByText(/^\/in\/royal92\.ged · 499,666 bytes · SHA-256/)).toBeTruthy();
    expect(within(zone()).getByText("✓ GEDCOM file selected")).toBeTruthy();
    await waitFor(() => expect(destinationField().value).toBe("/docs/royal92/royal92.qvl"));
    // The same file asked for again is previewed again; a re-render is not a request.
    view.rerender(<MigrationWorkspace onOpened={vi.fn()} importRequest={{ path: "/in/royal92.ged", number: 2 }} />);
    await waitFor(() => expect(backend.callsOf("migration_preview")).toHaveLength(2));
    view.rerender(<MigrationWorkspace onOpened={vi.fn()} importRequest={{ path: "/in/royal92.ged", number: 2 }} />);
    expect(backend.callsOf("migration_preview")).toEqual([{ path: "/in/royal92.ged" }, { path: "/in/royal92.ged" }]);
  });

  it("blocks an unreadable file and lists an archive's entries", async () => {
    show({
      migration_preview: ({ path }) =>
        String(path).endsWith(".zip")
          ? previewOf(String(path), { source_format: { kind: "archive" }, records: null })
          : previewOf(String(path), { readable: false, records: null, warnings: ["This is a Family Tree Maker tree file."] }),
      archive_info: () => ({ entry_count: 1, entries: [{ name: "royal92.ged", uncompressed_size: 499666, method: 8, crc32: 851869078 }], notes: ["One GEDCOM file."] }),
      choose_path: () => "/in/royal.zip",
    });
    await previewTyped("/in/Family.ftm");
    const warnings = screen.getByRole("alert");
    expect(within(warnings).getByRole("heading").textContent).toBe("This file cannot be imported");
    expect(screen.getByText("Family.ftm: Records unavailable.")).toBeTruthy();
    expect(screen.queryByRole("region", { name: "Import into a new tree" })).toBeNull();

    fireEvent.click(within(zone()).getByRole("button", { name: "Choose another file…" }));
    await waitFor(() => expect(backend.callsOf("archive_info")).toEqual([{ path: "/in/royal.zip" }]));
    expect(backend.callsOf("choose_path")).toEqual([{ kind: "migration", save: false }]);
    expect(await screen.findByText("Archive entries (1)")).toBeTruthy();
    expect(screen.getByText("8 / 32c67d96")).toBeTruthy();
    expect(screen.getByText("royal.zip: Readable; no record counts are available for this file.")).toBeTruthy();
    expect(within(zone()).getByText("✓ File with a GEDCOM selected")).toBeTruthy();
    expect(
      screen.getByText("This copies the file's records into a new Quorvel tree and opens it. The file you chose is not changed."),
    ).toBeTruthy();
  });

  it("shows a refused import unchanged and offers another folder for a protected one", async () => {
    const onOpened = show({
      migration_create: () => Promise.reject("Cannot create /docs/royal92: Controlled folder access blocked the write"),
      choose_folder: () => "/elsewhere",
    });
    await previewTyped("/in/royal92.ged");
    await waitFor(() => expect(destinationField().value).toBe("/docs/royal92/royal92.qvl"));
    fireEvent.click(screen.getByRole("button", { name: "Import, validate, and open tree" }));
    expect((await screen.findByRole("alert")).textContent).toContain("Cannot create /docs/royal92: Controlled folder access blocked the write");
    expect(screen.getByRole("region", { name: "Preview: what this file contains" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Choose another folder…" }));
    await waitFor(() => expect(destinationField().value).toBe("/elsewhere/royal92/royal92.qvl"));
    expect(backend.callsOf("default_tree_path").at(-1)).toEqual({ name: "royal92", folder: "/elsewhere" });
    expect(onOpened).not.toHaveBeenCalled();
  });
});

describe("importing while a tree is open", () => {
  afterEach(() => {
    windowTree.switchTo(null);
    vi.restoreAllMocks();
  });

  it("asks before the new tree takes the open tree's place, and imports only when the user agrees", async () => {
    windowTree.switchTo({ ...result.tree, path: "/docs/kings/kings.qvl", name: "kings", tree_id: "t0" });
    const asked = vi.spyOn(window, "confirm").mockReturnValueOnce(false).mockReturnValueOnce(true);
    const onOpened = show({ migration_create: () => result });
    await previewTyped("/in/royal92.ged");
    await waitFor(() => expect(destinationField().value).toBe("/docs/royal92/royal92.qvl"));
    const importButton = screen.getByRole("button", { name: "Import, validate, and open tree" });
    fireEvent.click(importButton);
    expect(asked).toHaveBeenCalledWith("Import into a new tree and open it in this window? “kings” will be closed; its file is not changed.");
    expect(backend.callsOf("migration_create")).toEqual([]);
    fireEvent.click(importButton);
    await screen.findByRole("region", { name: "Migration complete" });
    expect(backend.callsOf("migration_create")).toHaveLength(1);
    expect(onOpened).toHaveBeenCalledWith(result.tree);
  });

  it("does not ask when no tree is open", async () => {
    const asked = vi.spyOn(window, "confirm");
    show({ migration_create: () => result });
    await previewTyped("/in/royal92.ged");
    await waitFor(() => expect(destinationField().value).toBe("/docs/royal92/royal92.qvl"));
    fireEvent.click(screen.getByRole("button", { name: "Import, validate, and open tree" }));
    await screen.findByRole("region", { name: "Migration complete" });
    expect(asked).not.toHaveBeenCalled();
  });

  it("names the default folder as Linux has it, in both layouts", async () => {
    show();
    await previewTyped("/in/royal92.ged");
    expect(screen.getByText(/The default is Quorvel Trees in your home folder, in a folder for this tree/)).toBeTruthy();
    expect(screen.queryByText(/Windows/)).toBeNull();
    cleanup();
    await setPreferences({ "general.interface": "classic" });
    show();
    await previewTyped("/in/royal92.ged");
    expect(screen.getByText(/The default location is Quorvel Trees in your home folder/)).toBeTruthy();
    expect(screen.queryByText(/Windows/)).toBeNull();
    await setPreferences({ "general.interface": "modern" });
  });
});

describe("the classic Migration workspace", () => {
  it("walks its four steps with a table of the parsed records", async () => {
    await setPreferences({ "general.interface": "classic" });
    show();
    expect(screen.getByRole("region", { name: "Migrate a family tree" })).toBeTruthy();
    expect(within(zone()).getByText("Drop your GEDCOM file here")).toBeTruthy();
    await previewTyped("/in/royal92.ged");
    const steps = screen.getByRole("list", { name: "Migration steps" });
    expect(within(steps).getByText("Review compatibility").getAttribute("aria-current")).toBe("step");
    expect(screen.getByText("Readable records")).toBeTruthy();
    const table = screen.getByRole("table");
    expect(within(table).getByRole("columnheader", { name: "Parsed preview" })).toBeTruthy();
    expect(within(table).getByRole("row", { name: "Individuals 3,010" })).toBeTruthy();
    expect(screen.getByText("Choose a path that does not exist.")).toBeTruthy();
  });
});
