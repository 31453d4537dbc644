// The person's life on one line: a dot per dated fact on a track and a
// table of the same events with the person's age at each, with the
// historical events of the lifetime among them while the switch is on.
import { useRef, useState } from "react";
import { useCommandQuery } from "../../api/hooks";
import { factDateText, formatDate } from "../../kit/dates";
import { preferredFact } from "./editedPerson";
import { useLifetimeHistory } from "./lifetimeHistory";
import {
  ageAt,
  countLine,
  historicalTimelineEvents,
  matchesFilter,
  mergedTimeline,
  TAG_COLOURS,
  timelineEvents,
  trackPosition,
  type TimelineFact,
} from "./timelineEvents";

interface TimelinePerson {
  names?: { given?: string | null; surname?: string | null; preferred?: boolean }[];
  facts: (TimelineFact & { preferred: boolean })[];
}

const NO_FACTS: TimelineFact[] = [];

export function PersonTimeline({ personId, revision }: { personId: number; revision: number }) {
  const read = useCommandQuery<TimelinePerson>("get_person", { id: personId }, revision);
  const [filter, setFilter] = useState("");
  const [chosen, setChosen] = useState<number | null>(null);
  const table = useRef<HTMLTableSectionElement>(null);
  const person = read.data;
  const history = useLifetimeHistory(person?.facts ?? NO_FACTS, revision);
  if (!person) return <p className="muted">{read.error ?? "Loading…"}</p>;
  const own = timelineEvents(person.facts).map((event) => ({ ...event, display: formatDate(event.display) }));
  const events = mergedTimeline(own, historicalTimelineEvents(history.events));
  const shown = events.filter((event) => matchesFilter(event, filter));
  const years = events.flatMap((event) => (event.year === null ? [] : [event.year]));
  const min = Math.min(...years);
  const max = Math.max(...years);
  const birth = preferredFact(person.facts, "BIRT");
  const birthDisplay = birth ? factDateText(birth) : null;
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
          <div className="timeline-tools">
            <input type="search" placeholder="Filter by event type…" aria-label="Filter by event type…" value={filter} onChange={(event) => setFilter(event.target.value)} />
            {history.span && (
              <label>
                <input type="checkbox" checked={history.shown} onChange={history.toggle} /> Historical events
              </label>
            )}
          </div>
          <p className="muted">{countLine(shown.length, own)}</p>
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
                  <tr key={event.id} data-event={event.id} aria-selected={chosen === event.id} className={[chosen === event.id && "selected", event.tag === "HIST" && "timeline-historical"].filter(Boolean).join(" ") || undefined} onClick={() => setChosen(event.id)}>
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
