// The notes of a person or a fact: one editor per stored note and one for
// a new note. Saving a stored note with text updates it, emptying it
// deletes it, and a new note is added; each is one undoable step.
import { invoke } from "../api/bridge";
import { useCommandAction } from "../api/hooks";
import { ErrorBanner } from "../kit/ErrorBanner";
import { NoteEditor, type NoteState } from "./NoteEditor";
import { isResearchNote } from "../records/noteMarkup";

export interface NoteTarget {
  kind: string;
  id: number;
}

export interface PanelNote {
  id: number;
  text: string;
  private?: boolean;
  format?: string | null;
  category?: string | null;
}

const capitalised = (kind: string) => kind.charAt(0).toUpperCase() + kind.slice(1);

function notePanelLabel(kind: string, note: PanelNote | null): string {
  if (!note) return `New ${kind} note`;
  return kind === "person" && isResearchNote(note.category) ? "Research note" : `${capitalised(kind)} note`;
}

/** The commands one save of a note panel sends. */
function noteSaveCall(target: NoteTarget, note: PanelNote | null, state: NoteState): { command: string; args: Record<string, unknown> } {
  const category = target.kind === "person" ? { category: state.category } : {};
  if (!note) return { command: "add_note", args: { target, text: state.text, private: state.private, format: state.format, ...category } };
  if (state.text.trim() === "") return { command: "delete_note", args: { id: note.id } };
  return { command: "update_note", args: { id: note.id, text: state.text, private: state.private, format: state.format, ...category } };
}

export function NotesArea(props: { target: NoteTarget; notes: readonly PanelNote[]; onChanged: () => void; disabled?: boolean }) {
  const { target } = props;
  const action = useCommandAction(props.onChanged);
  const save = (note: PanelNote | null) => async (state: NoteState) => {
    const call = noteSaveCall(target, note, state);
    return (await action.run(invoke(call.command, call.args).then(() => true))) === true;
  };
  const kind = target.kind;
  return (
    <div className="notes-area">
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      {props.notes.map((note) => (
        <NoteEditor key={note.id} label={notePanelLabel(kind, note)} note={note} save={save(note)} categories={kind === "person"} disabled={props.disabled} />
      ))}
      <NoteEditor
        key={`new-${props.notes.length}`}
        label={notePanelLabel(kind, null)}
        placeholder={`${capitalised(kind)} Notes — add general notes about this ${kind} here`}
        note={null}
        save={save(null)}
        categories={kind === "person"}
        disabled={props.disabled}
        resetAfterSave
      />
    </div>
  );
}
