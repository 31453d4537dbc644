// The web links and research tasks of a record under one tab row. The
// caller may pass attachments it has loaded itself; otherwise they are
// loaded here.
import { useState } from "react";
import { recordNoun, recordNounTitle, withCount } from "../records/recordWords";
import { TasksPanel } from "./TasksPanel";
import { useRecordAttachments, type RecordAttachmentsData, type RecordTarget } from "./useRecordAttachments";
import { WebLinksPanel } from "./WebLinksPanel";
import "./panels.css";

export interface RecordAttachmentsProps {
  target: RecordTarget;
  revision: number;
  onChanged?: () => void;
  label?: string;
  initialPart?: "links" | "tasks";
  data?: RecordAttachmentsData;
}

export function RecordAttachments({ target, revision, onChanged, label, initialPart = "links", data }: RecordAttachmentsProps) {
  const [part, setPart] = useState(initialPart);
  const own = useRecordAttachments(target, revision, data === undefined);
  const attachments = data ?? own;
  const changed = () => {
    attachments.refresh();
    onChanged?.();
  };
  const noun = recordNoun(target.kind);
  return (
    <div className="record-attachments">
      <div role="tablist" aria-label={`${recordNounTitle(target.kind)} web links and tasks`} className="record-attachments__tabs">
        {label && <span className="record-attachments__label">{label}</span>}
        <button type="button" role="tab" aria-selected={part === "links"} title={`Web links on this ${noun}`} onClick={() => setPart("links")}>
          {withCount("Web Links", attachments.counts.links || null)}
        </button>
        <button type="button" role="tab" aria-selected={part === "tasks"} title={`Open research tasks on this ${noun}`} onClick={() => setPart("tasks")}>
          {withCount("Tasks", attachments.counts.openTasks || null)}
        </button>
      </div>
      {attachments.error && (
        <p className="error" role="alert">
          {attachments.error}
        </p>
      )}
      {part === "links" ? (
        <WebLinksPanel target={target} links={attachments.links} onChanged={changed} />
      ) : (
        <TasksPanel target={target} tasks={attachments.tasks} onChanged={changed} />
      )}
    </div>
  );
}
