// The research tasks of one record: add one, tick it done, edit its text,
// priority and due date in place, or delete it. Completed tasks are hidden
// unless the user asks to see them.
import { createTask, deleteTask, updateTask } from "../api/commands";
import { useState } from "react";
import { useCommandAction } from "../api/hooks";
import { ErrorBanner } from "../kit/ErrorBanner";
import { deleteTaskQuestion, tasksEmptyHint } from "../records/recordPanelTexts";
import { EmptyState } from "../kit/EmptyState";
import { recordNoun, withCount } from "../records/recordWords";
import { PrioritySelect } from "./PrioritySelect";
import { ActionsTableHead } from "./ActionsTableHead";
import { ConfirmDeleteButton } from "./ConfirmDeleteButton";
import { EditableCell } from "./EditableCell";
import type { RecordTarget, RecordTask } from "./useRecordAttachments";

export interface TasksPanelProps {
  target: RecordTarget;
  tasks: readonly RecordTask[];
  onChanged: () => void;
}

export function TasksPanel({ target, tasks, onChanged }: TasksPanelProps) {
  const [text, setText] = useState("");
  const [showCompleted, setShowCompleted] = useState(false);
  const action = useCommandAction(onChanged);
  const completed = tasks.filter((task) => task.complete).length;
  const shown = showCompleted ? tasks : tasks.filter((task) => !task.complete);
  const empty = tasksEmptyHint(target.kind, !showCompleted && completed > 0);
  const update = async (changes: Parameters<typeof updateTask>[0]) => (await action.run(() => updateTask(changes))) !== undefined;

  return (
    <div className="record-panel tasks-panel">
      <form
        className="record-panel__form"
        onSubmit={(event) => {
          event.preventDefault();
          void action
            .run(() => createTask({ text: text.trim(), target, priority: null, dueDate: null }))
            .then((id) => id !== undefined && setText(""));
        }}
      >
        <input
          aria-label="New task"
          placeholder={`Describe a research task for this ${recordNoun(target.kind)}`}
          value={text}
          onChange={(event) => setText(event.target.value)}
        />
        <button type="submit" disabled={action.busy || text.trim() === ""}>
          New
        </button>
        <label className="option-check">
          <input type="checkbox" checked={showCompleted} onChange={(event) => setShowCompleted(event.target.checked)} />{" "}
          {withCount("Show completed", completed || null)}
        </label>
      </form>
      {shown.length === 0 ? (
        <EmptyState title={empty.title}>{empty.text}</EmptyState>
      ) : (
        <table className="record-panel__table">
          <ActionsTableHead columns={["Done", "Task", "Priority", "Due"]} />
          <tbody>
            {shown.map((task) => (
              <tr key={task.id} className={task.complete ? "is-complete" : undefined}>
                <td>
                  <input type="checkbox" aria-label={`Done: ${task.text}`} checked={task.complete} onChange={(event) => void update({ id: task.id, complete: event.target.checked })} />
                </td>
                <td>
                  <EditableCell
                    value={task.text}
                    label={`Task: ${task.text}`}
                    onCommit={async (next) => next.trim() !== "" && update({ id: task.id, text: next.trim() })}
                  />
                </td>
                <td>
                  <PrioritySelect
                    ariaLabel={`Priority of ${task.text}`}
                    value={task.priority}
                    onChange={(priority) => void update({ id: task.id, priority })}
                  />
                </td>
                <td>
                  <input type="date" aria-label={`Due date of ${task.text}`} value={task.due_date ?? ""} onChange={(event) => void update({ id: task.id, dueDate: event.target.value })} />
                </td>
                <td>
                  <ConfirmDeleteButton question={deleteTaskQuestion(task.text)} onDelete={() => void action.run(() => deleteTask({ id: task.id }))} />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
    </div>
  );
}
