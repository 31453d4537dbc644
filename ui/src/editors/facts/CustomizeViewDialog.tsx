// The "Customize View" dialog: which individual and shared facts the quick
// editor shows, chosen from the tree's fact types and stored in the tree's
// "info_pane" setting (nothing stored for the default view).
import { useState, type KeyboardEvent } from "react";
import { invoke } from "../../api/bridge";
import { useCommandAction, useCommandQuery } from "../../api/hooks";
import { Dialog } from "../../kit/Dialog";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { isSharedType, resolveQuickEditorView, storedQuickEditorView, type FactTypeRow, type QuickEditorView } from "../quickEditorView";
import { availableTypes, isFixedTag, withAdded, withMoved, withRemoved, type ViewList } from "./customizeView";
import { FactTypeDialog, type SavedFactType } from "./FactTypeDialog";
import { factTypeRows } from "./useQuickEditorView";

interface Highlight {
  list: ViewList;
  side: "available" | "selected";
  tag: string;
}

function TagList(props: {
  label: string;
  entries: readonly { tag: string; name: string }[];
  highlighted: string | null;
  onHighlight: (tag: string) => void;
  onChoose: (tag: string) => void;
}) {
  const index = props.entries.findIndex((entry) => entry.tag === props.highlighted);
  const onKeyDown = (event: KeyboardEvent) => {
    const step = event.key === "ArrowDown" ? 1 : event.key === "ArrowUp" ? -1 : 0;
    if (step !== 0) {
      event.preventDefault();
      const next = props.entries[Math.min(Math.max(index + step, 0), props.entries.length - 1)];
      if (next) props.onHighlight(next.tag);
    } else if (event.key === "Enter" && props.highlighted) {
      event.preventDefault();
      props.onChoose(props.highlighted);
    }
  };
  return (
    <div className="tag-list">
      <span className="field-label">{props.label}</span>
      <ul role="listbox" aria-label={props.label} tabIndex={0} onKeyDown={onKeyDown}>
        {props.entries.map((entry) => (
          <li
            key={entry.tag}
            role="option"
            aria-selected={entry.tag === props.highlighted}
            onClick={() => props.onHighlight(entry.tag)}
            onDoubleClick={() => props.onChoose(entry.tag)}
          >
            {entry.name}
          </li>
        ))}
      </ul>
    </div>
  );
}

export function CustomizeViewDialog(props: { view: QuickEditorView; onClose: () => void; onSaved: () => void }) {
  const [typesRead, setTypesRead] = useState(0);
  const types = useCommandQuery<unknown>("list_fact_types", {}, typesRead);
  const [created, setCreated] = useState<SavedFactType[]>([]);
  const [creating, setCreating] = useState(false);
  // A type made here counts as known before the re-read list holds it.
  const listed = factTypeRows(types.data);
  const rows: FactTypeRow[] = [...listed, ...created.filter((type) => !listed.some((row) => row.tag === type.tag))];
  const [view, setView] = useState<QuickEditorView>(props.view);
  const [highlight, setHighlight] = useState<Highlight | null>(null);
  const action = useCommandAction();
  const resolved = resolveQuickEditorView(view, rows);

  const add = (list: ViewList, tag: string) => {
    setView(withAdded(view, list, tag));
    setHighlight({ list, side: "selected", tag });
  };
  const remove = (list: ViewList, tag: string) => {
    if (isFixedTag(list, tag)) return;
    setView(withRemoved(view, list, tag));
    setHighlight({ list, side: "available", tag });
  };
  const save = async () => {
    const done = await action.run(() => invoke("ui_setting_set", { name: "info_pane", value: storedQuickEditorView(view) }).then(() => true));
    if (done) props.onSaved();
  };
  const addCreated = (type: SavedFactType) => {
    setCreating(false);
    setCreated((known) => [...known, type]);
    setTypesRead((count) => count + 1);
    add(isSharedType(type) ? "shared" : "individual", type.tag);
  };
  const highlighted = (list: ViewList, side: Highlight["side"]) => (highlight?.list === list && highlight.side === side ? highlight.tag : null);

  return (
    <Dialog title="Customize View" onClose={props.onClose}>
      {(["individual", "shared"] as const).map((list) => {
        const title = list === "individual" ? "Individual" : "Shared";
        const chosen = highlighted(list, "selected");
        const offered = highlighted(list, "available");
        return (
          <div key={list} className="customize-row">
            <TagList
              label={`${title} facts:`}
              entries={availableTypes(rows, view, list)}
              highlighted={offered}
              onHighlight={(tag) => setHighlight({ list, side: "available", tag })}
              onChoose={(tag) => add(list, tag)}
            />
            <div className="customize-arrows">
              <button type="button" aria-label={`Add to selected ${list} facts`} disabled={!offered} onClick={() => offered && add(list, offered)}>
                ›
              </button>
              <button type="button" aria-label={`Remove from selected ${list} facts`} disabled={!chosen || isFixedTag(list, chosen)} onClick={() => chosen && remove(list, chosen)}>
                ‹
              </button>
              <button type="button" aria-label="Move up" disabled={!chosen} onClick={() => chosen && setView(withMoved(view, list, chosen, -1))}>
                ▲
              </button>
              <button type="button" aria-label="Move down" disabled={!chosen} onClick={() => chosen && setView(withMoved(view, list, chosen, 1))}>
                ▼
              </button>
            </div>
            <TagList
              label={`Selected ${list} facts:`}
              entries={resolved[list]}
              highlighted={chosen}
              onHighlight={(tag) => setHighlight({ list, side: "selected", tag })}
              onChoose={(tag) => remove(list, tag)}
            />
          </div>
        );
      })}
      <ErrorBanner error={action.error ?? types.error} onDismiss={action.clearError} />
      <div className="dialog-actions">
        <button type="button" onClick={() => setCreating(true)}>
          New Custom Fact...
        </button>
        <button type="button" onClick={props.onClose}>
          Cancel
        </button>
        <button type="button" className="primary" disabled={types.data === null || action.busy} onClick={() => void save()}>
          OK
        </button>
      </div>
      {creating && <FactTypeDialog onClose={() => setCreating(false)} onSaved={addCreated} />}
    </Dialog>
  );
}
