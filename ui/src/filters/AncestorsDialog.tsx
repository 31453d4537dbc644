// "Ancestors": how many generations of a person's ancestors a filter takes,
// which parents and spouses, and how far down their descendants go.
import { useState } from "react";
import { Dialog } from "../kit/Dialog";
import { generationsEntry, type FilterCondition } from "./filterState";

type Ancestors = FilterCondition & { kind: "ancestors" };

export function AncestorsDialog({ initial, onCancel, onOk }: { initial: Ancestors; onCancel: () => void; onOk: (condition: Ancestors) => void }) {
  const [generations, setGenerations] = useState(String(initial.generations));
  const [preferredParents, setPreferredParents] = useState(initial.preferredParents);
  const [preferredSpouses, setPreferredSpouses] = useState(initial.preferredSpouses);
  const [withDescendants, setWithDescendants] = useState(initial.descendantGenerations !== null);
  const [descendants, setDescendants] = useState(String(initial.descendantGenerations ?? 1));
  const choice = (label: string, value: boolean, set: (value: boolean) => void) => (
    <>
      <span>{label}</span>
      <select aria-label={label} value={value ? "preferred" : "all"} onChange={(event) => set(event.target.value === "preferred")}>
        <option value="all">All</option>
        <option value="preferred">Only preferred</option>
      </select>
    </>
  );
  return (
    <Dialog title="Ancestors" size="small" onClose={onCancel}>
      <div className="criteria-grid">
        <label htmlFor="ancestor-generations">Ancestors to include:</label>
        <input id="ancestor-generations" type="number" min={1} max={999} value={generations} onChange={(event) => setGenerations(event.target.value)} />
        {choice("Include Parents:", preferredParents, setPreferredParents)}
        {choice("Include Spouse:", preferredSpouses, setPreferredSpouses)}
        <span>Ancestors' Descendants:</span>
        <span>
          <label>
            <input type="checkbox" checked={withDescendants} onChange={(event) => setWithDescendants(event.target.checked)} /> Include
          </label>{" "}
          <input
            type="number"
            aria-label="Descendant generations"
            min={1}
            max={999}
            disabled={!withDescendants}
            value={descendants}
            onChange={(event) => setDescendants(event.target.value)}
          />
        </span>
      </div>
      <div className="dialog-actions">
        <button type="button" onClick={onCancel}>
          Cancel
        </button>
        <button
          type="submit"
          className="primary"
          onClick={() =>
            onOk({
              ...initial,
              generations: generationsEntry(generations),
              preferredParents,
              preferredSpouses,
              descendantGenerations: withDescendants ? generationsEntry(descendants) : null,
            })
          }
        >
          OK
        </button>
      </div>
    </Dialog>
  );
}
