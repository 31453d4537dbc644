// Where a media item is used: each link with the person it belongs to and
// what it is, an unlink per link, and a chooser that links the item to
// another record. Unlinking removes only the link.
import { useState } from "react";
import { mediaLink, mediaRemoveLink } from "../../api/commands";
import { useCommandQuery, type ActionState } from "../../api/hooks";
import { formatDate } from "../../kit/dates";
import type { EvidenceTarget } from "../../records/evidenceTargets";
import { usageLabel, type UsageRow } from "../../records/recordWords";
import { EvidenceTargetField } from "./EvidenceTargetField";

export interface MediaUsageProps {
  mediaId: number;
  revision: number;
  personId: number | null;
  action: ActionState;
  /** After a link was made or removed. */
  onChanged: () => void;
  onPerson: (id: number) => void;
  hint: string;
}

function UsageWho({ row, onPerson }: { row: UsageRow; onPerson: (id: number) => void }) {
  const personId = row.person_id ?? null;
  if (personId === null) return <span>Record</span>;
  return (
    <button type="button" className="link" onClick={() => onPerson(personId)}>
      {row.person_name || "Open person"}
    </button>
  );
}

export function MediaUsage({ mediaId, revision, personId, action, onChanged, onPerson, hint }: MediaUsageProps) {
  const usage = useCommandQuery<UsageRow[]>("media_usage", { id: mediaId }, revision);
  const [target, setTarget] = useState<EvidenceTarget | null>(personId === null ? null : { kind: "person", id: personId });
  const change = async (step: () => Promise<unknown>) => {
    if ((await action.run(step)) === undefined) return;
    usage.refresh();
    onChanged();
  };
  const rows = usage.data;
  return (
    <div className="media-usage">
      {rows === null ? (
        <p>Loading…</p>
      ) : rows.length === 0 ? (
        <p>Not linked to anyone yet.</p>
      ) : (
        <ul className="media-usage__list">
          {rows.map((row) => (
            <li key={`${row.kind}:${row.id}`}>
              <UsageWho row={row} onPerson={onPerson} />
              {row.kind !== "person" && <span className="media-usage__what">{usageLabel(row, formatDate)}</span>}
              <button type="button" disabled={action.busy} onClick={() => void change(() => mediaRemoveLink({ mediaId, target: { kind: row.kind, id: row.id } }))}>
                Unlink
              </button>
            </li>
          ))}
        </ul>
      )}
      <div className="media-usage__link">
        <EvidenceTargetField personId={personId} value={target} onChange={setTarget} revision={revision} />
        <button type="button" disabled={target === null || action.busy} onClick={() => target && void change(() => mediaLink({ id: mediaId, target: { ...target } }))}>
          Link existing media
        </button>
      </div>
      <p className="hint">{hint}</p>
    </div>
  );
}
