// A fact as a row of a fact grid or a table: its name, date, age at the
// time, place and description, with the citation superscript on the last
// of those that has text, so the mark sits where the eye ends.
import { ageAtEvent, parseReportDate, type ReportDate } from "./reportDates";
import { factDateDisplay, type ReportDataset } from "./reportDataset";
import type { FactGridRow } from "./reportDocument";
import { BIRTH_GROUP, reportOrderKey } from "./reportSentences";
import type { SnapshotFactView } from "./reportSnapshot";
import type { SourceEndnotes } from "./sourceEndnotes";
import type { Run, TextValue } from "./richText";

/** The facts in report order; ties keep their stored order. */
export function inReportOrder<T extends { fact: SnapshotFactView }>(entries: readonly T[]): T[] {
  return entries
    .map((entry, index) => ({ entry, index }))
    .sort((a, b) => reportOrderKey(a.entry.fact) - reportOrderKey(b.entry.fact) || a.index - b.index)
    .map(({ entry }) => entry);
}

export interface FactRowContext {
  dataset: ReportDataset;
  /** The person's birth; null for a masked person or an unknown birth. */
  birth: ReportDate | null;
  /** Marks the citations when given. */
  endnotes?: SourceEndnotes | null;
  /** Such as "with Mary Ross". */
  prefix?: string;
}

const withMark = (text: string, mark: Run | null): TextValue => (mark ? [text, mark] : text);

export function factRow(fact: SnapshotFactView, context: FactRowContext): Required<Pick<FactGridRow, "fact" | "date" | "age" | "place" | "description">> {
  const name = fact.name || fact.tag;
  const date = factDateDisplay(fact);
  const place = (fact.place ?? "").trim();
  const description = [context.prefix, fact.description, fact.status]
    .map((part) => (part ?? "").trim())
    .filter((part) => part !== "")
    .join(" — ");
  const age = BIRTH_GROUP.has(fact.tag) ? "" : ageAtEvent(context.birth, parseReportDate(fact.date_raw));
  const mark = context.endnotes?.superscript(context.dataset.citations.get(fact.id)) ?? null;
  const markOn = place ? "place" : date ? "date" : description ? "description" : "fact";
  return {
    fact: withMark(name, markOn === "fact" ? mark : null),
    date: withMark(date, markOn === "date" ? mark : null),
    age,
    place: withMark(place, markOn === "place" ? mark : null),
    description: withMark(description, markOn === "description" ? mark : null),
  };
}
