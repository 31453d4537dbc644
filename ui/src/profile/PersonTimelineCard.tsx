// The person timeline card: a person's dated events on a track and in a
// table with the age at each, narrowed by event type, with the historical
// events of their lifetime when the shared switch is on.
import { useMemo, useRef, useState } from "react";
import { useCommandQuery } from "../api/hooks";
import { formatDate } from "../kit/dates";
import { ErrorBanner } from "../kit/ErrorBanner";
import { readLocal, writeLocal } from "../prefs/localStore";
import { givenAndSurname } from "../people/personDisplay";
import { lifetimeSpan, type ChronologyFact, type HistoricalEvent } from "./chronology";
import { placeForDisplay } from "./placeDisplay";
import { ageAt, countLine, filterEvents, TAG_COLOURS, timelineEvents, trackPosition } from "./timeline";
import { getPreference } from "../prefs/store";
import "./profile.css";

const HISTORY_KEY = "quorvel-timeline-history";

interface TimelinePerson {
  id: number;
  names: { given: string | null; surname: string | null; preferred: boolean }[];
  facts: ChronologyFact[];
}

export function PersonTimelineCard({ personId, reloadKey }: { personId: number | null; reloadKey: number }) {
  const query = useCommandQuery<TimelinePerson>("get_person", { id: personId ?? 0 }, reloadKey, personId !== null);
  const person = query.data?.id === personId ? query.data : null;
  const [showHistory, setShowHistory] = useState(() => readLocal(HISTORY_KEY) !== "0");
  const [filter, setFilter] = useState("");
  const [selected, setSelected] = useState<number | null>(null);
  const rows = useRef(new Map<number, HTMLTableRowElement>());

  const facts = useMemo(() => (person?.facts ?? []).map((fact) => ({ ...fact, date: fact.date_raw ? { display: formatDate(fact.date_raw) } : null })), [person]);
  const span = lifetimeSpan(facts, new Date().getFullYear());
  const history = useCommandQuery<HistoricalEvent[]>("historical_events_within", span ?? { from: 0, to: 0 }, reloadKey, span !== null && showHistory);
  const own = useMemo(() => timelineEvents(facts, []), [facts]);
  const events = useMemo(() => timelineEvents(facts, span && showHistory && !history.error ? (history.data ?? []) : []), [facts, span, showHistory, history.data, history.error]);
  const shown = filterEvents(events, filter);

  if (personId === null) return <p className="timeline-card__empty">Select a person in People &amp; profile to see their timeline.</p>;
  const name = person ? givenAndSurname(person) : "";
  const birthFacts = facts.filter((fact) => fact.tag === "BIRT");
  const birth = (birthFacts.find((fact) => fact.preferred) ?? birthFacts[0])?.date?.display ?? null;
  const years = shown.flatMap((event) => (event.year === null ? [] : [event.year]));
  const min = Math.min(...years);
  const max = Math.max(...years);
  const homeCountry = getPreference("places.homeCountry");
  const toggleHistory = () => {
    writeLocal(HISTORY_KEY, showHistory ? "0" : "1");
    setShowHistory(!showHistory);
  };
  const choose = (id: number) => {
    setSelected(id);
    rows.current.get(id)?.scrollIntoView({ block: "nearest" });
  };

  return (
    <section className="timeline-card" aria-labelledby="timeline-card-h">
      <h3 id="timeline-card-h">{name ? `Timeline — ${name}` : "Timeline"}</h3>
      <ErrorBanner error={query.error} />
      <div className="timeline-card__tools">
        <input type="search" placeholder="Filter by event type…" aria-label="Filter by event type…" value={filter} onChange={(event) => setFilter(event.target.value)} />
        <label>
          <input type="checkbox" checked={showHistory} onChange={toggleHistory} /> Historical events
        </label>
      </div>
      {own.length === 0 ? (
        <p className="timeline-card__empty">No dated events yet. Add facts with dates in People &amp; profile to build the timeline.</p>
      ) : shown.length === 0 ? (
        <p className="timeline-card__empty">No events match this filter.</p>
      ) : (
        <>
          <p className="timeline-card__count">{countLine(shown, own)}</p>
          <div className="timeline-card__track" aria-hidden="true">
            {shown.map((event) =>
              event.year === null ? null : (
                <button
                  key={event.id}
                  type="button"
                  tabIndex={-1}
                  className="timeline-card__dot"
                  title={`${event.display}: ${event.name}`}
                  style={{ left: `${trackPosition(event.year, min, max)}%`, background: TAG_COLOURS[event.tag] ?? "var(--accent)" }}
                  onClick={() => choose(event.id)}
                />
              ),
            )}
          </div>
          <table className="grid timeline-card__table">
            <thead>
              <tr>
                <th>Year</th>
                <th>Age</th>
                <th>Event</th>
                <th>Date-Place</th>
              </tr>
            </thead>
            <tbody>
              {shown.map((event) => (
                <tr
                  key={event.id}
                  ref={(row) => {
                    if (row) rows.current.set(event.id, row);
                    else rows.current.delete(event.id);
                  }}
                  aria-selected={selected === event.id}
                  className={selected === event.id ? "selected" : undefined}
                  onClick={() => setSelected(event.id)}
                >
                  <td>{event.year ?? ""}</td>
                  <td>{ageAt(birth, event.display)}</td>
                  <td>{event.name}</td>
                  <td>{[event.display, placeForDisplay(event.place, homeCountry)].filter(Boolean).join(" — ") + (event.range ? " (range)" : "")}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </>
      )}
    </section>
  );
}
