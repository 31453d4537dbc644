// Historical events as the back end lists them, and the rules of their
// editor: how the years read, what the search matches and which years
// can be saved.

export interface HistoricalEvent {
  id: number;
  name: string;
  start_year: number;
  end_year: number | null;
  place: string;
  description: string;
  hidden: boolean;
}

export type HistoricalEventInput = Omit<HistoricalEvent, "id">;

/** "1914" or "1914–1918". */
export function yearsText(event: Pick<HistoricalEvent, "start_year" | "end_year">): string {
  return event.end_year === null || event.end_year === undefined ? String(event.start_year) : `${event.start_year}–${event.end_year}`;
}

/** The search box looks at the name, the place and the years. */
export function matchesSearch(event: HistoricalEvent, search: string): boolean {
  const wanted = search.trim().toLowerCase();
  if (!wanted) return true;
  return [event.name, event.place, yearsText(event)].some((text) => text.toLowerCase().includes(wanted));
}

export function inputOf(event: HistoricalEvent): HistoricalEventInput {
  const { id: _id, ...input } = event;
  return input;
}

const YEAR = /^\d{1,4}$/;

export interface YearCheck {
  problem: string | null;
  start: number | null;
  end: number | null;
}

/** Reads the two year fields; the first problem found, if any. */
export function checkYears(startText: string, endText: string): YearCheck {
  const startTrimmed = startText.trim();
  const endTrimmed = endText.trim();
  const start = YEAR.test(startTrimmed) && Number(startTrimmed) !== 0 ? Number(startTrimmed) : null;
  if (start === null) return { problem: "Enter the start year as a number, like 1914.", start: null, end: null };
  if (endTrimmed === "") return { problem: null, start, end: null };
  if (!YEAR.test(endTrimmed)) return { problem: "Enter the end year as a number, or leave it empty.", start, end: null };
  const end = Number(endTrimmed);
  if (end < start) return { problem: "The end year must be the same as or after the start year.", start, end };
  return { problem: null, start, end };
}
