// The tree's change log, newest first, in pages of 50. It asks one row more
// than it shows so it knows whether older changes exist. In brief mode (the
// home page) it shows six entries and hides the filter until expanded.
import { useState } from "react";
import { useCommandQuery } from "../api/hooks";
import { EmptyState } from "../kit/EmptyState";
import { useIsModernInterface } from "../kit/interface";
import { parseTimestamp, shortDate, timeFromText } from "../treeFiles/planTexts";

export interface ChangeLogEntry {
  id: number;
  timestamp: string;
  action: string;
  label: string;
  person_id: number | null;
  person_name: string | null;
}

const CHANGE_LOG_PAGE = 50;
const BRIEF_COUNT = 6;

function changeText(entry: ChangeLogEntry): string {
  const label = entry.label || "Edit";
  if (entry.action === "undo") return `Undid: ${label}`;
  if (entry.action === "redo") return `Redid: ${label}`;
  return label;
}

function filterChanges(entries: readonly ChangeLogEntry[], filter: string): ChangeLogEntry[] {
  const wanted = filter.toLowerCase();
  return entries.filter((entry) => `${changeText(entry)} ${entry.person_name ?? ""}`.toLowerCase().includes(wanted));
}

export interface ChangeLogListProps {
  revision: number;
  treePath: string;
  brief?: boolean;
  onPerson?: (id: number) => void;
}

export function ChangeLogList({ revision, treePath, brief = false, onPerson }: ChangeLogListProps) {
  const modern = useIsModernInterface();
  const [pages, setPages] = useState(1);
  const [expanded, setExpanded] = useState(!brief);
  const [filter, setFilter] = useState("");
  const shownCount = pages * CHANGE_LOG_PAGE;
  const log = useCommandQuery<ChangeLogEntry[]>("change_log", { limit: shownCount + 1, offset: 0, treePath }, revision);
  const all = log.data ?? [];
  const hasOlder = all.length > shownCount;
  const page = all.slice(0, shownCount);
  const matching = filterChanges(page, expanded ? filter : "");
  const visible = expanded ? matching : matching.slice(0, BRIEF_COUNT);

  const person = (entry: ChangeLogEntry) => {
    // A person deleted since is named but has nothing to open.
    if (entry.person_id === null) return entry.person_name?.trim() || null;
    const name = entry.person_name?.trim() || "(unnamed)";
    return onPerson ? (
      <button type="button" className="link-button" onClick={() => onPerson(entry.person_id!)}>
        {name}
      </button>
    ) : (
      name
    );
  };
  const fullTime = (entry: ChangeLogEntry) => (parseTimestamp(entry.timestamp) ? timeFromText(entry.timestamp) : entry.timestamp);

  const body = (() => {
    if (log.data === null) return null;
    if (page.length === 0)
      return modern ? (
        <p className="hint">No changes yet. Edits you make to this tree are listed here.</p>
      ) : (
        <EmptyState title="No changes yet">Edits you make to this tree are listed here.</EmptyState>
      );
    if (visible.length === 0) return <p className="hint">No changes match “{filter}”.</p>;
    if (!modern)
      return (
        <table className="change-log-table" aria-label="Change log">
          <thead>
            <tr>
              <th>Date</th>
              <th>Change</th>
              <th>Person</th>
            </tr>
          </thead>
          <tbody>
            {visible.map((entry) => (
              <tr key={entry.id}>
                <td title={fullTime(entry)}>{shortDate(entry.timestamp)}</td>
                <td>{changeText(entry)}</td>
                <td>{person(entry)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      );
    return (
      <ol className="m-change-log" aria-label="Recent changes">
        {visible.map((entry) => {
          const who = person(entry);
          return (
            <li key={entry.id}>
              <time title={fullTime(entry)}>{shortDate(entry.timestamp)}</time> <span>{changeText(entry)}</span>
              {who !== null && <> · {who}</>}
            </li>
          );
        })}
      </ol>
    );
  })();

  return (
    <section className="change-log" aria-labelledby="change-log-title">
      <div className="panel-heading">
        <h2 id="change-log-title">{brief ? "Recent changes" : "Change Log"}</h2>
        {brief && (
          <button type="button" className="link-button" onClick={() => setExpanded((open) => !open)}>
            {expanded ? "Show fewer" : "Show all"}
          </button>
        )}
      </div>
      {log.error && (
        <p className="error" role="alert">
          {log.error}
        </p>
      )}
      {expanded && (
        <input type="search" aria-label="Filter changes" placeholder="Filter changes" value={filter} onChange={(event) => setFilter(event.target.value)} />
      )}
      {body}
      {expanded && hasOlder && (
        <button type="button" onClick={() => setPages((count) => count + 1)}>
          Show older changes
        </button>
      )}
    </section>
  );
}
