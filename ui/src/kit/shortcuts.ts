// The keyboard shortcut table and the three ways it is read: the text shown
// beside menu items and in tooltips, the accelerator of the native menu
// model, and the matching of a key press to a shell command. Every shortcut
// also needs the platform's command modifier (Ctrl, or ⌘ on Apple systems).
import type { Platform } from "./platform";

/** One shortcut: the shell command it runs and the keys that make it. */
export interface Shortcut {
  id: string;
  key: string;
  shift?: boolean;
  alt?: boolean;
  /** The key stays with a text field while the focus is in one. */
  fieldOwnsKey?: boolean;
  /** Only on this platform; unset for every platform. */
  platform?: "apple" | "other";
  /** A second key for a command that already has one. */
  alias?: boolean;
}

/** The workspaces reached with the digit shortcuts, in order. */
export const MAIN_WORKSPACE_IDS = ["plan", "people", "places", "media", "sources", "publish"] as const;

function digitShortcuts(workspaces: readonly string[]): Shortcut[] {
  return workspaces.slice(0, 9).map((id, index) => ({ id: `view-${id}`, key: String(index + 1) }));
}

const SHORTCUTS: readonly Shortcut[] = [
  { id: "new", key: "N" },
  { id: "open", key: "O" },
  { id: "save", key: "S" },
  { id: "save-as", key: "S", shift: true },
  { id: "undo", key: "Z", fieldOwnsKey: true },
  { id: "redo", key: "Z", shift: true, fieldOwnsKey: true },
  { id: "redo", key: "Y", fieldOwnsKey: true, platform: "other", alias: true },
  { id: "find", key: "F" },
  { id: "edit-person", key: "F3" },
  { id: "edit-relationship", key: "F3", shift: true },
  { id: "back", key: "ArrowLeft", alt: true, fieldOwnsKey: true },
  { id: "forward", key: "ArrowRight", alt: true, fieldOwnsKey: true },
  { id: "date-calculator", key: "D" },
  { id: "options", key: "," },
  { id: "window-close", key: "W" },
  { id: "window-close-all", key: "W", alt: true },
  ...digitShortcuts(MAIN_WORKSPACE_IDS),
];

function fitsPlatform(entry: Shortcut, platform: Platform): boolean {
  return entry.platform === undefined || entry.platform === platform;
}

function primaryEntry(id: string, platform: Platform, table: readonly Shortcut[]): Shortcut | undefined {
  return table.find((entry) => entry.id === id && !entry.alias && fitsPlatform(entry, platform));
}

function keyText(key: string, platform: Platform): string {
  if (key === "ArrowLeft") return platform === "apple" ? "←" : "Left";
  if (key === "ArrowRight") return platform === "apple" ? "→" : "Right";
  return key.toUpperCase();
}

/** The text shown for a command's shortcut ("Ctrl+Shift+S", "⇧⌘S"), or undefined. */
export function shortcutText(id: string, platform: Platform, table: readonly Shortcut[] = SHORTCUTS): string | undefined {
  const entry = primaryEntry(id, platform, table);
  if (!entry) return undefined;
  const key = keyText(entry.key, platform);
  if (platform === "apple") return `${entry.alt ? "⌥" : ""}${entry.shift ? "⇧" : ""}⌘${key}`;
  return ["Ctrl", ...(entry.alt ? ["Alt"] : []), ...(entry.shift ? ["Shift"] : []), key].join("+");
}

/** A shortcut text written in Ctrl form, in the platform's own form. */
export function platformShortcutText(text: string, platform: Platform): string {
  if (platform !== "apple") return text;
  return text.replace("Ctrl+Alt+", "⌥⌘").replace("Ctrl+Shift+", "⇧⌘").replace("Ctrl+", "⌘");
}

/** The accelerator of the native menu model ("Alt+CmdOrCtrl+Left"), or undefined. */
export function accelerator(id: string, table: readonly Shortcut[] = SHORTCUTS): string | undefined {
  const entry = primaryEntry(id, "apple", table);
  if (!entry) return undefined;
  const key = entry.key === "ArrowLeft" ? "Left" : entry.key === "ArrowRight" ? "Right" : entry.key.toUpperCase();
  return [...(entry.alt ? ["Alt"] : []), "CmdOrCtrl", ...(entry.shift ? ["Shift"] : []), key].join("+");
}

/** What the matcher reads of a key press. */
export interface KeyPress {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  repeat: boolean;
}

function physicalCode(key: string): string | undefined {
  if (/^[A-Za-z]$/.test(key)) return `Key${key.toUpperCase()}`;
  if (/^[0-9]$/.test(key)) return `Digit${key}`;
  if (key === ",") return "Comma";
  return undefined;
}

function keyMatches(entry: Shortcut, press: KeyPress): boolean {
  if (press.key.toLowerCase() === entry.key.toLowerCase()) return true;
  const code = physicalCode(entry.key);
  return code !== undefined && press.code === code;
}

/**
 * The shortcut a key press makes, or undefined. A key that a text field owns
 * gives no match while the focus is in a text field.
 */
export function matchShortcut(
  press: KeyPress,
  platform: Platform,
  focusInTextField: boolean,
  table: readonly Shortcut[] = SHORTCUTS,
): Shortcut | undefined {
  if (press.repeat) return undefined;
  const modifier = platform === "apple" ? press.metaKey && !press.ctrlKey : press.ctrlKey && !press.metaKey;
  if (!modifier) return undefined;
  const entry = table.find(
    (candidate) =>
      Boolean(candidate.shift) === press.shiftKey &&
      Boolean(candidate.alt) === press.altKey &&
      fitsPlatform(candidate, platform) &&
      keyMatches(candidate, press),
  );
  if (!entry || (focusInTextField && entry.fieldOwnsKey)) return undefined;
  return entry;
}

/** Whether an element takes typed text: an input, a text area, a selection list or editable content. */
export function isTextField(element: Element | null): boolean {
  if (!element) return false;
  const tag = element.tagName;
  if (tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT") return true;
  return (element as HTMLElement).isContentEditable === true;
}
