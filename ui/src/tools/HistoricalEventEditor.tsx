// The editor of one historical event: its name, its year or years, where
// it happened, what it was, and whether timelines leave it out.
import { useState } from "react";
import { saveHistoricalEvent } from "../api/commands";
import { useCommandAction } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { ToolButtons } from "./ToolButtons";
import { Field } from "../kit/Field";
import { checkYears, type HistoricalEvent } from "./historicalEvents";

export interface HistoricalEventEditorProps {
  /** The event to edit, or null for a new one. */
  event: HistoricalEvent | null;
  onClose: () => void;
  onSaved: (id: number, name: string) => void;
}

export function HistoricalEventEditor({ event, onClose, onSaved }: HistoricalEventEditorProps) {
  const [name, setName] = useState(event?.name ?? "");
  const [startYear, setStartYear] = useState(event ? String(event.start_year) : "");
  const [endYear, setEndYear] = useState(event?.end_year === null || event?.end_year === undefined ? "" : String(event.end_year));
  const [place, setPlace] = useState(event?.place ?? "");
  const [description, setDescription] = useState(event?.description ?? "");
  const [hidden, setHidden] = useState(event?.hidden ?? false);
  const action = useCommandAction();
  const years = checkYears(startYear, endYear);
  // An empty start year is not yet a mistake worth a message.
  const shownProblem = startYear.trim() === "" ? null : years.problem;
  const canSave = name.trim() !== "" && years.problem === null && !action.busy;

  const save = async () => {
    if (!canSave || years.start === null) return;
    const trimmed = name.trim();
    const input = { name: trimmed, start_year: years.start, end_year: years.end, place, description, hidden };
    const id = await action.run(() => saveHistoricalEvent({ id: event?.id ?? null, input }));
    if (id !== undefined) onSaved(id, trimmed);
  };

  return (
    <Dialog title={event ? `Edit Historical Event — ${event.name}` : "New Historical Event"} size="small" onClose={onClose}>
      <form
        className="tool-form"
        onSubmit={(submitted) => {
          submitted.preventDefault();
          void save();
        }}
      >
        <Field label="Name">
          <input value={name} autoFocus onChange={(change) => setName(change.target.value)} />
        </Field>
        <Field label="Start year">
          <input inputMode="numeric" value={startYear} onChange={(change) => setStartYear(change.target.value)} />
        </Field>
        <Field label="End year" hint="Leave empty for a single year.">
          <input inputMode="numeric" value={endYear} onChange={(change) => setEndYear(change.target.value)} />
        </Field>
        <Field label="Place">
          <input value={place} onChange={(change) => setPlace(change.target.value)} />
        </Field>
        <Field label="Description">
          <textarea rows={3} value={description} onChange={(change) => setDescription(change.target.value)} />
        </Field>
        <label className="tool-check">
          <input type="checkbox" checked={hidden} onChange={(change) => setHidden(change.target.checked)} />
          Hide from timelines
        </label>
        {shownProblem && (
          <p className="error" role="alert">
            {shownProblem}
          </p>
        )}
        <ErrorBanner error={action.error} onDismiss={action.clearError} />
        <ToolButtons label="OK" disabled={!canSave} onClose={onClose} />
      </form>
    </Dialog>
  );
}
