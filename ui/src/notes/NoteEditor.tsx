// The note editor: a text area with bold, italic, underline and list
// buttons (and Ctrl or ⌘ with B, I, U), a preview, the note type and the
// private flag. A note is saved when focus leaves the editor, on entering
// the preview, and at once when its type or privacy changes; Escape puts
// the stored note back. Formatting a plain note first escapes what would
// read as markup, so its text stays as typed.
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { applyNoteFormat, type NoteFormatAction } from "./noteFormatting";
import { escapeForMarkup, isResearchNote, noteFormatOf, type NoteFormat } from "../records/noteMarkup";
import { renderNote } from "./NoteText";

export interface NoteState {
  text: string;
  private: boolean;
  format: NoteFormat;
  category: string;
}

export interface StoredNote {
  text: string;
  private?: boolean;
  format?: string | null;
  category?: string | null;
}

export interface NoteEditorProps {
  label: string;
  placeholder?: string;
  note: StoredNote | null;
  save: (state: NoteState) => Promise<boolean>;
  categories?: boolean;
  disabled?: boolean;
  resetAfterSave?: boolean;
  children?: ReactNode;
}

const isMac = () => typeof navigator !== "undefined" && /Mac/.test(navigator.platform);

function stateOf(note: StoredNote): NoteState {
  return { text: note.text, private: Boolean(note.private), format: noteFormatOf(note.format), category: note.category ?? "" };
}

const sameState = (a: NoteState, b: NoteState) =>
  a.text === b.text && a.private === b.private && a.format === b.format && a.category.trim().toLowerCase() === b.category.trim().toLowerCase();

const FORMAT_BUTTONS: { action: NoteFormatAction; label: string; text: string; key?: string }[] = [
  { action: "bold", label: "Bold", text: "B", key: "B" },
  { action: "italic", label: "Italic", text: "I", key: "I" },
  { action: "underline", label: "Underline", text: "U", key: "U" },
  { action: "bullets", label: "Bulleted list", text: "• List" },
  { action: "numbers", label: "Numbered list", text: "1. List" },
];

export function NoteEditor(props: NoteEditorProps) {
  const { note } = props;
  const [state, setState] = useState<NoteState>(() => (note ? stateOf(note) : { text: "", private: false, format: "plain", category: "" }));
  const [previewing, setPreviewing] = useState(false);
  const editing = useRef(false);
  const skipBlur = useRef(false);
  const lastAttempt = useRef<NoteState | null>(null);
  const area = useRef<HTMLTextAreaElement>(null);
  const stateRef = useRef(state);
  stateRef.current = state;

  const noteKey = note ? JSON.stringify(stateOf(note)) : null;
  // The key is the stored note's values, so an equal note read again changes nothing.
  useEffect(() => {
    if (editing.current) return;
    lastAttempt.current = null;
    if (noteKey !== null) setState(JSON.parse(noteKey) as NoteState);
    else setState((current) => ({ ...current, text: "" }));
  }, [noteKey]);

  const restore = () => setState(note ? stateOf(note) : { text: "", private: stateRef.current.private, format: "plain", category: stateRef.current.category });

  const attempt = async (next: NoteState) => {
    if (props.disabled) return;
    if (note ? sameState(next, stateOf(note)) : next.text === "") return;
    if (lastAttempt.current && sameState(next, lastAttempt.current)) return;
    lastAttempt.current = next;
    const ok = await props.save(next);
    if (ok && !note && props.resetAfterSave) {
      // The emptied editor is what a blur arriving before the next render
      // must see, or it would add the same note a second time.
      const emptied: NoteState = { text: "", private: false, format: "plain", category: "" };
      lastAttempt.current = null;
      stateRef.current = emptied;
      setState(emptied);
    } else if (!ok) restore();
  };

  const format = (action: NoteFormatAction) => {
    const element = area.current;
    const current = stateRef.current;
    let selection = { text: current.text, start: element?.selectionStart ?? 0, end: element?.selectionEnd ?? 0 };
    if (current.format === "plain") selection = escapeForMarkup(selection);
    const result = applyNoteFormat(selection, action);
    setState({ ...current, text: result.text, format: "markup" });
    requestAnimationFrame(() => {
      area.current?.focus();
      area.current?.setSelectionRange(result.start, result.end);
    });
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Escape") {
      event.preventDefault();
      restore();
      skipBlur.current = true;
      event.currentTarget.blur();
      return;
    }
    const modifier = isMac() ? event.metaKey : event.ctrlKey;
    if (!modifier || event.altKey || event.shiftKey) return;
    const found = FORMAT_BUTTONS.find((button) => button.key && button.key.toLowerCase() === event.key.toLowerCase());
    if (found) {
      event.preventDefault();
      format(found.action);
    }
  };

  const change = (next: NoteState) => {
    setState(next);
    if (note || next.text !== "") void attempt(next);
  };

  const shortcut = (key: string) => (isMac() ? `⌘${key}` : `Ctrl+${key}`);
  const classes = ["note-editor", previewing ? "previewing" : "", state.private ? "is-private" : ""].filter(Boolean).join(" ");
  const ownCategory = state.category.trim() !== "" && !isResearchNote(state.category) ? state.category : null;

  return (
    <div
      className={classes}
      role="group"
      aria-label={props.label}
      onFocus={() => {
        editing.current = true;
      }}
      onBlur={(event) => {
        if (event.currentTarget.contains(event.relatedTarget as Node | null)) return;
        editing.current = false;
        if (skipBlur.current) {
          skipBlur.current = false;
          return;
        }
        void attempt(stateRef.current);
      }}
    >
      <div className="note-toolbar" role="toolbar" aria-label={`${props.label} formatting`}>
        {FORMAT_BUTTONS.map((button) => (
          <button
            key={button.action}
            type="button"
            aria-label={button.label}
            title={button.key ? `${button.label} (${shortcut(button.key)})` : button.label}
            disabled={props.disabled || previewing}
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => format(button.action)}
          >
            {button.text}
          </button>
        ))}
        <button
          type="button"
          disabled={props.disabled}
          onClick={() => {
            if (!previewing) void attempt(stateRef.current);
            setPreviewing(!previewing);
          }}
        >
          {previewing ? "Edit" : "Preview"}
        </button>
        {props.categories && (
          <select
            aria-label="Note type"
            value={isResearchNote(state.category) ? "research" : state.category}
            disabled={props.disabled}
            onChange={(event) => change({ ...state, category: event.target.value })}
          >
            <option value="">Person note</option>
            <option value="research">Research note</option>
            {ownCategory && <option value={ownCategory}>{ownCategory}</option>}
          </select>
        )}
        <label className="checkbox">
          <input type="checkbox" checked={state.private} disabled={props.disabled} onChange={(event) => change({ ...state, private: event.target.checked })} />
          Private
        </label>
      </div>
      {previewing ? (
        <div className="note-preview">{state.text.trim() === "" ? <p className="muted">Nothing to preview.</p> : renderNote(state.text, state.format)}</div>
      ) : (
        <textarea
          ref={area}
          aria-label={props.label}
          placeholder={props.placeholder}
          value={state.text}
          disabled={props.disabled}
          onChange={(event) => setState({ ...state, text: event.target.value })}
          onKeyDown={onKeyDown}
        />
      )}
      {props.children}
    </div>
  );
}
