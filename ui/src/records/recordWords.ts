// Small words about records shared by the record panels and reports: the
// noun of each kind of record, task priorities, counts in labels, the
// attachment summary, the label of an evidence usage row and Roman numerals.

import { countOf } from "../kit/counts";

const RECORD_NOUNS: Readonly<Record<string, string>> = {
  person: "person",
  relationship: "relationship",
  fact: "fact",
  master_source: "source",
  citation: "source citation",
  repository: "repository",
  media_item: "media item",
  place: "place",
};

export function recordNoun(kind: string): string {
  return RECORD_NOUNS[kind] ?? "record";
}

export function recordNounTitle(kind: string): string {
  const noun = recordNoun(kind);
  return noun[0]!.toUpperCase() + noun.slice(1);
}

export const TASK_PRIORITIES = ["Low", "Normal", "High", "Urgent"] as const;

/** "Tasks (3)", or "Tasks 3" for another style; the text alone without extra. */
export function withCount(text: string, extra: string | number | null | undefined, style = "paren"): string {
  const more = extra === null || extra === undefined ? "" : String(extra);
  if (more === "") return text;
  return style === "paren" ? `${text} (${more})` : `${text} ${more}`;
}

function counted(count: number, noun: string): string {
  return countOf(count, noun, `${noun}s`);
}

/** For example "2 web links, 1 open task"; the parts that are not zero. */
export function attachmentSummary(counts: { links: number; openTasks: number }): string {
  const parts: string[] = [];
  if (counts.links !== 0) parts.push(counted(counts.links, "web link"));
  if (counts.openTasks !== 0) parts.push(counted(counts.openTasks, "open task"));
  return parts.join(", ");
}

const NUMERALS: readonly [number, string][] = [
  [1000, "m"],
  [900, "cm"],
  [500, "d"],
  [400, "cd"],
  [100, "c"],
  [90, "xc"],
  [50, "l"],
  [40, "xl"],
  [10, "x"],
  [9, "ix"],
  [5, "v"],
  [4, "iv"],
  [1, "i"],
];

/** Lower-case Roman numerals, greedy from the largest. */
export function romanNumeral(n: number): string {
  let rest = Math.floor(n);
  let text = "";
  for (const [value, numeral] of NUMERALS) {
    while (rest >= value) {
      text += numeral;
      rest -= value;
    }
  }
  return text;
}

export interface UsageRow {
  kind: string;
  id: number;
  person_id?: number | null;
  person_name?: string | null;
  fact_name?: string | null;
  certainty?: string | number | null;
  fact_date?: string | null;
  fact_place?: string | null;
}

/** What a usage row supports: "Name", "Relationship", or the fact with its date and place. */
export function usageLabel(row: UsageRow, formatDate: (text: string) => string): string {
  if (row.kind === "person") return "Name";
  if (row.kind === "relationship") return "Relationship";
  if (row.kind === "master_source" || row.kind === "citation") return row.fact_name || "Media";
  const name = row.fact_name || "Fact";
  const date = row.fact_date ? formatDate(row.fact_date) : "";
  const place = row.fact_place ?? "";
  if (date === "" && place === "") return name;
  return `${name}: ${date}${date !== "" && place !== "" ? ` in ${place}` : place}`;
}

/** Only http and https addresses with a host can be opened in the browser. */
export function canOpenWebLink(url: string): boolean {
  try {
    const parsed = new URL(url.trim());
    return (parsed.protocol === "http:" || parsed.protocol === "https:") && parsed.hostname !== "";
  } catch {
    return false;
  }
}
