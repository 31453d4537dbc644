import { describe, expect, it, vi } from "vitest";
import {
  buildMenuModel,
  findMenuItem,
  toNativeMenus,
  type MenuContext,
  type MenuEntry,
  type MenuItem,
  type ShellCommands,
} from "../../../src/menus/menuModel";

function context(extra: Partial<MenuContext> = {}): MenuContext {
  const enabled = (id: string) => ({ run: vi.fn(), disabled: id === "redo" });
  const ids = ["new", "open", "save", "save-as", "undo", "redo", "edit-person", "back", "forward", "palette", "migrate",
    "privatize", "view-plan", "theme-dark", "interface-modern", "interface-classic", "spacing-compact", "window-new"];
  const commands: ShellCommands = Object.fromEntries(ids.map((id) => [id, enabled(id)]));
  return {
    commands,
    platform: "other",
    interfaceKind: "modern",
    density: "comfortable",
    theme: "dark",
    privatized: false,
    backendAvailable: true,
    updates: true,
    recentTrees: [],
    windows: [],
    openRecent: vi.fn(),
    clearRecent: vi.fn(),
    focusWindow: vi.fn(),
    about: vi.fn(),
    privacy: vi.fn(),
    checkForUpdates: vi.fn(),
    ...extra,
  };
}

const labels = (entries: MenuEntry[]) => entries.map((entry) => (entry === "separator" ? "—" : entry.label));
const item = (entries: MenuEntry[], id: string) =>
  entries.find((entry): entry is MenuItem => entry !== "separator" && entry.id === id)!;

describe("the menu model", () => {
  it("has the seven menus in order, the File menu as listed", () => {
    const menus = buildMenuModel(context());
    expect(menus.map((menu) => menu.label)).toEqual(["File", "Edit", "View", "Person", "Tools", "Window", "Help"]);
    expect(labels(menus[0]!.items)).toEqual([
      "New Tree…", "Open…", "Open in New Window…", "Open Recent", "Tree Browser…", "Save", "Save As…", "—",
      "Import GEDCOM…", "Merge GEDCOM into This Tree…", "—", "Export GEDCOM…", "Backup…", "Restore Backup…",
      "Privatize File", "—", "Close Tree",
    ]);
  });

  it("shows the shortcuts of the commands and the palette's own text", () => {
    const [file, edit, view] = buildMenuModel(context());
    expect(item(edit!.items, "edit-person").shortcut).toBe("Ctrl+F3");
    expect(item(view!.items, "back").shortcut).toBe("Ctrl+Alt+Left");
    expect(item(file!.items, "save-as").shortcut).toBe("Ctrl+Shift+S");
    expect(item(view!.items, "palette").shortcut).toBe("Ctrl+K");
    expect(item(buildMenuModel(context({ platform: "apple" }))[2]!.items, "palette").shortcut).toBe("⌘K");
  });

  it("disables items whose command is missing or disabled, and runs the command of the item", () => {
    const ctx = context();
    const [file, edit] = buildMenuModel(ctx);
    expect(item(edit!.items, "redo").disabled).toBe(true);
    expect(item(edit!.items, "find-replace").disabled).toBe(true);
    const importItem = item(file!.items, "import-gedcom");
    expect(importItem.disabled).toBe(false);
    importItem.run();
    expect(ctx.commands["migrate"]!.run).toHaveBeenCalledOnce();
  });

  it("checks the stored theme, the interface and the privatize mode; spacing only in the modern interface", () => {
    const modern = buildMenuModel(context({ privatized: true }));
    const view = modern[2]!.items;
    const themes = item(view, "theme-menu").submenu!.filter((entry): entry is MenuItem => entry !== "separator");
    expect(themes.map((theme) => [theme.label, theme.checked])).toEqual([
      ["System", false], ["Light", false], ["Dark", true], ["Sepia", false], ["Slate", false],
      ["High Contrast Light", false], ["High Contrast Dark", false],
    ]);
    expect(item(view, "interface-modern").checked).toBe(true);
    expect(item(view, "spacing-comfortable").checked).toBe(true);
    expect(item(modern[0]!.items, "privatize").checked).toBe(true);
    const classic = buildMenuModel(context({ interfaceKind: "classic" }))[2]!.items;
    expect(classic.some((entry) => entry !== "separator" && entry.id.startsWith("spacing-"))).toBe(false);
    expect(item(classic, "interface-classic").checked).toBe(true);
  });

  it("lists the recent trees, a missing file disabled with its note", () => {
    const ctx = context({
      recentTrees: [
        { path: "/t/Smith.qvl", name: "Smith", exists: true },
        { path: "/t/Gone.qvl", name: "", exists: false },
      ],
    });
    const recent = item(buildMenuModel(ctx)[0]!.items, "open-recent").submenu!;
    expect(labels(recent)).toEqual(["Smith", "/t/Gone.qvl", "—", "Clear Menu"]);
    const gone = item(recent, "recent:/t/Gone.qvl");
    expect([gone.disabled, gone.note]).toEqual([true, "— file not found"]);
    item(recent, "recent:/t/Smith.qvl").run();
    expect(ctx.openRecent).toHaveBeenCalledWith("/t/Smith.qvl");
    expect(item(recent, "recent-clear").disabled).toBe(false);
  });

  it("tells recent trees of the same name apart by their paths", () => {
    const ctx = context({
      recentTrees: [
        { path: "/t/Whitaker restored.qvl", name: "Whitaker Family", exists: true },
        { path: "/t/Whitaker.qvl", name: "Whitaker Family", exists: true },
        { path: "/t/Old Whitaker.qvl", name: "Whitaker Family", exists: false },
        { path: "/t/Smith.qvl", name: "Smith", exists: true },
      ],
    });
    const recent = item(buildMenuModel(ctx)[0]!.items, "open-recent").submenu!;
    expect(recent.slice(0, 4).map((entry) => (entry === "separator" ? entry : [entry.label, entry.note]))).toEqual([
      ["Whitaker Family", "— /t/Whitaker restored.qvl"],
      ["Whitaker Family", "— /t/Whitaker.qvl"],
      ["Whitaker Family", "— file not found"],
      ["Smith", undefined],
    ]);
  });

  it("says when there is no recent tree", () => {
    const recent = item(buildMenuModel(context())[0]!.items, "open-recent").submenu!;
    expect(labels(recent)).toEqual(["No recent trees", "—", "Clear Menu"]);
    expect(item(recent, "recent-none").disabled).toBe(true);
    expect(item(recent, "recent-clear").disabled).toBe(true);
  });

  it("ends the Window menu with one check item per open window", () => {
    const ctx = context({
      windows: [
        { label: "main", title: "Smith — Quorvel", current: true },
        { label: "tree-1", title: "Jones — Quorvel", current: false },
      ],
    });
    const windowMenu = buildMenuModel(ctx)[5]!.items;
    expect(labels(windowMenu).slice(-3)).toEqual(["—", "Smith — Quorvel", "Jones — Quorvel"]);
    expect(item(windowMenu, "window:main").checked).toBe(true);
    item(windowMenu, "window:tree-1").run();
    expect(ctx.focusWindow).toHaveBeenCalledWith("tree-1");
    expect(labels(buildMenuModel(context())[5]!.items).at(-1)).toBe("Close All");
  });

  it("disables Check for Updates without a back end", () => {
    const help = buildMenuModel(context({ backendAvailable: false }))[6]!.items;
    expect(item(help, "check-updates").disabled).toBe(true);
    expect(item(help, "about").note).toBe("— independent software; not Family Tree Maker");
  });

  it("has no Check for Updates in a build without the update service", () => {
    const help = buildMenuModel(context({ updates: false }))[6]!.items;
    expect(labels(help)).toEqual(["About Quorvel", "Privacy"]);
  });
});

describe("finding a menu item", () => {
  it("finds plain items inside submenus but not the submenu entries", () => {
    const menus = buildMenuModel(context({ recentTrees: [{ path: "/t/A.qvl", name: "A", exists: true }] }));
    expect(findMenuItem(menus, "recent:/t/A.qvl")?.label).toBe("A");
    expect(findMenuItem(menus, "theme-light")?.label).toBe("Light");
    expect(findMenuItem(menus, "open-recent")).toBeUndefined();
    expect(findMenuItem(menus, "no-such-item")).toBeUndefined();
  });
});

describe("the native menu model", () => {
  const native = toNativeMenus(buildMenuModel(context()));
  const all = (items: (typeof native)[number]["items"]): (typeof native)[number]["items"] =>
    items.flatMap((entry) => (entry.kind === "submenu" ? [entry, ...all(entry.items)] : [entry]));
  const byId = new Map(
    native.flatMap((menu) => all(menu.items)).flatMap((entry) => (entry.kind === "separator" ? [] : [[entry.id, entry]])),
  );

  it("carries accelerators only for ids with a shortcut", () => {
    expect(byId.get("forward")).toEqual({ kind: "item", id: "forward", label: "Forward", enabled: true, accelerator: "Alt+CmdOrCtrl+Right" });
    expect(byId.get("redo")).toMatchObject({ accelerator: "CmdOrCtrl+Shift+Z", enabled: false });
    expect(byId.get("palette")).not.toHaveProperty("accelerator");
  });

  it("marks check items only, and keeps submenus with their items", () => {
    expect(byId.get("privatize")).toMatchObject({ checked: false });
    expect(byId.get("save")).not.toHaveProperty("checked");
    expect(byId.get("open-recent")).toMatchObject({ kind: "submenu", label: "Open Recent", enabled: true });
    expect(native[0]!.items[7]).toEqual({ kind: "separator" });
  });

  it("sends no notes, shortcut texts or actions", () => {
    const text = JSON.stringify(native);
    expect(text).not.toContain("file not found");
    expect(text).not.toContain("independent software");
    expect(text).not.toMatch(/"Ctrl\+/);
    expect(text).not.toContain("shortcut");
  });
});
