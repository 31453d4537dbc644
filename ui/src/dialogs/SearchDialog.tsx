// The search dialog: finds persons, sources and places of the open tree as
// the user types, a short moment after the last key stroke.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { holdBackgroundReads } from "../api/backgroundReads";
import { useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { focusWhenShown, personTargets } from "../kit/focusWhenShown";

const DEBOUNCE_MS = 180;
const SELECTED_ROWS = {
  sources: ['.sources-index__row[aria-selected="true"]', '.sources-classic-group[aria-selected="true"]'],
  places: ['.places-list__record[aria-selected="true"]'],
};
const LIMIT = 100;

interface SearchAnswer {
  people: { id: number; display_name: string; birth: string | null; death: string | null }[];
  sources: { id: number; title: string }[];
  places: { id: number; name: string }[];
}

export interface SearchDialogProps {
  revision: number;
  onClose: () => void;
  onPerson: (id: number) => void;
  onRecord: (workspace: "sources" | "places", id: number) => void;
  /** How a stored date text is shown. */
  formatDate?: (text: string) => string;
}

export function SearchDialog({ revision, onClose, onPerson, onRecord, formatDate = (text) => text }: SearchDialogProps) {
  const [text, setText] = useState("");
  const [debounced, setDebounced] = useState("");
  const field = useRef<HTMLInputElement>(null);
  // The dialog's own focus step runs first; the search field then takes the focus.
  useEffect(() => field.current?.focus(), []);
  // Each answer is awaited a moment after a key stroke; the page's own
  // background reads would share the tree and the main thread with it.
  useEffect(() => holdBackgroundReads(), []);
  useEffect(() => {
    const timer = setTimeout(() => setDebounced(text), DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [text]);

  const enabled = debounced.trim().length > 1;
  const query = useCommandQuery<SearchAnswer>("search", { query: debounced, limit: LIMIT }, revision, enabled);
  // The last answer stays on show while a newer search runs or fails; a new
  // answer is drawn in the render that brings it, not one render later.
  const [lastAnswer, setLastAnswer] = useState<SearchAnswer | null>(null);
  useEffect(() => {
    if (query.data) setLastAnswer(query.data);
  }, [query.data]);
  const data = enabled ? (query.data ?? lastAnswer) : null;
  // The keyboard follows the hit to the row its workspace selects.
  const openRecord = (workspace: "sources" | "places", id: number) => {
    focusWhenShown(SELECTED_ROWS[workspace]);
    onRecord(workspace, id);
  };

  return (
    <Dialog title="Search" onClose={onClose} size="wide">
      <div className="field">
        <label className="field-label" htmlFor="search-text">
          Names, notes, facts, sources, and places
        </label>
        <input
          ref={field}
          id="search-text"
          type="search"
          placeholder="Enter two or more characters"
          value={text}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={(event) => {
            // A search field would spend Escape on clearing itself; here it closes the dialog.
            if (event.key === "Escape") {
              event.preventDefault();
              onClose();
            }
          }}
        />
      </div>
      {query.loading && <p className="muted">Searching…</p>}
      <ErrorBanner error={query.error} />
      {data && (
        <div className="search-results">
          <ResultSection
            heading="People"
            rows={data.people}
            onPick={(person) => {
              focusWhenShown(personTargets(person.id));
              onPerson(person.id);
            }}
            render={(person) => (
              <>
                <strong>{person.display_name}</strong> {person.birth ? formatDate(person.birth) : "Birth unknown"} —{" "}
                {person.death ? formatDate(person.death) : "Death unknown"}
              </>
            )}
          />
          <ResultSection heading="Sources" rows={data.sources} onPick={(source) => openRecord("sources", source.id)} render={(source) => source.title} />
          <ResultSection heading="Places" rows={data.places} onPick={(place) => openRecord("places", place.id)} render={(place) => place.name} />
        </div>
      )}
    </Dialog>
  );
}

interface ResultSectionProps<Row extends { id: number }> {
  heading: string;
  rows: Row[];
  onPick: (row: Row) => void;
  render: (row: Row) => ReactNode;
}

// One kind of result: its heading with the count, then a button per row.
function ResultSection<Row extends { id: number }>({ heading, rows, onPick, render }: ResultSectionProps<Row>) {
  return (
    <section>
      <h3>
        {heading} ({rows.length})
      </h3>
      {rows.map((row) => (
        <button key={row.id} type="button" className="search-hit" onClick={() => onPick(row)}>
          {render(row)}
        </button>
      ))}
    </section>
  );
}
