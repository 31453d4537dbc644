// The person's dated facts as timeline events: in date order, each with
// its place on the track and the person's age at the time. Historical
// events of the lifetime join them after every fact of their start year.
import { historicalYears } from "../../api/helpers";
import { dateOrder, type HistoricalEvent } from "../../persons/chronology";

export interface TimelineFact {
  id: number;
  tag: string;
  name: string;
  date?: { display?: string | null } | null;
  date_raw?: string | null;
  place?: string | null;
  preferred?: boolean;
}

export interface TimelineEvent {
  id: number;
  tag: string;
  name: string;
  display: string;
  year: number | null;
  order: number;
  place: string;
  range: boolean;
}

export function timelineEvents(facts: readonly TimelineFact[]): TimelineEvent[] {
  return facts
    // The stored text, which the timeline shows through the date display: the
    // back end's display text leaves out the Julian calendar.
    .map((fact) => ({ fact, display: fact.date_raw ?? fact.date?.display ?? "" }))
    .filter(({ display }) => display.trim() !== "")
    .map(({ fact, display }) => {
      const { year, order } = dateOrder(display);
      return { id: fact.id, tag: fact.tag, name: fact.name, display, year, order, place: fact.place ?? "", range: /\b(BET|FROM)\b/i.test(display) };
    })
    .sort((a, b) => a.order - b.order);
}

/** Historical events as timeline events: tag HIST, ids below zero so they never meet a fact's. */
export function historicalTimelineEvents(events: readonly HistoricalEvent[]): TimelineEvent[] {
  return events.map((event) => ({
    id: -event.id,
    tag: "HIST",
    name: event.name,
    display: historicalYears(event),
    year: event.start_year,
    order: event.start_year * 10000 + 9999,
    place: event.place ?? "",
    range: event.end_year != null && event.end_year !== event.start_year,
  }));
}

/** The person's own events and the historical ones in one date order; equal orders keep facts first. */
export function mergedTimeline(own: readonly TimelineEvent[], historical: readonly TimelineEvent[]): TimelineEvent[] {
  return [...own, ...historical].sort((a, b) => a.order - b.order);
}

export function matchesFilter(event: TimelineEvent, filter: string): boolean {
  const wanted = filter.trim().toLowerCase();
  return wanted === "" || event.name.toLowerCase().includes(wanted) || event.tag.toLowerCase().includes(wanted);
}

/** "3 events · 1820–1890": the count shown and the span of the person's own years. */
export function countLine(shown: number, events: readonly TimelineEvent[]): string {
  const years = events.flatMap((event) => (event.year === null ? [] : [event.year]));
  const count = `${shown} ${shown === 1 ? "event" : "events"}`;
  if (years.length === 0) return count;
  const min = Math.min(...years);
  const max = Math.max(...years);
  return `${count} · ${min === max ? min : `${min}–${max}`}`;
}

/** Where a year sits on the track, in percent. */
export function trackPosition(year: number, min: number, max: number): number {
  return min === max ? 50 : ((year - min) / (max - min)) * 100;
}

const FULL_DATE = /^(\d{1,2}) ([A-Za-z]{3}) (\d{3,4})$/;
const MONTHS = ["jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"];

/** The age at an event: exact for two full dates, "about" otherwise, empty before birth or without dates. */
export function ageAt(birth: string | null | undefined, event: string): string {
  const born = dateOrder(birth);
  const at = dateOrder(event);
  if (born.year === null || at.year === null || at.order < born.order) return "";
  const full = (text: string) => FULL_DATE.exec(text.trim());
  const a = full(birth ?? "");
  const b = full(event);
  const monthOf = (match: RegExpExecArray) => MONTHS.indexOf(match[2]!.toLowerCase());
  if (!a || !b || monthOf(a) < 0 || monthOf(b) < 0) return `about ${at.year - born.year}`;
  const before = monthOf(b) < monthOf(a) || (monthOf(b) === monthOf(a) && Number(b[1]) < Number(a[1]));
  return String(at.year - born.year - (before ? 1 : 0));
}

export const TAG_COLOURS: Readonly<Record<string, string>> = {
  BIRT: "#4caf50",
  DEAT: "#9e9e9e",
  BURI: "#795548",
  MARR: "#e91e63",
  DIV: "#f44336",
  EDUC: "#2196f3",
  OCCU: "#ff9800",
  RESI: "#9c27b0",
  IMMI: "#00bcd4",
  EMIG: "#00bcd4",
  CENS: "#607d8b",
  MILI: "#673ab7",
  BAPM: "#3f51b5",
  CHR: "#3f51b5",
  HIST: "#b0a48a",
};
