// The person timeline: the person's dated facts, with the historical events
// of their lifetime when shown, as events in date order; the filter by
// event type, the count line, where each event sits on the track and the
// age at each event.
import { dateOrder, type ChronologyFact, type HistoricalEvent } from "./chronology";

export interface TimelineEvent {
  id: number;
  year: number | null;
  order: number;
  display: string;
  tag: string;
  name: string;
  place: string;
  description: string;
  range: boolean;
}

/** The person's facts with a date display, and the historical events (as HIST), in date order. */
export function timelineEvents(facts: readonly (ChronologyFact & { date?: { display?: string | null } | null })[], historical: readonly HistoricalEvent[]): TimelineEvent[] {
  const own: TimelineEvent[] = facts.flatMap((fact) => {
    const display = fact.date?.display ?? "";
    if (display === "") return [];
    const { year, order } = dateOrder(display);
    return [{ id: fact.id, year, order, display, tag: fact.tag, name: fact.name || fact.tag, place: fact.place ?? "", description: fact.description ?? "", range: /BET|FROM/.test(display.toUpperCase()) }];
  });
  const history: TimelineEvent[] = historical.map((event, index) => {
    const end = event.end_year ?? event.start_year;
    return {
      id: -(index + 1),
      year: event.start_year,
      order: event.start_year * 10000 + 9999,
      display: end !== event.start_year ? `${event.start_year}–${end}` : String(event.start_year),
      tag: "HIST",
      name: event.name,
      place: event.place ?? "",
      description: "",
      range: end !== event.start_year,
    };
  });
  return [...own, ...history].sort((a, b) => a.order - b.order);
}

/** The events whose name or tag holds the text, case-insensitive. */
export function filterEvents(events: readonly TimelineEvent[], text: string): TimelineEvent[] {
  const needle = text.trim().toLowerCase();
  if (needle === "") return [...events];
  return events.filter((event) => event.name.toLowerCase().includes(needle) || event.tag.toLowerCase().includes(needle));
}

/** "{n} event(s)", then the span of the person's own dated events. */
export function countLine(shown: readonly TimelineEvent[], own: readonly TimelineEvent[]): string {
  const count = `${shown.length} ${shown.length === 1 ? "event" : "events"}`;
  const years = own.filter((event) => event.tag !== "HIST" && event.year !== null).map((event) => event.year!);
  if (years.length === 0) return count;
  const min = Math.min(...years);
  const max = Math.max(...years);
  return `${count} · ${min === max ? min : `${min}–${max}`}`;
}

/** Where on the track (in per cent) an event of a year sits between the smallest and largest year. */
export function trackPosition(year: number, min: number, max: number): number {
  return max === min ? 50 : ((year - min) / (max - min)) * 100;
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

const MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"];
const FULL_DATE = /^(\d{1,2})\s+([A-Z]{3})\s+(\d{3,4})$/;

function fullDate(text: string): { year: number; month: number; day: number } | null {
  const match = FULL_DATE.exec(text.trim().toUpperCase());
  if (!match) return null;
  const month = MONTHS.indexOf(match[2]!);
  return month < 0 ? null : { year: Number(match[3]), month: month + 1, day: Number(match[1]) };
}

/**
 * The age at an event from the birth's date display: empty without either
 * year or for an event before the birth; "about" the year difference unless
 * both are full dates (day, month, year); else the whole years.
 */
export function ageAt(birth: string | null | undefined, event: string): string {
  const born = dateOrder(birth);
  const then = dateOrder(event);
  if (born.year === null || then.year === null || then.order < born.order) return "";
  const from = fullDate(birth ?? "");
  const to = fullDate(event);
  if (!from || !to) return `about ${then.year - born.year}`;
  const beforeBirthday = to.month < from.month || (to.month === from.month && to.day < from.day);
  return String(to.year - from.year - (beforeBirthday ? 1 : 0));
}
