// The Add Fact dialog: the tree's fact types (never Name or Sex) filtered
// by a search, Individual or Shared; a shared type needs the couple on show.
// Adding makes one empty fact, preferred when it is the first of its tag.
import { useState } from "react";
import { invoke } from "../../api/bridge";
import { useCommandAction, useCommandQuery } from "../../api/hooks";
import { Dialog } from "../../kit/Dialog";
import { ErrorBanner } from "../../kit/ErrorBanner";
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

  const add = async (type: FactTypeRow | null) => {
    if (!type) return;
    const input = newFactInput(type, person.id, coupleId, person.facts);
    if (!input) return;
    const id = await action.run(() => invoke("add_fact", { input }));
    if (typeof id === "number") onAdded(id);
  };

  return (
    <Dialog title="Add Fact" onClose={onClose}>
      <input type="search" placeholder="Search" aria-label="Find fact type" value={search} autoFocus onChange={(event) => setSearch(event.target.value)} />
      <div className="add-fact-list">
        <table className="grid">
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
        <button type="button" className="primary" disabled={!chosen || blocked || action.busy} onClick={() => void add(chosen)}>
          OK
        </button>
      </div>
    </Dialog>
  );
}
