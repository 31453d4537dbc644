// The Calendar: twelve months of the chosen year with the birthdays of the
// report's persons and the wedding anniversaries of its couples. Ages and
// years of marriage are shown only while nobody involved is known to have
// died (or divorced), as a calendar of the living would.
import { MONTH_NAMES } from "../kit/dates";
import { isLeapYear, parseReportDate } from "./reportDates";
import { preferredFact, compareText } from "./reportDataset";
import type { CalendarMonthBlock } from "./reportDocument";
import { ReportRecordLabels } from "./reportRecordLabel";
import type { SnapshotFactView } from "./reportSnapshot";
import type { BuildInput, BuiltContent } from "./reportBuilder";

type Entry = CalendarMonthBlock["entries"][number];

interface Dated {
  month: number;
  entry: Entry;
}


// The entry of an exact day and month in the calendar year, a leap day moved to the 28th.
function entryOf(fact: SnapshotFactView | undefined, year: number, kind: Entry["kind"], text: string, showYears: boolean): Dated | null {
  const date = parseReportDate(fact?.date_raw);
  if (!date || date.approximate || date.month === null || date.day === null) return null;
  const tails: string[] = [];
  if (showYears && year - date.year > 0) tails.push(`, ${year - date.year}`);
  let day = date.day;
  if (date.month === 2 && day === 29 && !isLeapYear(year)) {
    day = 28;
    tails.push(" (29 Feb)");
  }
  const entry: Entry = { day, kind, text };
  if (tails.length > 0) entry.muted = tails.join("");
  return { month: date.month, entry };
}

export function buildCalendar(input: BuildInput): BuiltContent {
  const { dataset, options } = input;
  const year = options.calendarYear;
  const entries: Dated[] = [];
  for (const person of dataset.ordered) {
    const alive = preferredFact(person.facts, "DEAT") === undefined;
    const entry = entryOf(preferredFact(person.facts, "BIRT"), year, "birth", person.name, alive);
    if (entry) entries.push(entry);
  }
  const labels = new ReportRecordLabels(dataset);
  for (const couple of dataset.couples) {
    const label = labels.label({ kind: "relationship", id: couple.id }, true);
    if (label === null) continue;
    const partners = [couple.person1_id, couple.person2_id].map((id) => dataset.people.get(id!)!);
    const together = !couple.facts.some((fact) => fact.tag === "DIV") && partners.every((partner) => preferredFact(partner.facts, "DEAT") === undefined);
    const entry = entryOf(preferredFact(couple.facts, "MARR"), year, "anniversary", label, together);
    if (entry) entries.push(entry);
  }
  const order = (a: Entry, b: Entry) => a.day - b.day || Number(a.kind === "anniversary") - Number(b.kind === "anniversary") || compareText(a.text, b.text);
  const blocks: CalendarMonthBlock[] = MONTH_NAMES.map((name, index) => ({
    type: "calendarMonth",
    title: `${name} ${year}`,
    year,
    month: index,
    entries: entries
      .filter((dated) => dated.month === index + 1)
      .map((dated) => dated.entry)
      .sort(order),
  }));
  return { blocks };
}
