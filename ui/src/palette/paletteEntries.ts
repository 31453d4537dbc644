// What the command palette lists: the "Go to" destinations, every menu
// command, and the people a search finds; the word matching that filters
// them; and the keyboard's walk over the entries that may run.

/** A shell command as the palette needs it (the shell's command table holds these). */
export interface PaletteCommand {
  run: () => void;
  disabled: boolean;
}

/** A menu item as the menu model holds it. */
interface PaletteMenuItem {
  id: string;
  label: string;
  run?: () => void;
  disabled: boolean;
  checked?: boolean;
  shortcut?: string;
  submenu?: readonly PaletteMenuEntry[];
}

type PaletteMenuEntry = "separator" | PaletteMenuItem;

export interface PaletteMenu {
  label: string;
  items: readonly PaletteMenuEntry[];
}

export interface PaletteEntry {
  key: string;
  group: string;
  label: string;
  hint: string;
  run: () => void;
  disabled: boolean;
}

const GO_TO: readonly (readonly [string, string])[] = [
  ["view-plan", "Home"],
  ["view-tree", "Tree"],
  ["view-profile", "Person profile"],
  ["view-sources", "Library › Sources"],
  ["view-places", "Library › Places"],
  ["view-media", "Library › Media"],
  ["view-publish", "Publish"],
  ["tasks", "Research tasks"],
  ["migrate", "Import a tree"],
];

function menuEntry(group: string, item: PaletteMenuItem, prefix: string): PaletteEntry | null {
  if (!item.run || item.id.startsWith("view-") || item.id === "palette") return null;
  return {
    key: `${group}:${item.id}`,
    group,
    label: `${prefix}${item.label}${item.checked ? " ✓" : ""}`,
    hint: item.shortcut ?? "",
    run: item.run,
    disabled: item.disabled,
  };
}

/** The "Go to" entries that the command table has, then every runnable menu item. */
export function commandEntries(
  menus: readonly PaletteMenu[],
  commands: Readonly<Record<string, PaletteCommand | undefined>>,
): PaletteEntry[] {
  const entries: PaletteEntry[] = [];
  for (const [id, label] of GO_TO) {
    const command = commands[id];
    if (command) entries.push({ key: `go:${id}`, group: "Go to", label, hint: "", run: command.run, disabled: command.disabled });
  }
  for (const menu of menus) {
    for (const item of menu.items) {
      if (item === "separator") continue;
      const own = menuEntry(menu.label, item, "");
      if (own) entries.push(own);
      for (const inner of item.submenu ?? []) {
        if (inner === "separator") continue;
        const entry = menuEntry(menu.label, inner, `${item.label} › `);
        if (entry) entries.push(entry);
      }
    }
  }
  return entries;
}

/** The commands whose group and label hold every word of the query. */
function matchingCommands(entries: readonly PaletteEntry[], query: string): PaletteEntry[] {
  const words = query.toLowerCase().split(/\s+/).filter((word) => word !== "");
  return entries.filter((entry) => {
    const text = `${entry.group} ${entry.label}`.toLowerCase();
    return words.every((word) => text.includes(word));
  });
}

export const PEOPLE_DELAY_MS = 140;
export const PEOPLE_LIMIT = 8;
const PEOPLE_SHOWN = 6;

/** The text a people search is sent with, or null when none is sent. */
export function peopleQuery(query: string, treeOpen: boolean): string | null {
  const trimmed = query.trim();
  return treeOpen && trimmed.length >= 2 ? trimmed : null;
}

export interface FoundPerson {
  id: number;
  display_name: string;
  birth?: string | null;
  death?: string | null;
}

/** The people entries of a search answer: the first six, with their life spans. */
export function peopleEntries(
  people: readonly FoundPerson[],
  lifeSpan: (birth: string | null | undefined, death: string | null | undefined) => string,
  open: (id: number) => void,
): PaletteEntry[] {
  return people.slice(0, PEOPLE_SHOWN).map((person) => ({
    key: `person:${person.id}`,
    group: "People",
    label: person.display_name,
    hint: lifeSpan(person.birth, person.death),
    run: () => open(person.id),
    disabled: false,
  }));
}

/** The people first (not filtered again), then the matching commands. */
export function paletteList(people: readonly PaletteEntry[], commands: readonly PaletteEntry[], query: string): PaletteEntry[] {
  return [...people, ...matchingCommands(commands, query)];
}

export function nothingMatches(query: string): string {
  return `Nothing matches “${query}”.`;
}

/** The hint shown at the right of an entry. */
export function entryHint(entry: PaletteEntry): string {
  return entry.disabled ? "Unavailable" : entry.hint;
}

/** The next (or previous) entry that may run, wrapping around; the same when none may. */
export function stepActive(entries: readonly PaletteEntry[], active: number, direction: 1 | -1): number {
  const count = entries.length;
  for (let step = 1; step <= count; step += 1) {
    const index = (((active + direction * step) % count) + count) % count;
    if (!entries[index]!.disabled) return index;
  }
  return active;
}

/** Whether a key press opens the palette: K with Ctrl or ⌘, no Alt or Shift, not repeated, no dialog open. */
export function opensPalette(
  event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "altKey" | "shiftKey" | "repeat">,
  dialogOpen: boolean,
): boolean {
  return (
    event.key.toLowerCase() === "k" &&
    (event.ctrlKey || event.metaKey) &&
    !event.altKey &&
    !event.shiftKey &&
    !event.repeat &&
    !dialogOpen
  );
}
