import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend, type FakeBackend } from "../../../src/api/fakeBackend";
import type { TreeInfo } from "../../../src/api/windowTree";
import { TreeFileDialog, type TreeFileMode } from "../../../src/dialogs/TreeFileDialog";
import { treeFileStem } from "../../../src/treeFiles/treePaths";


const stats = { persons: 0, relationships: 0, marriages: 0, facts: 0, master_sources: 0, citations: 0, notes: 0, media: 0, places: 0, tasks: 0 };
const smith: TreeInfo = { path: "/t/Smith.qvl", name: "Smith", tree_id: "a1", privatized: false, stats };

let backend: FakeBackend;

function open(mode: TreeFileMode, handlers: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  backend = installFakeBackend({
    default_tree_path: ({ name, folder }) => `${String(folder ?? "/docs")}/${String(name) || "Family Tree"}.qvl`,
    ...handlers,
  });
  const onOpened = vi.fn();
  render(<TreeFileDialog mode={mode} tree={smith} onClose={() => {}} onOpened={onOpened} />);
  return onOpened;
}

const pathField = () => screen.getByRole("textbox", { name: ".qvl file path" }) as HTMLInputElement;

afterEach(() => {
  cleanup();
  uninstallFakeBackend();
});

describe("the tree file dialog", () => {
  it("suggests a path for every typed name in new mode until the path is edited", async () => {
    open("new");
    expect(screen.getByRole("heading", { name: "New Tree — Create family tree" })).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Tree name" }));
    await waitFor(() => expect(pathField().value).toBe("/docs/Family Tree.qvl"));
    expect(backend.callsOf("default_tree_path")[0]).toEqual({ name: "" });
    fireEvent.change(screen.getByRole("textbox", { name: "Tree name" }), { target: { value: "Ada" } });
    await waitFor(() => expect(pathField().value).toBe("/docs/Ada.qvl"));
    fireEvent.change(pathField(), { target: { value: "/mine/Ada.qvl" } });
    fireEvent.change(screen.getByRole("textbox", { name: "Tree name" }), { target: { value: "Ada Lovelace" } });
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(pathField().value).toBe("/mine/Ada.qvl");
    expect(backend.callsOf("default_tree_path")).toHaveLength(2);
  });

  it("names the default tree location of this system, and no other system", () => {
    open("new");
    const text = document.body.textContent ?? "";
    expect(text).toContain("Defaults to the default tree location (Quorvel Trees in your home folder, unless changed in Tools → Options…)");
    expect(text).not.toMatch(/Windows|Documents\/Quorvel/);
  });

  it("creates the tree with the trimmed path and name and hands back its information", async () => {
    const onOpened = open("new", { new_tree: () => smith });
    fireEvent.change(screen.getByRole("textbox", { name: "Tree name" }), { target: { value: "  Smith " } });
    fireEvent.change(pathField(), { target: { value: " /t/Smith.qvl " } });
    fireEvent.click(screen.getByRole("button", { name: "Create tree" }));
    await waitFor(() => expect(onOpened).toHaveBeenCalledWith(smith));
    expect(backend.callsOf("new_tree")).toEqual([{ path: "/t/Smith.qvl", name: "Smith" }]);
  });

  it("suggests the open tree's name followed by copy when saving as, and shows a refusal unchanged", async () => {
    const onOpened = open("save-as", { save_tree_as: () => Promise.reject("Cannot save in /t: Permission denied") });
    await waitFor(() => expect(pathField().value).toBe("/docs/Smith copy.qvl"));
    expect(backend.callsOf("default_tree_path")).toEqual([{ name: "Smith copy" }]);
    fireEvent.click(screen.getByRole("button", { name: "Save and open copy" }));
    expect((await screen.findByRole("alert")).textContent).toContain("Cannot save in /t: Permission denied");
    expect(onOpened).not.toHaveBeenCalled();
    expect(screen.queryByRole("button", { name: "Choose another folder…" })).toBeNull();
  });

  it("offers another folder for a protected one and keeps the file name", async () => {
    open("save-as", {
      save_tree_as: () => Promise.reject("Cannot save in /t: denied. Controlled folder access blocks it."),
      choose_folder: () => "/elsewhere",
    });
    await waitFor(() => expect(pathField().value).toBe("/docs/Smith copy.qvl"));
    fireEvent.click(screen.getByRole("button", { name: "Save and open copy" }));
    fireEvent.click(await screen.findByRole("button", { name: "Choose another folder…" }));
    await waitFor(() => expect(pathField().value).toBe("/elsewhere/Smith copy.qvl"));
    expect(backend.callsOf("default_tree_path").at(-1)).toEqual({ name: "Smith copy", folder: "/elsewhere" });
  });

  it("opens with no suggestion and browses for an existing file", async () => {
    open("open", { choose_tree_path: () => "/t/Picked.qvl" });
    expect(screen.getByRole("heading", { name: "Open family tree" })).toBeTruthy();
    expect(document.activeElement).toBe(pathField());
    expect((screen.getByRole("button", { name: "Open tree" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Browse for .qvl file path" }));
    await waitFor(() => expect(pathField().value).toBe("/t/Picked.qvl"));
    expect(backend.callsOf("choose_tree_path")).toEqual([{ save: false, defaultName: null }]);
    expect(backend.callsOf("default_tree_path")).toHaveLength(0);
  });

  it("reads a tree file's stem without its ending, whatever its case", () => {
    expect(treeFileStem("/a/b/Smith copy.QVL")).toBe("Smith copy");
    expect(treeFileStem("C:\\Trees\\Old.vtlo")).toBe("Old");
    expect(treeFileStem("/a/notes.txt")).toBe("notes.txt");
  });
});
