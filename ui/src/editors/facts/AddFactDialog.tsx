// The Add Fact dialog: the tree's fact types (never Name or Sex) filtered
// by a search, Individual or Shared; a shared type needs the couple on show.
// Adding makes one empty fact, preferred when it is the first of its tag.
// From the search field or the list, the arrows choose a type and Enter
// adds it, so the dialog needs no mouse.
import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { invoke } from "../../api/bridge";
import { useCommandAction, useCommandQuery } from "../../api/hooks";
import { Dialog } from "../../kit/Dialog";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { focusWhenShown } from "../../kit/focusWhenShown";
import { addFactChoices, factTypeKind, newFactInput, SHARED_NEEDS_SPOUSE, type FactRestriction } from "../addFactChoices";
import type { EditedPerson } from "../person/editedPerson";
import { isSharedType, type FactTypeRow } from "../quickEditorView";
import { factTypeRows } from "./useQuickEditorView";

export interface AddFactDialogProps {
  person: EditedPerson;
  coupleId: number | null;
  restriction?: FactRestriction;
  onClose: () => void;
  onAdded: (factId: number) => void;
}

export function AddFactDialog({ person, coupleId, restriction = null, onClose, onAdded }: AddFactDialogProps) {
  const types = useCommandQuery<unknown>("list_fact_types");
  const [search, setSearch] = useState("");
  const [chosen, setChosen] = useState<FactTypeRow | null>(null);
  const action = useCommandAction();
  const choices = addFactChoices(factTypeRows(types.data), restriction, search);
  const blocked = chosen !== null && isSharedType(chosen) && coupleId === null;
  const rowId = useId();
  const list = useRef<HTMLTableElement>(null);

  useEffect(() => {
    if (chosen) list.current?.querySelector(`[data-tag="${chosen.tag}"]`)?.scrollIntoView?.({ block: "nearest" });
  }, [chosen]);

  const add = async (type: FactTypeRow | null) => {
    if (!type) return;
    const input = newFactInput(type, person.id, coupleId, person.facts);
    if (!input) return;
    const id = await action.run(() => invoke("add_fact", { input }));
    if (typeof id === "number") {
      onAdded(id);
      // The keyboard goes on to the new fact's first field, its date as a rule.
      focusWhenShown([`.fact-editor-panel[data-fact="${id}"] :is(input, textarea):not(:disabled)`]);
    }
  };

  const onKeyDown = (event: KeyboardEvent) => {
    const at = chosen ? choices.findIndex((type) => type.tag === chosen.tag) : -1;
    const last = choices.length - 1;
    const next =
      event.key === "ArrowDown" ? Math.min(at + 1, last) : event.key === "ArrowUp" ? Math.max(at - 1, 0) : event.key === "Home" ? 0 : event.key === "End" ? last : null;
    if (next !== null && choices.length > 0) {
      event.preventDefault();
      setChosen(choices[next]!);
    } else if (event.key === "Enter" && chosen && !blocked && !action.busy) {
      event.preventDefault();
      void add(chosen);
    }
  };

  return (
    <Dialog title="Add Fact" onClose={onClose}>
      <input
        type="search"
        placeholder="Search"
        aria-label="Find fact type"
        aria-controls={rowId}
        value={search}
        autoFocus
        onChange={(event) => setSearch(event.target.value)}
        onKeyDown={onKeyDown}
      />
      <div className="add-fact-list">
        <table
          ref={list}
          id={rowId}
          className="grid"
          role="grid"
          aria-label="Fact types"
          tabIndex={0}
          aria-activedescendant={chosen ? `${rowId}-${chosen.tag}` : undefined}
          onKeyDown={onKeyDown}
        >
          <thead>
            <tr>
              <th>Fact</th>
              <th>Type</th>
            </tr>
          </thead>
          <tbody>
            {choices.map((type) => (
              <tr
                key={type.tag}
                id={`${rowId}-${type.tag}`}
                data-tag={type.tag}
                aria-selected={chosen?.tag === type.tag}
                className={chosen?.tag === type.tag ? "selected" : undefined}
                onClick={() => setChosen(type)}
                onDoubleClick={() => void add(type)}
              >
                <td>{type.name}</td>
                <td>{factTypeKind(type)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {blocked && <p className="hint">{SHARED_NEEDS_SPOUSE}</p>}
      <ErrorBanner error={action.error ?? types.error} onDismiss={action.clearError} />
      <div className="dialog-actions">
        <button type="button" onClick={onClose}>
          Cancel
        </button>
        <button type="submit" className="primary" disabled={!chosen || blocked || action.busy} onClick={() => void add(chosen)}>
          OK
        </button>
      </div>
    </Dialog>
  );
}
