// The status bar: the last message, undo and redo with their depths, the
// tree's counts and the selected person.
import { platformShortcutText, type Platform } from "../menus/shortcuts";
import type { ShellCommands } from "../menus/menuModel";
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

const numbers = new Intl.NumberFormat();

function counted(count: number, one: string, many: string): string {
  return `${numbers.format(count)} ${count === 1 ? one : many}`;
}

/** The counts of the tree as the status bar shows them in each interface. */
export function countsText(tree: TreeInfo, interfaceKind: "modern" | "classic"): string {
  const { persons, facts, master_sources: sources } = tree.stats;
  if (interfaceKind === "classic")
    return `${numbers.format(persons)} people · ${numbers.format(facts)} facts · ${numbers.format(sources)} sources`;
  return [counted(persons, "person", "people"), counted(facts, "fact", "facts"), counted(sources, "source", "sources")].join(
    " · ",
  );
}

/** The message shown when nothing else is. */
export function statusMessage(busy: boolean, message: string | null, hasTree: boolean, interfaceKind: "modern" | "classic"): string {
  if (busy) return "Working…";
  if (message) return message;
  if (hasTree) return interfaceKind === "modern" ? "Changes saved locally" : "Changes saved locally · .qvl";
  return "Ready";
}

export function StatusBar(props: StatusBarProps) {
  const { interfaceKind, platform, tree, depths, commands, person } = props;
  const modern = interfaceKind === "modern";
  const undo = commands["undo"];
  const redo = commands["redo"];
  return (
    <footer className="status-bar">
      <span className="status-message" role="status">
        {statusMessage(props.busy, props.message, tree !== null, interfaceKind)}
      </span>
      <span className="status-history">
        <button
          type="button"
          aria-label={modern ? `Undo (${depths.undo})` : undefined}
          title={`Undo (${platformShortcutText("Ctrl+Z", platform)} outside text fields)`}
          disabled={!undo || undo.disabled}
          onClick={() => undo?.run()}
        >
          {modern ? "Undo" : `↶ Undo (${depths.undo})`}
        </button>
        <button
          type="button"
          aria-label={modern ? `Redo (${depths.redo})` : undefined}
          title={`Redo (${platformShortcutText("Ctrl+Shift+Z", platform)} outside text fields)`}
          disabled={!redo || redo.disabled}
          onClick={() => redo?.run()}
        >
          {modern ? "Redo" : `↷ Redo (${depths.redo})`}
        </button>
      </span>
      {tree && <span className="status-counts">{countsText(tree, interfaceKind)}</span>}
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
