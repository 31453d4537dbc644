// The date entry field. When the user leaves it (or presses Enter where the
// caller commits on Enter) a changed text is checked by the back end and
// handed to `onCommit` in its display form, a phrase with its parentheses;
// a text the back end cannot read is shown as an error and not committed. A failed check never blocks the
// user: the text is then committed as typed. Text unchanged since focus is
// committed as it stands, unchecked.
import { useEffect, useRef } from "react";
import { invoke } from "../api/bridge";
import { getPreference } from "../prefs/store";
import { dateEntryText, monthFirstInput } from "./dates";
import { useEntryCheck, type CheckOutcome } from "./entryCheck";
import { EntryStatus } from "./EntryStatus";
import { Field } from "./Field";

/** What `date_check` answers. */
interface DateCheck {
  normalized: string | null;
  error: string | null;
  notes: string[];
}

export interface EntryFieldProps {
  label?: string;
  hint?: string;
  value: string;
  onChange: (text: string) => void;
  onCommit?: (text: string) => void;
  onCancel?: () => void;
  onFocus?: () => void;
  /** The focus has left the field; its commit may still wait for the check. */
  onBlur?: () => void;
  placeholder?: string;
  ariaLabel?: string;
  required?: boolean;
  autoFocus?: boolean;
  disabled?: boolean;
}

export interface DateFieldProps extends EntryFieldProps {
  /**
   * Told whether the field's text is being checked or was refused, so that
   * a form's OK waits for the check and never sends a date it refused.
   */
  onBlockingChange?: (blocking: boolean) => void;
}

export function DateField(props: DateFieldProps) {
  const { label, hint, value, onChange, onCommit, onCancel, onFocus } = props;
  const textAtFocus = useRef<string | undefined>(undefined);
  // Text just committed counts as unchanged for the next check.
  const entry = useEntryCheck(value, onChange, (text) => {
    textAtFocus.current = text;
    onCommit?.(text);
  });
  const { status, checking } = entry;
  const blocking = checking || Boolean(status.error);
  const { onBlockingChange } = props;
  useEffect(() => onBlockingChange?.(blocking), [blocking, onBlockingChange]);

  const check = async (text: string) => {
    const changed = textAtFocus.current === undefined || text !== textAtFocus.current;
    // A date the user did not change is never rewritten: its stored text may
    // hold what the display form leaves out, or a phrase another program
    // wrote, so it is committed exactly as it stands.
    if (!changed) {
      entry.stop();
      entry.setStatus({});
      entry.commit(text);
      return;
    }
    const cutoff = getPreference("dates.doubleDateCutoff");
    return entry.run(text, async (trimmed): Promise<CheckOutcome> => {
      const answer = (await invoke("date_check", {
        text: trimmed,
        monthFirst: monthFirstInput(),
        doubleCutoff: cutoff > 0 ? cutoff : null,
      })) as DateCheck;
      if (answer.error) return { error: answer.error };
      const notes = answer.notes ?? [];
      return {
        text: answer.normalized ? dateEntryText(answer.normalized) : trimmed,
        status: getPreference("warnings.infoAlerts") && notes.length > 0 ? { note: notes.join(" ") } : {},
      };
    });
  };

  return (
    <div className={checking ? "entry-field date-field checking" : "entry-field date-field"}>
      <Field label={label} hint={hint}>
        <input
          type="text"
          value={value}
          placeholder={props.placeholder ?? "e.g. 4 Dec 1920, Dec 1920, 1870, abt 1870"}
          aria-label={props.ariaLabel}
          aria-invalid={status.error ? true : undefined}
          required={props.required}
          autoFocus={props.autoFocus}
          disabled={props.disabled}
          onFocus={() => {
            textAtFocus.current = value;
            onFocus?.();
          }}
          onChange={(event) => {
            entry.stop();
            onChange(event.target.value);
          }}
          onBlur={(event) => {
            props.onBlur?.();
            void check(event.target.value);
          }}
          onKeyDown={(event) => {
            if (event.key === "Enter" && onCommit) {
              event.preventDefault();
              void check(event.currentTarget.value);
            } else if (event.key === "Escape" && onCancel) {
              event.preventDefault();
              entry.stop();
              entry.setStatus({});
              onCancel();
            }
          }}
        />
      </Field>
      <EntryStatus status={status} />
    </div>
  );
}
