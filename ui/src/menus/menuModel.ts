// The window's menus as data. The one model feeds the in-page menu bar, the
// command palette and, in the back end's JSON form, the native window menu;
// menu commands that come back from the back end are looked up in it.
import { THEMES } from "../theme/themes";
import type { Platform } from "../kit/platform";
import { accelerator, platformShortcutText, shortcutText } from "../kit/shortcuts";

/** A command of the shell: what it does and whether it may run now. */
export interface ShellCommand {
  run: () => void;
  disabled: boolean;
}

export type ShellCommands = Readonly<Record<string, ShellCommand | undefined>>;

export interface MenuItem {
  id: string;
  label: string;
  run: () => void;
  disabled: boolean;
  /** Present only on check items. */
  checked?: boolean;
  /** Small text after the label. */
  note?: string;
  /** The shortcut's display text. */
  shortcut?: string;
  /** The items of a submenu, one level deep. */
  submenu?: MenuEntry[];
}

export type MenuEntry = "separator" | MenuItem;

export interface Menu {
  label: string;
  items: MenuEntry[];
}

export interface RecentTree {
  path: string;
  name: string;
  exists: boolean;
}

export interface OpenWindow {
  label: string;
  title: string;
  current: boolean;
}

/** What the model is built from besides the shell's commands. */
export interface MenuContext {
  commands: ShellCommands;
  platform: Platform;
  interfaceKind: "modern" | "classic";
  density: "comfortable" | "compact";
  theme: string;
  privatized: boolean;
  backendAvailable: boolean;
  /** Whether the build has the update service; without it Help has no update check. */
  updates: boolean;
  recentTrees: readonly RecentTree[];
  windows: readonly OpenWindow[];
  openRecent: (path: string) => void;
  clearRecent: () => void;
  focusWindow: (label: string) => void;
  about: () => void;
  privacy: () => void;
  checkForUpdates: () => void;
}

const SEPARATOR = "separator" as const;

/** The menus of a window, in order. */
export function buildMenuModel(context: MenuContext): Menu[] {
  const { commands, platform } = context;

  // An item made from the shell command of the same id (or of `command`).
  const item = (
    id: string,
    label: string,
    extra: { command?: string; checked?: boolean; shortcut?: string } = {},
  ): MenuItem => {
    const command = commands[extra.command ?? id];
    const shortcut = extra.shortcut ? platformShortcutText(extra.shortcut, platform) : shortcutText(id, platform);
    return {
      id,
      label,
      run: () => command?.run(),
      disabled: !command || command.disabled,
      ...(extra.checked === undefined ? {} : { checked: extra.checked }),
      ...(shortcut === undefined ? {} : { shortcut }),
    };
  };
  const check = (id: string, label: string, checked: boolean) => item(id, label, { checked });

  // A restored or copied tree keeps its name: trees whose labels repeat are
  // told apart by their paths.
  const recentLabel = (tree: RecentTree) => tree.name || tree.path;
  const labelCounts = new Map<string, number>();
  for (const tree of context.recentTrees) labelCounts.set(recentLabel(tree), (labelCounts.get(recentLabel(tree)) ?? 0) + 1);
  const recentNote = (tree: RecentTree) => {
    if (!tree.exists) return "— file not found";
    return (labelCounts.get(recentLabel(tree)) ?? 0) > 1 ? `— ${tree.path}` : undefined;
  };
  const recentItems: MenuEntry[] = context.recentTrees.length
    ? context.recentTrees.map((tree) => {
        const note = recentNote(tree);
        return {
          id: `recent:${tree.path}`,
          label: recentLabel(tree),
          run: () => context.openRecent(tree.path),
          disabled: !tree.exists,
          ...(note === undefined ? {} : { note }),
        };
      })
    : [{ id: "recent-none", label: "No recent trees", run: () => {}, disabled: true }];
  const openRecent: MenuItem = {
    id: "open-recent",
    label: "Open Recent",
    run: () => {},
    disabled: false,
    submenu: [
      ...recentItems,
      SEPARATOR,
      { id: "recent-clear", label: "Clear Menu", run: context.clearRecent, disabled: context.recentTrees.length === 0 },
    ],
  };

  const themeMenu: MenuItem = {
    id: "theme-menu",
    label: "Theme",
    run: () => {},
    disabled: false,
    submenu: THEMES.map((theme) => check(`theme-${theme.id}`, theme.label, context.theme === theme.id)),
  };

  const windowItems: MenuEntry[] = context.windows.length
    ? [
        SEPARATOR,
        ...context.windows.map((window) => ({
          id: `window:${window.label}`,
          label: window.title,
          run: () => context.focusWindow(window.label),
          disabled: false,
          checked: window.current,
        })),
      ]
    : [];

  const spacing: MenuEntry[] =
    context.interfaceKind === "modern"
      ? [
          SEPARATOR,
          check("spacing-comfortable", "Comfortable Spacing", context.density === "comfortable"),
          check("spacing-compact", "Compact Spacing", context.density === "compact"),
        ]
      : [];

  return [
    {
      label: "File",
      items: [
        item("new", "New Tree…"),
        item("open", "Open…"),
        item("open-new-window", "Open in New Window…"),
        openRecent,
        item("tree-browser", "Tree Browser…"),
        item("save", "Save"),
        item("save-as", "Save As…"),
        SEPARATOR,
        item("import-gedcom", "Import GEDCOM…", { command: "migrate" }),
        item("merge", "Merge GEDCOM into This Tree…"),
        SEPARATOR,
        item("export", "Export GEDCOM…"),
        item("backup", "Backup…"),
        item("restore", "Restore Backup…"),
        check("privatize", "Privatize File", context.privatized),
        SEPARATOR,
        item("close", "Close Tree"),
      ],
    },
    {
      label: "Edit",
      items: [
        item("undo", "Undo"),
        item("redo", "Redo"),
        SEPARATOR,
        item("edit-person", "Edit Person…"),
        item("edit-relationship", "Edit Relationship…"),
        item("person-duplicates", "Find Duplicate People…"),
        item("find-individual", "Find Individual…"),
        item("find", "Find…"),
        item("find-replace", "Find and Replace…"),
        SEPARATOR,
        item("manage-facts", "Manage Facts…"),
        item("manage-relationships", "Manage Relationships…"),
        item("manage-sources", "Manage Sources…"),
        item("manage-repositories", "Manage Repositories…"),
        item("historical-events", "Manage Historical Events…"),
      ],
    },
    {
      label: "View",
      items: [
        item("back", "Back"),
        item("forward", "Forward"),
        SEPARATOR,
        item("view-plan", "Plan"),
        item("view-people", "People"),
        item("view-places", "Places"),
        item("view-media", "Media"),
        item("view-sources", "Sources"),
        item("view-publish", "Publish"),
        SEPARATOR,
        themeMenu,
        SEPARATOR,
        check("interface-modern", "Modern Interface", context.interfaceKind === "modern"),
        check("interface-classic", "Classic Interface", context.interfaceKind === "classic"),
        ...spacing,
        SEPARATOR,
        item("palette", "Command Palette…", { shortcut: "Ctrl+K" }),
      ],
    },
    {
      label: "Person",
      items: [item("person-add", "Add Person…"), item("person-duplicates", "Find Duplicates…")],
    },
    {
      label: "Tools",
      items: [
        item("migrate", "Import / Migration Wizard…"),
        item("tasks", "Research Tasks & Tags…"),
        item("problem-checker", "Check for Problems…"),
        SEPARATOR,
        item("date-calculator", "Date Calculator…"),
        item("relationship-calculator", "Relationship Calculator…"),
        item("soundex-calculator", "Soundex Calculator…"),
        item("spell-check", "Global Spell Check…"),
        item("resolve-places", "Resolve All Place Names…"),
        SEPARATOR,
        item("convert-names", "Convert Names…"),
        item("sort-children", "Sort All Children By Birth…"),
        SEPARATOR,
        item("compact-file", "Compact File…"),
        item("user-information", "User Information…"),
        item("references", "References…"),
        SEPARATOR,
        item("options", "Options…"),
      ],
    },
    {
      label: "Window",
      items: [
        item("window-minimize", "Minimize"),
        item("window-zoom", "Zoom"),
        SEPARATOR,
        item("window-new", "New Window"),
        item("window-close", "Close Window"),
        item("window-close-all", "Close All"),
        ...windowItems,
      ],
    },
    {
      label: "Help",
      items: [
        { id: "about", label: "About Quorvel", note: "— independent software; not Family Tree Maker", run: context.about, disabled: false },
        { id: "privacy", label: "Privacy", run: context.privacy, disabled: false },
        ...(context.updates
          ? [{ id: "check-updates", label: "Check for Updates…", run: context.checkForUpdates, disabled: !context.backendAvailable }]
          : []),
      ],
    },
  ];
}

/** The plain item with this id, submenus included (a submenu entry itself does not count). */
export function findMenuItem(menus: readonly Menu[], id: string): MenuItem | undefined {
  const search = (entries: readonly MenuEntry[]): MenuItem | undefined => {
    for (const entry of entries) {
      if (entry === SEPARATOR) continue;
      if (entry.submenu) {
        const inner = search(entry.submenu);
        if (inner) return inner;
      } else if (entry.id === id) {
        return entry;
      }
    }
    return undefined;
  };
  for (const menu of menus) {
    const found = search(menu.items);
    if (found) return found;
  }
  return undefined;
}

/** An item of the native menu model, as the back end reads it. */
type NativeItem =
  | { kind: "separator" }
  | { kind: "submenu"; id: string; label: string; enabled: boolean; items: NativeItem[] }
  | { kind: "item"; id: string; label: string; enabled: boolean; checked?: boolean; accelerator?: string };

export interface NativeMenu {
  label: string;
  items: NativeItem[];
}

function nativeItem(entry: MenuEntry): NativeItem {
  if (entry === SEPARATOR) return { kind: "separator" };
  if (entry.submenu)
    return { kind: "submenu", id: entry.id, label: entry.label, enabled: !entry.disabled, items: entry.submenu.map(nativeItem) };
  const keys = accelerator(entry.id);
  return {
    kind: "item",
    id: entry.id,
    label: entry.label,
    enabled: !entry.disabled,
    ...(entry.checked === undefined ? {} : { checked: entry.checked }),
    ...(keys === undefined ? {} : { accelerator: keys }),
  };
}

/** The native form of the model: no notes, shortcut texts or actions. */
export function toNativeMenus(menus: readonly Menu[]): NativeMenu[] {
  return menus.map((menu) => ({ label: menu.label, items: menu.items.map(nativeItem) }));
}
