// The web links and research tasks of a saved source or repository, folded
// away in its editor: the toggle names how many there are, and opening it
// shows the panels where they are added and changed as one step each.
import { useState } from "react";
import { RecordAttachments } from "../panels/RecordAttachments";
import { useRecordAttachments, type RecordTarget } from "../panels/useRecordAttachments";
import { attachmentSummary } from "../records/recordWords";

export interface AttachmentsDisclosureProps {
  target: RecordTarget;
  revision: number;
}

/** "▸ Web links and tasks (2 web links, 1 open task)", the counts only when there are any. */
export function disclosureLabel(open: boolean, counts: { links: number; openTasks: number }): string {
  const summary = attachmentSummary(counts);
  return `${open ? "▾" : "▸"} Web links and tasks${summary ? ` (${summary})` : ""}`;
}

export function AttachmentsDisclosure({ target, revision }: AttachmentsDisclosureProps) {
  const [open, setOpen] = useState(false);
  const attachments = useRecordAttachments(target, revision);
  return (
    <div className="attachments-disclosure wide">
      <button type="button" className="link" aria-expanded={open} onClick={() => setOpen((was) => !was)}>
        {disclosureLabel(open, attachments.counts)}
      </button>
      {open && (
        <>
          <RecordAttachments target={target} revision={revision} data={attachments} />
          <p className="hint">Web links and tasks are saved as you change them; undo with Ctrl+Z.</p>
        </>
      )}
    </div>
  );
}
