// The date, place and description of one fact, edited in place: stacked in
// a quick row or captioned in the fact editor panel. Under them the save's
// error, the information line and, while a new date waits for an answer,
// the "Check this date" question.
import { useEffect, useId, useRef } from "react";
import { DateField } from "../../kit/DateField";
import { Dialog } from "../../kit/Dialog";
import { useIsModernInterface } from "../../kit/interface";
import { PlaceField } from "../../kit/PlaceField";
import { usePreference } from "../../prefs/hooks";
import { SuggestionList } from "../../kit/SuggestionList";
import { useFieldSuggestions } from "../../kit/useFieldSuggestions";
import { warningSubject } from "../dateWarnings";
import type { FactFieldEditor } from "./useFactFieldEditor";

export interface FactFieldsProps {
  label: string;
  editor: FactFieldEditor;
  layout: "stacked" | "labeled";
  /** The subject of the warnings question: the person label, and the spouse's name for a marriage. */
  subject?: { person: string; spouse?: string | null; factName?: string | null };
  disabled?: boolean;
}

export function FactFields({ label, editor, layout, subject, disabled }: FactFieldsProps) {
  const modern = useIsModernInterface();
  const caption = (text: string) => (layout === "labeled" ? (modern ? text : `${text}:`) : undefined);
  const [suggestDescriptions] = usePreference("general.fastfields.description");
  const descriptions = useFieldSuggestions("description", editor.values.description, suggestDescriptions, editor.tag);
  const listId = useId();
  return (
    <div className={`fact-fields fact-fields-${layout}`}>
      <DateField
        label={caption("Date")}
        ariaLabel={`${label} date`}
        placeholder="Date"
        value={editor.values.date}
        disabled={disabled}
        onFocus={() => editor.focus("date")}
        onBlur={() => editor.leave("date")}
        onChange={(text) => editor.set("date", text)}
        onCommit={(text) => editor.commit("date", text)}
        onCancel={() => editor.cancel("date")}
      />
      <PlaceField
        quiet
        label={caption("Place")}
        ariaLabel={`${label} place`}
        placeholder="Place"
        value={editor.values.place}
        disabled={disabled}
        onFocus={() => editor.focus("place")}
        onBlur={() => editor.leave("place")}
        onChange={(text) => editor.set("place", text)}
        onCommit={(text) => editor.commit("place", text)}
        onCancel={() => editor.cancel("place")}
      />
      <label className="field">
        {caption("Description") && <span className="field-label">{caption("Description")}</span>}
        <input
          type="text"
          aria-label={`${label} description`}
          placeholder="Description"
          list={listId}
          value={editor.values.description}
          disabled={disabled}
          onFocus={() => editor.focus("description")}
          onChange={(event) => editor.set("description", event.target.value)}
          onBlur={(event) => {
            editor.leave("description");
            editor.commit("description", event.target.value);
          }}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              editor.commit("description", event.currentTarget.value);
            } else if (event.key === "Escape") {
              event.preventDefault();
              editor.cancel("description");
            }
          }}
        />
        <SuggestionList id={listId} values={descriptions} />
      </label>
      {editor.error && (
        <p className="entry-error" role="alert">
          {editor.error}
        </p>
      )}
      {editor.info && (
        <p className="entry-info" role="status">
          {"ℹ "}
          {editor.info}{" "}
          <button type="button" className="link" onClick={editor.clearInfo}>
            Dismiss
          </button>
        </p>
      )}
      {editor.pending && (
        <CheckDateDialog
          subject={warningSubject(subject?.person ?? "", subject?.spouse, editor.tag, subject?.factName, editor.pending.dateText)}
          warnings={editor.pending.warnings}
          onAnswer={editor.resolveWarnings}
        />
      )}
    </div>
  );
}

const CHECK_DATE_HINT =
  "Nothing has been saved yet. Save Anyway keeps the date as one change you can undo. Tools → Options → Warnings turns these checks off or changes their limits.";

function CheckDateDialog(props: { subject: string; warnings: readonly string[]; onAnswer: (saveAnyway: boolean) => void }) {
  const saveAnyway = useRef<HTMLButtonElement>(null);
  // The dialog takes focus when it opens; the answer most users give gets it after that.
  useEffect(() => {
    const timer = setTimeout(() => saveAnyway.current?.focus(), 0);
    return () => clearTimeout(timer);
  }, []);
  return (
    <Dialog title="Check this date" size="narrow" onClose={() => props.onAnswer(false)}>
      <div role="alertdialog" aria-label="Genealogy warning">
        <p className="warning-subject">{props.subject}</p>
        <ul className="warning-list">
          {props.warnings.map((warning) => (
            <li key={warning}>⚠ {warning}</li>
          ))}
        </ul>
        <p className="hint">{CHECK_DATE_HINT}</p>
        <div className="dialog-actions">
          <button type="button" onClick={() => props.onAnswer(false)}>
            Cancel
          </button>
          <button ref={saveAnyway} type="button" className="primary" onClick={() => props.onAnswer(true)}>
            Save Anyway
          </button>
        </div>
      </div>
    </Dialog>
  );
}
