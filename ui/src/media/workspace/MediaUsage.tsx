// Where a media item is used: each link with the person it belongs to and
// what it is, an unlink per link, and a chooser that links the item to
// another record. Unlinking removes only the link.
import { useState } from "react";
import { mediaLink, mediaRemoveLink } from "../../api/commands";
import { useCommandQuery, type ActionState } from "../../api/hooks";
import type { EvidenceTarget } from "../../records/evidenceTargets";
import type { UsageRow } from "../../records/recordWords";
import { UsageTable } from "../../panels/UsageTable";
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
      ) : (
        <UsageTable
          usages={rows}
          onPerson={onPerson}
          disabled={action.busy}
          onUnlink={(link) => void change(() => mediaRemoveLink({ mediaId, target: link }))}
        />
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
