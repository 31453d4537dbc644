// What the Sources and Repositories managers share: the list-tool captions
// of each interface, the sorted list with find-as-you-type, and the tools.
import { useState } from "react";
import { useIsModernInterface } from "../kit/interface";
import { findInList } from "./findInList";

function useToolCaptions() {
  const modern = useIsModernInterface();
  return modern ? { add: "New…", remove: "Delete", edit: "Edit…" } : { add: "+", remove: "−", edit: "✎" };
}

export function sortedBy<T>(items: readonly T[] | null, label: (item: T) => string): T[] {
  return [...(items ?? [])].sort((a, b) => label(a).localeCompare(label(b), undefined, { sensitivity: "accent" }));
}

export interface ManagerListProps<T extends { id: number }> {
  items: readonly T[];
  label: (item: T) => string;
  selected: T | null;
  listLabel: string;
  onSelect: (item: T) => void;
  onOpen: (item: T) => void;
}

export function ManagerList<T extends { id: number }>({ items, label, selected, listLabel, onSelect, onOpen }: ManagerListProps<T>) {
  // While typing the field shows what was typed; otherwise the selected label.
  const [typed, setTyped] = useState<string | null>(null);
  return (
    <>
      <label className="manager-find">
        Find:{" "}
        <input
          value={typed ?? (selected ? label(selected) : "")}
          onFocus={(event) => event.target.select()}
          onBlur={() => setTyped(null)}
          onChange={(event) => {
            setTyped(event.target.value);
            const found = findInList(items, label, event.target.value);
            if (found) onSelect(found);
          }}
        />
      </label>
      <ul className="manager-list" role="listbox" aria-label={listLabel}>
        {items.map((item) => (
          <li key={item.id} role="option" aria-selected={item.id === selected?.id} onClick={() => onSelect(item)} onDoubleClick={() => onOpen(item)}>
            {label(item)}
          </li>
        ))}
      </ul>
    </>
  );
}

export interface ManagerToolsProps {
  noun: "source" | "repository";
  hasSelection: boolean;
  canReplace: boolean;
  deleteDisabled: boolean;
  onNew: () => void;
  onDelete: () => void;
  onEdit: () => void;
  onReplace: () => void;
  onUsage: () => void;
}

/** New, Delete, Edit, Replace… and Usage… of a manager's list. */
export function ManagerTools(props: ManagerToolsProps) {
  const captions = useToolCaptions();
  const tool = (caption: string, label: string, run: () => void, disabled: boolean) => (
    <button type="button" aria-label={label} title={label} disabled={disabled} onClick={run}>
      {caption}
    </button>
  );
  return (
    <div className="manager-tools">
      {tool(captions.add, `New ${props.noun}`, props.onNew, false)}
      {tool(captions.remove, `Delete ${props.noun}`, props.onDelete, !props.hasSelection || props.deleteDisabled)}
      {tool(captions.edit, `Edit ${props.noun}`, props.onEdit, !props.hasSelection)}
      <button type="button" disabled={!props.hasSelection || !props.canReplace} onClick={props.onReplace}>
        Replace…
      </button>
      <button type="button" disabled={!props.hasSelection} onClick={props.onUsage}>
        Usage…
      </button>
    </div>
  );
}
