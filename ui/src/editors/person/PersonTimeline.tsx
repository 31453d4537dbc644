// The person's life on one line: a dot per dated fact on a track and a
// table of the same events with the person's age at each.
import { useRef, useState } from "react";
import { useCommandQuery } from "../../api/hooks";
import { formatDate } from "../../kit/dates";
import { preferredFact } from "./editedPerson";
import { ageAt, countLine, matchesFilter, TAG_COLOURS, timelineEvents, trackPosition, type TimelineFact } from "./timelineEvents";

interface TimelinePerson {
  names?: { given?: string | null; surname?: string | null; preferred?: boolean }[];
  facts: (TimelineFact & { preferred: boolean })[];
}

export function PersonTimeline({ personId, revision }: { personId: number; revision: number }) {
  const read = useCommandQuery<TimelinePerson>("get_person", { id: personId }, revision);
  const [filter, setFilter] = useState("");
  const [chosen, setChosen] = useState<number | null>(null);
  const table = useRef<HTMLTableSectionElement>(null);
  const person = read.data;
  if (!person) return <p className="muted">{read.error ?? "Loading…"}</p>;
  const events = timelineEvents(person.facts).map((event) => ({ ...event, display: formatDate(event.display) }));
  const shown = events.filter((event) => matchesFilter(event, filter));
  const years = events.flatMap((event) => (event.year === null ? [] : [event.year]));
  const min = Math.min(...years);
  const max = Math.max(...years);
  const birth = preferredFact(person.facts, "BIRT");
  const birthDisplay = birth ? formatDate(birth.date?.display ?? birth.date_raw ?? "") : null;
  const name = person.names?.find((each) => each.preferred) ?? person.names?.[0];
  const fullName = [name?.given, name?.surname].filter(Boolean).join(" ");
  const choose = (id: number) => {
    setChosen(id);
    table.current?.querySelector(`[data-event="${id}"]`)?.scrollIntoView({ block: "nearest" });
  };
  return (
    <section className="person-timeline" aria-label="Timeline">
      <h4>{fullName ? `Timeline — ${fullName}` : "Timeline"}</h4>
      {events.length === 0 ? (
        <p className="pane-empty">No dated events yet. Add facts with dates in People & profile to build the timeline.</p>
      ) : (
        <>
          <input type="search" placeholder="Filter by event type…" aria-label="Filter by event type…" value={filter} onChange={(event) => setFilter(event.target.value)} />
          <p className="muted">{countLine(shown.length, events)}</p>
          <div className="timeline-track">
            {shown.map((event) =>
              event.year === null ? null : (
                <button
                  key={event.id}
                  type="button"
                  className="timeline-dot"
                  title={`${event.display}: ${event.name}`}
                  style={{ left: `${trackPosition(event.year, min, max)}%`, background: TAG_COLOURS[event.tag] ?? "var(--accent)" }}
                  onClick={() => choose(event.id)}
                />
              ),
            )}
          </div>
          {shown.length === 0 ? (
            <p className="pane-empty">No events match this filter.</p>
          ) : (
            <table className="grid">
              <thead>
                <tr>
                  <th>Year</th>
                  <th>Age</th>
                  <th>Event</th>
                  <th>Date-Place</th>
                </tr>
              </thead>
              <tbody ref={table}>
                {shown.map((event) => (
                  <tr key={event.id} data-event={event.id} aria-selected={chosen === event.id} className={chosen === event.id ? "selected" : undefined} onClick={() => setChosen(event.id)}>
                    <td>{event.year ?? ""}</td>
                    <td>{ageAt(birthDisplay, event.display)}</td>
                    <td>{event.name}</td>
                    <td>{[event.display, event.place].filter(Boolean).join(" — ") + (event.range ? " (range)" : "")}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
        </>
      )}
    </section>
  );
}
