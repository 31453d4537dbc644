// The record note of a source or repository: read with the record, written
// after the record is saved and only when it was edited. A note typed before
// the read answers is the person's, and the stored text does not replace it.
import { useEffect, useRef, useState } from "react";
import { getRecordNote, setRecordNote } from "../api/commands";

export type NoteKind = "master_source" | "repository";

interface StoredNote {
  text: string;
  private: boolean;
}

export function useRecordNote(kind: NoteKind, id: number) {
  const [stored, setStored] = useState<StoredNote | null>(null);
  const [text, setText] = useState("");
  const [error, setError] = useState<string | null>(null);
  const typed = useRef(false);
  useEffect(() => {
    if (!id) return;
    typed.current = false;
    let current = true;
    getRecordNote({ kind, id }).then(
      (answer) => {
        if (!current) return;
        const note = answer as { text?: string; private?: boolean } | null;
        const value = { text: note?.text ?? "", private: Boolean(note?.private) };
        setStored(value);
        if (!typed.current) setText(value.text);
      },
      (failure: unknown) => current && setError(String(failure)),
    );
    return () => {
      current = false;
    };
  }, [kind, id]);

  /** Writes the note of the saved record `savedId` when it differs from the stored one. */
  const save = async (savedId: number) => {
    if (text === (stored?.text ?? "")) return;
    await setRecordNote({ kind, id: savedId, text, private: stored?.private ?? false });
  };
  const edit = (value: string) => {
    typed.current = true;
    setText(value);
  };
  return { text, setText: edit, save, error };
}
