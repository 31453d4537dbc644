// The status bar: the last message, undo and redo with their depths, the
// tree's counts and the selected person.
import type { Platform } from "../kit/platform";
import { countOf } from "../kit/counts";
import { platformShortcutText } from "../kit/shortcuts";
import type { ShellCommand, ShellCommands } from "../menus/menuModel";
import type { TreeInfo } from "../api/windowTree";

export interface StatusBarProps {
  interfaceKind: "modern" | "classic";
  platform: Platform;
  busy: boolean;
  message: string | null;
  tree: TreeInfo | null;
  depths: { undo: number; redo: number };
  commands: ShellCommands;
  person: { name: string; birth: string | null } | null;
  onOpenPerson: () => void;
}

/** The counts of the tree, each with the noun that agrees with it. */
function countsText(tree: TreeInfo): string {
  const { persons, facts, master_sources: sources } = tree.stats;
  return [countOf(persons, "person", "people"), countOf(facts, "fact", "facts"), countOf(sources, "source", "sources")].join(" · ");
}

/** The message shown when nothing else is. */
function statusMessage(busy: boolean, message: string | null, hasTree: boolean, interfaceKind: "modern" | "classic"): string {
  if (busy) return "Working…";
  if (message) return message;
  if (hasTree) return interfaceKind === "modern" ? "Changes saved locally" : "Changes saved locally · .qvl";
  return "Ready";
}

export function StatusBar(props: StatusBarProps) {
  const { interfaceKind, platform, tree, depths, commands, person } = props;
  const modern = interfaceKind === "modern";
  return (
    <footer className="status-bar">
      <span className="status-message" role="status">
        {statusMessage(props.busy, props.message, tree !== null, interfaceKind)}
      </span>
      <span className="status-history">
        <HistoryButton command={commands["undo"]} modern={modern} name="Undo" mark="↶" depth={depths.undo}
          keys={platformShortcutText("Ctrl+Z", platform)} />
        <HistoryButton command={commands["redo"]} modern={modern} name="Redo" mark="↷" depth={depths.redo}
          keys={platformShortcutText("Ctrl+Shift+Z", platform)} />
      </span>
      {tree && <span className="status-counts">{countsText(tree)}</span>}
      {person && (
        <button
          type="button"
          className="status-person"
          title={modern ? `Open ${person.name}'s profile` : "Return to the selected person"}
          onClick={props.onOpenPerson}
        >
          {modern ? person.name : `${person.name} ${person.birth ?? "Birth unknown"}`}
        </button>
      )}
    </footer>
  );
}

interface HistoryButtonProps {
  command: ShellCommand | undefined;
  modern: boolean;
  name: "Undo" | "Redo";
  mark: string;
  depth: number;
  keys: string;
}

// Undo or Redo: the modern button names its depth only to assistive
// technology, the classic one shows it.
function HistoryButton({ command, modern, name, mark, depth, keys }: HistoryButtonProps) {
  return (
    <button
      type="button"
      aria-label={modern ? `${name} (${depth})` : undefined}
      title={`${name} (${keys} outside text fields)`}
      disabled={!command || command.disabled}
      onClick={() => command?.run()}
    >
      {modern ? name : `${mark} ${name} (${depth})`}
    </button>
  );
}
