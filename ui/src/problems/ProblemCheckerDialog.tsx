// "Check for Problems": the problem analysis of the whole tree as a table
// with filters. The tree is read once when the dialog opens; the research
// tasks follow the window's revision, so a problem turned into a task shows
// as added. Only the current page of rows is drawn (multiples of 200).
import { useMemo, useState } from "react";
import { createTask } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import type { ReportSnapshot } from "../reports/reportSnapshot";
import type { ResearchTask } from "../records/taskView";
import {
  ALL_PROBLEMS,
  categoryCounts,
  checkerLimits,
  checkerStatus,
  checkTree,
  existingTasks,
  filterRows,
  SEVERITY_LABELS,
  SEVERITY_PLURALS,
  TASK_PRIORITY,
  taskKey,
  taskText,
  type CheckerFilter,
  type CheckerRow,
} from "./checkerRows";
import { CATEGORIES, SEVERITIES, type ProblemCategory } from "../reports/problemAnalysis";
import "./problems.css";

const PAGE = 200;
const PERSON_TASKS = { filter: { target_kind: "person" } };

export interface ProblemCheckerDialogProps {
  revision: number;
  onClose: () => void;
  /** Selects the person in the People workspace. */
  onPerson: (id: number) => void;
  /** Shows the outcome of a step in the window's status line. */
  onDone: (message: string) => void;
}

export function ProblemCheckerDialog({ revision, onClose, onPerson, onDone }: ProblemCheckerDialogProps) {
  const snapshot = useCommandQuery<ReportSnapshot>("report_snapshot", {});
  const tasks = useCommandQuery<ResearchTask[]>("list_tasks", PERSON_TASKS, revision);
  const action = useCommandAction();
  const [filter, setFilterState] = useState<CheckerFilter>(ALL_PROBLEMS);
  const [limit, setLimit] = useState(PAGE);
  const [added, setAdded] = useState<ReadonlySet<string>>(new Set());

  const result = useMemo(() => (snapshot.data ? checkTree(snapshot.data, checkerLimits()) : null), [snapshot.data]);
  const taskStates = useMemo(() => existingTasks(tasks.data ?? []), [tasks.data]);
  const shown = useMemo(() => (result ? filterRows(result.rows, filter) : []), [result, filter]);
  const categories = useMemo(() => (result ? categoryCounts(result.rows, filter.severities) : null), [result, filter.severities]);

  const setFilter = (change: Partial<CheckerFilter>) => {
    setFilterState((current) => ({ ...current, ...change }));
    setLimit(PAGE);
  };

  const addTask = (row: CheckerRow) =>
    void action.run(async () => {
      const text = taskText(row);
      await createTask({ text, target: { kind: "person", id: row.personId }, priority: TASK_PRIORITY[row.severity] });
      setAdded((current) => new Set(current).add(taskKey(row.personId, text)));
      onDone(`Added a research task for ${row.person || "the person"}: ${row.text}.`);
    });

  let status = "Checking the tree…";
  if (snapshot.error) status = "The tree could not be checked.";
  else if (result) status = checkerStatus(result, shown.length);

  return (
    <Dialog title="Check for Problems" size="wide" onClose={onClose}>
      <ErrorBanner error={snapshot.error ?? tasks.error ?? action.error} onDismiss={action.clearError} />
      <p className="status-line" role="status">
        {status}
      </p>
      {result && result.rows.length > 0 && categories && (
        <>
          <div className="problem-filters" role="group" aria-label="Filters">
            {SEVERITIES.map((severity) => (
              <label key={severity}>
                <input
                  type="checkbox"
                  checked={filter.severities[severity]}
                  onChange={(event) => setFilter({ severities: { ...filter.severities, [severity]: event.target.checked } })}
                />
                {SEVERITY_PLURALS[severity]} ({result.counts[severity].toLocaleString("en-US")})
              </label>
            ))}
            <label>
              Category
              <select value={filter.category} onChange={(event) => setFilter({ category: event.target.value as ProblemCategory | "all" })}>
                <option value="all">All categories</option>
                {CATEGORIES.map((category) => (
                  <option key={category} value={category}>
                    {category} ({categories[category].toLocaleString("en-US")})
                  </option>
                ))}
              </select>
            </label>
            <label>
              Find
              <input type="search" placeholder="Name or problem" value={filter.find} onChange={(event) => setFilter({ find: event.target.value })} />
            </label>
          </div>
          {shown.length === 0 ? (
            <p>No problems match these choices.</p>
          ) : (
            <ProblemTable
              rows={shown.slice(0, limit)}
              taskState={(row) => {
                const key = taskKey(row.personId, taskText(row));
                return taskStates.get(key) ?? (added.has(key) ? "added" : null);
              }}
              busy={action.busy}
              onPerson={(id) => {
                onPerson(id);
                onClose();
              }}
              onAddTask={addTask}
            />
          )}
          {shown.length > limit && (
            <button type="button" onClick={() => setLimit(limit + PAGE)}>
              Show {Math.min(PAGE, shown.length - limit)} More ({(shown.length - limit).toLocaleString("en-US")} not shown)
            </button>
          )}
        </>
      )}
      <p className="hint">
        A research task is attached to the person and listed in Tools → Research Tasks &amp; Tags. Unlikely ages use the limits in
        Options → Warnings.
      </p>
      <div className="dialog-actions">
        <button type="button" onClick={onClose}>
          Close
        </button>
      </div>
    </Dialog>
  );
}

interface ProblemTableProps {
  rows: readonly CheckerRow[];
  taskState: (row: CheckerRow) => "completed" | "added" | null;
  busy: boolean;
  onPerson: (id: number) => void;
  onAddTask: (row: CheckerRow) => void;
}

function ProblemTable({ rows, taskState, busy, onPerson, onAddTask }: ProblemTableProps) {
  return (
    <div className="problem-table-frame">
      <table className="problem-table">
        <thead>
          <tr>
            <th>Severity</th>
            <th>Person</th>
            <th>Problem</th>
            <th>Fact / date involved</th>
            <th>Research task</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row, index) => {
            const name = row.person || "(no name)";
            const state = taskState(row);
            return (
              <tr key={`${row.personId}-${index}`}>
                <td className={`problem-severity problem-severity-${row.severity}`}>{SEVERITY_LABELS[row.severity]}</td>
                <td>
                  <button type="button" className="link" title={`Go to ${name}`} onClick={() => onPerson(row.personId)}>
                    {name}
                  </button>
                  {row.life && <span className="problem-sub">{row.life}</span>}
                </td>
                <td>
                  {row.text}
                  <span className="problem-sub">{row.category}</span>
                </td>
                <td>{row.involved}</td>
                <td>
                  {state === "completed" ? (
                    "Task completed"
                  ) : state === "added" ? (
                    "Task added"
                  ) : (
                    <button type="button" disabled={busy} aria-label={`Add a research task for ${name}: ${row.text}`} onClick={() => onAddTask(row)}>
                      Add Task
                    </button>
                  )}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
