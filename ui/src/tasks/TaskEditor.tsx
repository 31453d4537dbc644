// The "Edit research task" dialog: description, priority, due date,
// category, linked record and completion, saved in one update. Clearing the
// due date sends an empty text, which the back end reads as "no date".
import { updateTask } from "../api/commands";
import { useState } from "react";
import { useCommandAction } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { TaskFields, type TaskFieldValues } from "./TaskFields";
import { CHOOSER_KINDS } from "./recordChoices";
import { RecordChooser } from "./RecordChooser";
import { refKey, type RecordRef, type ResearchTask } from "../records/taskView";

/** Keep, no record, the current person, or "kind:" and a record kind to choose from. */
type LinkChoice = "keep" | "none" | "person" | `kind:${string}`;

export interface TaskEditorProps {
  task: ResearchTask;
  currentLabel: string;
  person: { id: number; name: string | null } | null;
  onClose: () => void;
  onSaved: () => void;
}

const WHOLE_NUMBER = /^\d+$/;

export function TaskEditor({ task, currentLabel, person, onClose, onSaved }: TaskEditorProps) {
  const [values, setValues] = useState<TaskFieldValues>({ text: task.text, priority: task.priority, due: task.due_date ?? "" });
  const { text, priority, due } = values;
  const [category, setCategory] = useState(String(task.category));
  const [complete, setComplete] = useState(task.complete);
  const [link, setLink] = useState<LinkChoice>("keep");
  const [chosen, setChosen] = useState<RecordRef | null>(null);
  const choosing = link.startsWith("kind:") ? link.slice("kind:".length) : null;
  const action = useCommandAction(onSaved);
  const categoryValid = WHOLE_NUMBER.test(category);

  const save = () => {
    const update: Parameters<typeof updateTask>[0] = { id: task.id, text: text.trim(), priority, dueDate: due, complete, category: Number(category) };
    if (link === "none" && task.target) update.clearTarget = true;
    const target = link === "person" && person ? { kind: "person", id: person.id } : choosing ? chosen : null;
    if (target && !(task.target && refKey(task.target) === refKey(target))) update.target = target;
    void action.run(() => updateTask(update));
  };

  return (
    <Dialog title="Edit research task" onClose={onClose}>
      <form
        className="task-editor"
        onSubmit={(event) => {
          event.preventDefault();
          save();
        }}
      >
        <TaskFields values={values} onChange={setValues} />
        <label className="field">
          <span className="field-label">Category</span>
          <input
            type="number"
            min={0}
            step={1}
            aria-label="Task category"
            value={category}
            onChange={(event) => setCategory(event.target.value)}
          />
          <span className="hint">Category is FTM's task category number, kept as imported; 0 means none.</span>
        </label>
        {!categoryValid && <p className="error-text">The category must be a whole number (0 for none).</p>}
        <label className="field">
          <span className="field-label">Linked record</span>
          <select value={link} onChange={(event) => {
              setLink(event.target.value as LinkChoice);
              setChosen(null);
            }}>
            <option value="keep">{task.target ? `Keep: ${currentLabel}` : "Keep: no record (tree-wide task)"}</option>
            {task.target && <option value="none">No record (tree-wide task)</option>}
            {person && <option value="person">Current person: {person.name ?? `person #${person.id}`}</option>}
            {CHOOSER_KINDS.filter((entry) => person || !entry.needsPerson).map((entry) => (
              <option key={entry.kind} value={`kind:${entry.kind}`}>
                {entry.option}
              </option>
            ))}
          </select>
        </label>
        {choosing && <RecordChooser key={choosing} kind={choosing} person={person} value={chosen} onChange={setChosen} />}
        <label className="option-check">
          <input type="checkbox" checked={complete} onChange={(event) => setComplete(event.target.checked)} /> Completed
        </label>
        <ErrorBanner error={action.error} onDismiss={action.clearError} />
        <div className="dialog-actions">
          <button type="button" onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className="primary" disabled={action.busy || !categoryValid || text.trim() === "" || (choosing !== null && chosen === null)}>
            Save
          </button>
        </div>
      </form>
    </Dialog>
  );
}
