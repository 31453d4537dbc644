// Manage Historical Events: the events a person's timeline can show when
// they fall within the person's lifetime. Each change is one undoable step
// whose one-line result goes to the shell; the dialog stays open.
import { useMemo, useState } from "react";
import { deleteHistoricalEvent, saveHistoricalEvent } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { HistoricalEventEditor } from "./HistoricalEventEditor";
import { inputOf, matchesSearch, yearsText, type HistoricalEvent } from "./historicalEvents";
import type { ToolDialogProps } from "./toolProps";
import "./tools.css";

const TIMELINE_HINT = "Events appear on a person's timeline when they fall within the person's lifetime.";

export function HistoricalEventsDialog({ revision, onClose, onDone }: ToolDialogProps) {
  const events = useCommandQuery<HistoricalEvent[]>("list_historical_events", {}, revision);
  const [search, setSearch] = useState("");
  const [selectedId, setSelectedId] = useState<number | null>(null);
  const [editing, setEditing] = useState<HistoricalEvent | "new" | null>(null);
  const action = useCommandAction();
  const listed = useMemo(() => (events.data ?? []).filter((event) => matchesSearch(event, search)), [events.data, search]);
  const selected = (events.data ?? []).find((event) => event.id === selectedId) ?? null;

  const change = async (task: () => Promise<unknown>, message: string) => {
    const done = await action.run(() => task().then(() => true));
    if (done !== true) return;
    events.refresh();
    onDone(message);
  };

  const toggleHidden = (event: HistoricalEvent) =>
    change(
      () => saveHistoricalEvent({ id: event.id, input: { ...inputOf(event), hidden: !event.hidden } }),
      event.hidden ? `Showing “${event.name}” on timelines.` : `Hiding “${event.name}” on timelines.`,
    );

  const remove = async (event: HistoricalEvent) => {
    await change(() => deleteHistoricalEvent({ id: event.id }), `Deleted historical event “${event.name}”.`);
    setSelectedId((current) => (current === event.id ? null : current));
  };

  return (
    <Dialog title="Manage Historical Events" size="wide" onClose={onClose}>
      <input
        type="search"
        placeholder="Search"
        aria-label="Find historical event"
        value={search}
        autoFocus
        onChange={(typed) => setSearch(typed.target.value)}
      />
      <div className="tool-list">
        <table className="grid">
          <thead>
            <tr>
              <th>Years</th>
              <th>Event</th>
              <th>Place</th>
              <th>On timelines</th>
            </tr>
          </thead>
          <tbody>
            {listed.map((event) => (
              <tr
                key={event.id}
                aria-selected={event.id === selectedId}
                className={event.id === selectedId ? "selected" : undefined}
                onClick={() => setSelectedId(event.id)}
                onDoubleClick={() => setEditing(event)}
              >
                <td>{yearsText(event)}</td>
                <td>{event.name}</td>
                <td>{event.place}</td>
                <td>{event.hidden ? "Hidden" : "Shown"}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <p className="hint">{selected?.description || TIMELINE_HINT}</p>
      <ErrorBanner error={action.error ?? events.error} onDismiss={action.clearError} />
      <div className="dialog-actions">
        <button type="button" onClick={() => setEditing("new")}>
          New…
        </button>
        <button type="button" disabled={!selected} onClick={() => selected && setEditing(selected)}>
          Edit…
        </button>
        <button type="button" disabled={!selected || action.busy} onClick={() => selected && void toggleHidden(selected)}>
          {selected?.hidden ? "Show on Timelines" : "Hide from Timelines"}
        </button>
        <button type="button" disabled={!selected || action.busy} onClick={() => selected && void remove(selected)}>
          Delete
        </button>
        <button type="button" onClick={onClose}>
          Close
        </button>
      </div>
      {editing && (
        <HistoricalEventEditor
          event={editing === "new" ? null : editing}
          onClose={() => setEditing(null)}
          onSaved={(id, name) => {
            setEditing(null);
            setSelectedId(id);
            events.refresh();
            onDone(`Saved historical event “${name}”.`);
          }}
        />
      )}
    </Dialog>
  );
}
