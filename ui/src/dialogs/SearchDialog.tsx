// The search dialog: finds persons, sources and places of the open tree as
// the user types, a short moment after the last key stroke.
import { useEffect, useState } from "react";
import { useCommandQuery } from "../api/hooks";
import { Dialog, ErrorBanner } from "../shell/pending";

const DEBOUNCE_MS = 180;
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
  useEffect(() => {
    const timer = setTimeout(() => setDebounced(text), DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [text]);

  const enabled = debounced.trim().length > 1;
  const query = useCommandQuery<SearchAnswer>("search", { query: debounced, limit: LIMIT }, revision, enabled);
  // The last answer stays on show while a newer search runs or fails.
  const [lastAnswer, setLastAnswer] = useState<SearchAnswer | null>(null);
  useEffect(() => {
    if (query.data) setLastAnswer(query.data);
  }, [query.data]);
  const data = enabled ? lastAnswer : null;

  return (
    <Dialog title="Search" onClose={onClose} size="wide">
      <div className="field">
        <label htmlFor="search-text">Names, notes, facts, sources, and places</label>
        <input
          id="search-text"
          type="search"
          autoFocus
          placeholder="Enter two or more characters"
          value={text}
          onChange={(event) => setText(event.target.value)}
        />
      </div>
      {query.loading && <p className="muted">Searching…</p>}
      <ErrorBanner error={query.error} />
      {data && (
        <div className="search-results">
          <section>
            <h3>People ({data.people.length})</h3>
            {data.people.map((person) => (
              <button key={person.id} type="button" className="search-hit" onClick={() => onPerson(person.id)}>
                <strong>{person.display_name}</strong>{" "}
                {person.birth ? formatDate(person.birth) : "Birth unknown"} —{" "}
                {person.death ? formatDate(person.death) : "Death unknown"}
              </button>
            ))}
          </section>
          <section>
            <h3>Sources ({data.sources.length})</h3>
            {data.sources.map((source) => (
              <button key={source.id} type="button" className="search-hit" onClick={() => onRecord("sources", source.id)}>
                {source.title}
              </button>
            ))}
          </section>
          <section>
            <h3>Places ({data.places.length})</h3>
            {data.places.map((place) => (
              <button key={place.id} type="button" className="search-hit" onClick={() => onRecord("places", place.id)}>
                {place.name}
              </button>
            ))}
          </section>
        </div>
      )}
    </Dialog>
  );
}
