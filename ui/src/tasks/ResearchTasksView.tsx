// The research tasks of a tree: the Research Tasks workspace (full) and the
// Research section of the Plan page (compact). Filters go to the back end;
// the words filter is applied here. Every change reloads the view and tells
// the host, which raises the data revision of the other screens.
import { createTask, deleteTask, updateTask } from "../api/commands";
import { useRef, useState } from "react";
import { useCommandAction } from "../api/hooks";
import { EmptyState } from "../kit/EmptyState";
import { ErrorBanner } from "../kit/ErrorBanner";
import { useIsModernInterface } from "../kit/interface";
import { deleteTaskQuestion } from "../records/recordPanelTexts";
import { TASK_PRIORITIES } from "../records/recordWords";
import { ActionsTableHead } from "../panels/ActionsTableHead";
import { ConfirmDeleteButton } from "../panels/ConfirmDeleteButton";
import { TaskFields, type TaskFieldValues } from "./TaskFields";
import { TaskEditor } from "./TaskEditor";
import { ResearchTags } from "./ResearchTags";
import {
  categoryChoices,
  dueText,
  localToday,
  RECORD_KINDS,
  refKey,
  targetLabel,
  taskFilter,
  textFiltered,
  type ResearchTask,
  type ResolvedTarget,
  type TaskFilterChoice,
  type TaskScope,
  type TaskStatus,
} from "../records/taskView";
import { useResearchData } from "./useResearchData";
import "./tasks.css";

// The classic layout names the same controls in its own words.
const MODERN_WORDS = {
  filter: "Filter",
  scope: "Show",
  priority: "Priority",
  columns: ["Done", "Task", "Linked record", "Priority", "Due"],
  addTitle: "Add a task",
  general: "A general task for this tree",
};
const CLASSIC_WORDS = {
  filter: "Filter tasks",
  scope: "Task scope",
  priority: "Priority filter",
  columns: ["Done", "Task", "Task for", "Priority / due"],
  addTitle: "Add research task",
  general: "General task for this tree",
};

export interface ResearchTasksViewProps {
  personId?: number | null;
  personName?: string | null;
  revision: number;
  onChanged?: () => void;
  compact?: boolean;
  onPerson?: (id: number) => void;
  limit?: number;
  onAllTasks?: () => void;
  /** The scope the view opens on; else the current person's tasks when a person is current. */
  initialScope?: TaskScope;
  /** Opens the record a task is about, given as the back end resolved it. */
  onRecord?: (resolved: ResolvedTarget) => void;
}

export function ResearchTasksView(props: ResearchTasksViewProps) {
  const { revision, compact = false, onPerson, onRecord, onChanged } = props;
  const personId = props.personId ?? null;
  const personName = props.personName?.trim() || null;
  const [choice, setChoice] = useState<TaskFilterChoice>({
    scope: props.initialScope ?? (personId !== null ? "person" : "all"),
    status: "open",
    priority: "",
    category: "",
  });
  const [words, setWords] = useState("");
  const [editing, setEditing] = useState<ResearchTask | null>(null);
  const [adding, setAdding] = useState(false);
  const addField = useRef<HTMLInputElement>(null);
  const modern = useIsModernInterface();
  const words_ = modern ? MODERN_WORDS : CLASSIC_WORDS;

  const data = useResearchData(taskFilter(choice, personId), personId, revision, !compact);
  const action = useCommandAction(() => {
    data.reload();
    onChanged?.();
  });
  const shown = textFiltered(data.tasks, words);
  const resolvedByKey = new Map(data.resolved.map((entry) => [refKey(entry.target), entry]));
  const today = localToday();

  const labelOf = (task: ResearchTask) =>
    targetLabel(task.target, task.target ? resolvedByKey.get(refKey(task.target)) : undefined, { id: personId, name: personName }, modern);

  const complete = (task: ResearchTask, on: boolean) => void action.run(() => updateTask({ id: task.id, complete: on }));
  const remove = (task: ResearchTask) => void action.run(() => deleteTask({ id: task.id }));
  const create = async (text: string, priority: number, dueDate: string) => {
    const target = choice.scope === "person" && personId !== null ? { kind: "person", id: personId } : null;
    const id = await action.run(() => createTask({ text, target, priority, dueDate: dueDate || null }));
    return id !== undefined;
  };
  const focusAdd = () => {
    setAdding(true);
    setTimeout(() => addField.current?.focus(), 0);
  };

  const recordButton = (task: ResearchTask) => {
    const label = labelOf(task);
    const target = task.target;
    const resolved = target ? resolvedByKey.get(refKey(target)) : undefined;
    const openable = target && label.exists && ((onRecord && resolved) || (target.kind === "person" && onPerson));
    if (!openable) return <span className={label.exists ? "task-target" : "task-target is-deleted"}>{label.text}</span>;
    return (
      <button
        type="button"
        className="link-button task-target"
        title={`Open ${label.text}`}
        onClick={() => (onRecord && resolved ? onRecord(resolved) : onPerson?.(target.id))}
      >
        {label.text}
      </button>
    );
  };

  const editor = editing && (
    <TaskEditor
      task={editing}
      currentLabel={labelOf(editing).text}
      person={personId !== null ? { id: personId, name: personName } : null}
      onClose={() => setEditing(null)}
      onSaved={() => {
        setEditing(null);
        data.reload();
        onChanged?.();
      }}
    />
  );
  const errors = (
    <ErrorBanner error={action.error ?? data.error} onDismiss={action.error ? action.clearError : undefined} />
  );

  if (compact) {
    const limit = props.limit ?? 5;
    const more = shown.length - limit;
    return (
      <section className="m-research m-research--compact" aria-labelledby="research-compact-title">
        <div className="panel-heading">
          <h2 id="research-compact-title">{modern ? "Research" : "Tasks"}</h2>
          {props.onAllTasks && (
            <button type="button" className="link-button" onClick={props.onAllTasks}>
              All tasks
            </button>
          )}
          <button type="button" className="link-button" onClick={() => setAdding((open) => !open)}>
            Add task
          </button>
        </div>
        {errors}
        {adding && <AddTaskForm busy={action.busy} fieldRef={addField} onAdd={create} onCancel={() => setAdding(false)} />}
        {data.loaded && shown.length === 0 ? (
          <p className="hint">
            No open research tasks.{" "}
            <button type="button" className="link-button" onClick={focusAdd}>
              Add a task
            </button>
          </p>
        ) : (
          <ul aria-label="Open research tasks" className="m-research__list">
            {shown.slice(0, limit).map((task) => {
              const due = dueText(task, today);
              return (
                <li key={task.id} className={task.complete ? "is-complete" : undefined}>
                  <input
                    type="checkbox"
                    aria-label={`Complete task: ${task.text}`}
                    checked={task.complete}
                    onChange={(event) => complete(task, event.target.checked)}
                  />
                  <span className="m-research__text">{task.text}</span>
                  <span className="m-research__meta">
                    {recordButton(task)} · {TASK_PRIORITIES[task.priority] ?? ""} ·{" "}
                    <span className={due.overdue ? "warning" : undefined}>{due.text + (due.overdue ? ", overdue" : "")}</span>
                  </span>
                  <RowActions task={task} onEdit={setEditing} onDelete={remove} />
                </li>
              );
            })}
          </ul>
        )}
        {more > 0 && props.onAllTasks && (
          <p className="hint">
            {more === 1 ? "1 more open task." : `${more} more open tasks.`}{" "}
            <button type="button" className="link-button" onClick={props.onAllTasks}>
              Show all
            </button>
          </p>
        )}
        {editor}
      </section>
    );
  }

  const categories = categoryChoices(data.allTasks ?? [], choice.category);
  const treeHasTasks = (data.allTasks ?? []).length > 0;
  const set = (change: Partial<TaskFilterChoice>) => setChoice((current) => ({ ...current, ...change }));
  return (
    <div className="m-research">
      {errors}
      <div role="group" aria-label="Task filters" className="m-research__filters">
        <label className="field">
          <span className="field-label">{words_.filter}</span>
          <input type="search" placeholder="Words in the task" value={words} onChange={(event) => setWords(event.target.value)} />
        </label>
        <label className="field">
          <span className="field-label">{words_.scope}</span>
          <select value={choice.scope} onChange={(event) => set({ scope: event.target.value as TaskScope })}>
            <option value="all">All tasks in this tree</option>
            <option value="tree">Tree-wide tasks (no record)</option>
            {personId !== null && <option value="person">Tasks for {personName ?? `person #${personId}`}</option>}
            {RECORD_KINDS.map((entry) => (
              <option key={entry.kind} value={`kind:${entry.kind}`}>
                Tasks on {entry.words}
              </option>
            ))}
          </select>
        </label>
        <label className="field">
          <span className="field-label">Status</span>
          <select value={choice.status} onChange={(event) => set({ status: event.target.value as TaskStatus })}>
            <option value="open">Open tasks</option>
            <option value="completed">Completed tasks</option>
            <option value="any">Open and completed</option>
          </select>
        </label>
        <label className="field">
          <span className="field-label">{words_.priority}</span>
          <select value={choice.priority} onChange={(event) => set({ priority: event.target.value })}>
            <option value="">Any priority</option>
            {TASK_PRIORITIES.map((name, index) => (
              <option key={name} value={String(index)}>
                {name}
              </option>
            ))}
          </select>
        </label>
        <label className="field">
          <span className="field-label">Category</span>
          <select value={choice.category} onChange={(event) => set({ category: event.target.value })}>
            <option value="">Any category</option>
            <option value="0">No category</option>
            {categories.map((category) => (
              <option key={category} value={String(category)}>
                Category {category}
              </option>
            ))}
          </select>
        </label>
      </div>
      {data.loaded && shown.length === 0 ? (
        modern ? (
          <p className="hint">
            {words === "" && !treeHasTasks ? "No research tasks yet." : "No tasks match these filters."}{" "}
            <button type="button" className="link-button" onClick={focusAdd}>
              Add a task
            </button>
          </p>
        ) : (
          <EmptyState title="No matching tasks">Add a research question, set a due date, and track it through completion.</EmptyState>
        )
      ) : (
        <table className="m-research__table" aria-label="Research tasks">
          <ActionsTableHead columns={words_.columns} />
          <tbody>
            {shown.map((task) => {
              const due = dueText(task, today);
              return (
                <tr key={task.id} className={task.complete ? "is-complete" : undefined}>
                  <td>
                    <input
                      type="checkbox"
                      aria-label={`Complete task: ${task.text}`}
                      checked={task.complete}
                      onChange={(event) => complete(task, event.target.checked)}
                    />
                  </td>
                  <td>{modern || !task.category ? task.text : `${task.text} · Category ${task.category}`}</td>
                  <td>{recordButton(task)}</td>
                  {modern ? (
                    <>
                      <td>{TASK_PRIORITIES[task.priority] ?? ""}</td>
                      <td className={due.overdue ? "warning" : undefined}>{due.text + (due.overdue ? ", overdue" : "")}</td>
                    </>
                  ) : (
                    <td>
                      {TASK_PRIORITIES[task.priority] ?? ""}
                      <br />
                      {task.due_date ?? "No due date"}
                    </td>
                  )}
                  <td>
                    <RowActions task={task} onEdit={setEditing} onDelete={remove} />
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
      <section aria-labelledby="research-add-title" className="m-research__add">
        <h2 id="research-add-title">{words_.addTitle}</h2>
        <AddTaskForm busy={action.busy} fieldRef={addField} onAdd={create} />
        <p className="hint">
          {choice.scope === "person" && personId !== null
            ? `Linked to ${personName ?? `person #${personId}`}`
            : words_.general}
          . Task edits and completion can be undone.
        </p>
      </section>
      <ResearchTags
        tags={data.tags}
        attached={data.personTags}
        person={personId !== null ? { id: personId, name: personName ?? `person #${personId}` } : null}
        action={action}
      />
      {editor}
    </div>
  );
}

function RowActions({ task, onEdit, onDelete }: { task: ResearchTask; onEdit: (task: ResearchTask) => void; onDelete: (task: ResearchTask) => void }) {
  return (
    <span className="m-research__actions">
      <button type="button" aria-label={`Edit task: ${task.text}`} onClick={() => onEdit(task)}>
        Edit
      </button>
      <ConfirmDeleteButton ariaLabel={`Delete task: ${task.text}`} question={deleteTaskQuestion(task.text)} onDelete={() => onDelete(task)} />
    </span>
  );
}

const NEW_TASK: TaskFieldValues = { text: "", priority: 1, due: "" };

interface AddTaskFormProps {
  busy: boolean;
  fieldRef: React.RefObject<HTMLInputElement | null>;
  onAdd: (text: string, priority: number, dueDate: string) => Promise<boolean>;
  onCancel?: () => void;
}

function AddTaskForm({ busy, fieldRef, onAdd, onCancel }: AddTaskFormProps) {
  const [values, setValues] = useState<TaskFieldValues>(NEW_TASK);
  return (
    <form
      className="m-research__form"
      onSubmit={(event) => {
        event.preventDefault();
        void onAdd(values.text.trim(), values.priority, values.due).then((added) => added && setValues(NEW_TASK));
      }}
    >
      <TaskFields values={values} onChange={setValues} descriptionRef={fieldRef} />
      <button type="submit" className="primary" disabled={busy || values.text.trim() === ""}>
        Add task
      </button>
      {onCancel && (
        <button type="button" onClick={onCancel}>
          Cancel
        </button>
      )}
    </form>
  );
}
