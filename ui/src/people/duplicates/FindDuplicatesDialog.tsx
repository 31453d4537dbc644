// "Find Duplicate People": the likely duplicate pairs the back end finds
// (similar names, birth within a year), a preview of what a merge moves, and
// the merge itself, which one undo takes back.
import { useState } from "react";
import { invoke } from "../../api/bridge";
import { useCommandAction, useCommandQuery } from "../../api/hooks";
import { countOf } from "../../kit/counts";
import { Dialog } from "../../kit/Dialog";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { formatDate } from "../../kit/dates";
import "./duplicates.css";
import type { PersonSummary } from "../../persons/personTypes";

interface DuplicatePair {
  a: PersonSummary;
  b: PersonSummary;
  same_birth_year: boolean | null;
}

interface MergePlan {
  keep: PersonSummary;
  duplicate: PersonSummary;
  duplicate_facts: number;
  duplicate_notes: number;
  duplicate_citations: number;
  conflicts: string[];
}

interface MergeResult {
  moved_facts: number;
  moved_notes: number;
  moved_citations: number;
}

export interface FindDuplicatesDialogProps {
  revision: number;
  onClose: () => void;
  onSelect: (id: number) => void;
  onChanged: () => void;
}

function birthMatch(same: boolean | null): string {
  if (same === null || same === undefined) return "Unknown";
  return same ? "Same year" : "±1 year";
}

/** What tells two persons of one name apart: the id and the dates of birth and death. */
export function pairPersonDetails(person: PersonSummary): string {
  const dates = [person.birth ? `b. ${formatDate(person.birth)}` : "", person.death ? `d. ${formatDate(person.death)}` : ""];
  return [`#${person.id}`, ...dates.filter((text) => text !== "")].join(" · ");
}

function PersonLink({ person, onSelect }: { person: PersonSummary; onSelect: (id: number) => void }) {
  return (
    <>
      <button type="button" className="link" onClick={() => onSelect(person.id)}>
        {person.display_name || "(unnamed)"}
      </button>
      <span className="duplicates__details">{pairPersonDetails(person)}</span>
    </>
  );
}

export function FindDuplicatesDialog({ revision, onClose, onSelect, onChanged }: FindDuplicatesDialogProps) {
  const pairs = useCommandQuery<DuplicatePair[]>("find_duplicates", { limit: 100 }, revision);
  const [plan, setPlan] = useState<MergePlan | null>(null);
  const [status, setStatus] = useState<string | null>(null);
  const action = useCommandAction();

  const preview = (pair: DuplicatePair) =>
    void action.run(async () => {
      setStatus(null);
      setPlan((await invoke("merge_preview", { keep: pair.a.id, duplicate: pair.b.id })) as MergePlan);
    });

  const merge = (chosen: MergePlan) =>
    void action.run(async () => {
      const keep = chosen.keep.id;
      const duplicate = chosen.duplicate.id;
      const result = (await invoke("merge_persons", { keep, duplicate })) as MergeResult;
      setPlan(null);
      setStatus(
        `Merged person #${duplicate} into #${keep}. Moved ${countOf(result.moved_facts, "fact", "facts")}, ${countOf(result.moved_notes, "note", "notes")}, and ${countOf(result.moved_citations, "citation", "citations")}.`,
      );
      pairs.refresh();
      onChanged();
    });

  const list = pairs.data ?? [];
  return (
    <Dialog title="Find Duplicate People" size="wide" onClose={onClose}>
      <ErrorBanner error={pairs.error ?? action.error} onDismiss={action.clearError} />
      {status && <p className="status-line" role="status">{status}</p>}
      {pairs.loading && !pairs.data ? (
        <p>Searching…</p>
      ) : list.length === 0 ? (
        pairs.data && <p>No likely duplicates found.</p>
      ) : (
        <>
          <p>
            {countOf(list.length, "possible duplicate pair", "possible duplicate pairs")} (similar names, birth within a year). Preview before merging; a merge can be undone.
          </p>
          <table className="duplicates">
            <thead>
              <tr>
                <th>Person 1</th>
                <th>Person 2</th>
                <th>Birth match</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {list.map((pair) => (
                <tr key={`${pair.a.id}-${pair.b.id}`}>
                  <td>
                    <PersonLink person={pair.a} onSelect={onSelect} />
                  </td>
                  <td>
                    <PersonLink person={pair.b} onSelect={onSelect} />
                  </td>
                  <td>{birthMatch(pair.same_birth_year)}</td>
                  <td>
                    <button type="button" disabled={action.busy} onClick={() => preview(pair)}>
                      Merge…
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </>
      )}
      {plan && (
        <div className="merge-preview" role="group" aria-label="Merge preview">
          <p>
            Keep {plan.keep.display_name}, merge in {plan.duplicate.display_name} ({plan.duplicate_facts} facts, {plan.duplicate_notes} notes,{" "}
            {plan.duplicate_citations} citations).
          </p>
          {plan.conflicts.map((conflict) => (
            <p key={conflict} className="merge-conflict">
              ⚠ {conflict}
            </p>
          ))}
          <button type="button" onClick={() => setPlan(null)}>
            Cancel
          </button>
          <button type="button" disabled={action.busy} onClick={() => merge(plan)}>
            Merge
          </button>
        </div>
      )}
      <div className="dialog-actions">
        <button type="button" onClick={onClose}>
          Close
        </button>
      </div>
    </Dialog>
  );
}
