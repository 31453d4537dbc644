// The table of what a source, citation, media item or place supports: the
// person each link belongs to, the record it supports and its certainty,
// with an unlink per row where the caller allows it.
import { formatDate } from "../kit/dates";
import { usageLabel, type UsageRow } from "../records/recordWords";

export interface UsageTableProps {
  usages: readonly UsageRow[];
  onPerson: (id: number) => void;
  /** Offered per row when given; unlinking removes only the link. */
  onUnlink?: (target: { kind: string; id: number }) => void;
  disabled?: boolean;
}

function UsagePerson({ row, onPerson }: { row: UsageRow; onPerson: (id: number) => void }) {
  if (row.kind === "master_source" || row.kind === "citation") return <>—</>;
  const personId = row.person_id ?? null;
  if (personId === null) return <>Unassigned</>;
  return (
    <button type="button" className="link" onClick={() => onPerson(personId)}>
      {row.person_name || "Open person"}
    </button>
  );
}

export function UsageTable({ usages, onPerson, onUnlink, disabled }: UsageTableProps) {
  if (usages.length === 0)
    return (
      <div className="empty-state usage-empty">
        <strong>No usage links</strong>
        <p>This evidence is available for linking to a person or fact.</p>
      </div>
    );
  return (
    <table className="grid usage-table">
      <thead>
        <tr>
          <th>Person</th>
          <th>Supported record</th>
          <th>Certainty</th>
          {onUnlink && <th>Action</th>}
        </tr>
      </thead>
      <tbody>
        {usages.map((row) => (
          <tr key={`${row.kind}:${row.id}`}>
            <td>
              <UsagePerson row={row} onPerson={onPerson} />
            </td>
            <td>{usageLabel(row, formatDate)}</td>
            <td>{row.certainty === null || row.certainty === undefined || row.certainty === "" ? "—" : String(row.certainty)}</td>
            {onUnlink && (
              <td>
                <button type="button" disabled={disabled} onClick={() => onUnlink({ kind: row.kind, id: row.id })}>
                  Unlink
                </button>
              </td>
            )}
          </tr>
        ))}
      </tbody>
    </table>
  );
}
