// Merging a duplicate place into the one shown, and taking back an earlier
// merge while the records it touched are unchanged.
import { useState } from "react";
import { mergePlaces, unmergePlaces } from "../api/commands";
import type { ActionState } from "../api/hooks";
import type { PlaceRecord } from "../geo/locationSearch";

export interface PlaceMerge {
  seq: number;
  label: string;
  blocked: string | null;
}

export interface PlaceMergeToolsProps {
  place: PlaceRecord;
  places: readonly PlaceRecord[];
  merges: readonly PlaceMerge[];
  action: ActionState;
  onChanged: () => void;
}

function mergeExplanation(name: string): string {
  return `All facts on the duplicate will use ${name}. Its name and alternate names are retained. Missing coordinates and country are copied from the duplicate; existing coordinates are kept. Undo restores both records and every original usage.`;
}

export function PlaceMergeTools({ place, places, merges, action, onChanged }: PlaceMergeToolsProps) {
  const [duplicate, setDuplicate] = useState<number | null>(null);
  const [mergeSeq, setMergeSeq] = useState<number | null>(null);
  const chosenMerge = merges.find((merge) => merge.seq === mergeSeq) ?? merges[0] ?? null;
  const run = async (step: () => Promise<unknown>) => {
    if ((await action.run(step)) !== undefined) onChanged();
  };
  return (
    <div className="place-merge">
      <label className="field">
        <span className="field-label">Duplicate place</span>
        <select value={duplicate ?? ""} onChange={(event) => setDuplicate(event.target.value === "" ? null : Number(event.target.value))}>
          <option value="">Choose another place…</option>
          {places
            .filter((other) => other.id !== place.id)
            .map((other) => (
              <option key={other.id} value={other.id}>
                {other.name}
              </option>
            ))}
        </select>
      </label>
      <p className="hint">{mergeExplanation(place.name)}</p>
      <button
        type="button"
        disabled={duplicate === null || action.busy}
        onClick={() => {
          const chosen = duplicate!;
          setDuplicate(null);
          void run(() => mergePlaces({ keep: place.id, duplicate: chosen }));
        }}
      >
        Merge selected duplicate
      </button>
      {merges.length > 0 && (
        <div className="place-merge__history">
          <label className="field">
            <span className="field-label">Merge history</span>
            <select value={chosenMerge?.seq ?? ""} onChange={(event) => setMergeSeq(Number(event.target.value))}>
              {merges.map((merge) => (
                <option key={merge.seq} value={merge.seq}>
                  {merge.label + (merge.blocked ? " (cannot unmerge now)" : "")}
                </option>
              ))}
            </select>
          </label>
          {chosenMerge?.blocked && <p className="hint">{chosenMerge.blocked}</p>}
          <button type="button" disabled={!chosenMerge || Boolean(chosenMerge.blocked) || action.busy} onClick={() => chosenMerge && void run(() => unmergePlaces({ seq: chosenMerge.seq }))}>
            Unmerge places
          </button>
          <p className="hint">Available while affected records are unchanged and merge history is retained. Later facts on the surviving place stay there.</p>
        </div>
      )}
    </div>
  );
}
