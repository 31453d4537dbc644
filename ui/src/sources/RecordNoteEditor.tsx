// The single note of a record that holds one (a citation, a source, a
// repository, a media item), edited in place: saved as the user leaves the
// editor, as one step Ctrl+Z undoes, and read again after each save.
import { setRecordNote } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { ErrorBanner } from "../kit/ErrorBanner";
import { NoteEditor, type NoteState, type StoredNote } from "../notes/NoteEditor";

export interface RecordNoteEditorProps {
  target: { kind: string; id: number };
  label: string;
  placeholder: string;
  revision: number;
  onChanged?: () => void;
}

export function RecordNoteEditor({ target, label, placeholder, revision, onChanged }: RecordNoteEditorProps) {
  const note = useCommandQuery<StoredNote | null>("get_record_note", target, revision);
  const action = useCommandAction(() => {
    note.refresh();
    onChanged?.();
  });
  const firstLoad = note.data === null && note.loading;
  const save = async (state: NoteState) =>
    (await action.run(() => setRecordNote({ kind: target.kind, id: target.id, text: state.text, private: state.private, format: state.format }).then(() => true))) === true;
  return (
    <div className="record-note">
      <ErrorBanner error={note.error ?? action.error} onDismiss={action.error ? action.clearError : undefined} />
      <NoteEditor key={`${target.kind}:${target.id}`} label={label} placeholder={placeholder} note={note.data} save={save} disabled={firstLoad} />
    </div>
  );
}
