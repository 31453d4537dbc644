// The Timeline Report: the primary person's life as dated rows, their own
// facts and their couples' facts, and with family events the births and
// deaths of spouses, children and parents that fall within the life.
import { ageAtEvent, dateSortKey, parseReportDate } from "./reportDates";
import { factDateDisplay, preferredFact, type ReportPerson } from "./reportDataset";
import type { ReportBlock, TableRow } from "./reportDocument";
import { familiesOf } from "./reportFamilies";
import { preferredParents } from "./reportKin";
import { BIRTH_GROUP } from "./reportSentences";
import type { SnapshotFactView } from "./reportSnapshot";
import { SourceEndnotes } from "./sourceEndnotes";
import { bandTable, type ColumnSpec } from "./reportTables";
import type { Run } from "./richText";
import type { BuildInput, BuiltContent } from "./reportBuilder";

const NOT_ON_TIMELINE = new Set(["REFN", "REFNU", "AFN", "FSID", "_UID", "EMAIL", "PHON", "_WEB", "NAME", "SEX"]);
const DEATH_GROUP = ["DEAT", "BURI", "CREM"];

interface TimelineEvent {
  fact: SnapshotFactView;
  label: string;
  who: string;
  own: boolean;
  key: number;
}

const COLUMNS: ColumnSpec[] = [
  ["Year", "10%"],
  ["Age", "7%"],
  ["Event", "24%"],
  ["Date", "17%"],
  ["Place / Description", "1fr"],
];

const relationWord = (person: ReportPerson, male: string, female: string, other: string) =>
  person.sex === "Male" ? male : person.sex === "Female" ? female : other;

// The life window: from the start of the earliest birth year to the end of the first death year.
function lifeWindow(person: ReportPerson): { from: number; to: number } {
  const years = (tags: readonly string[]) =>
    person.facts
      .filter((fact) => tags.includes(fact.tag))
      .map((fact) => parseReportDate(fact.date_raw)?.year)
      .filter((year): year is number => year !== undefined);
  const births = years([...BIRTH_GROUP]);
  const deaths = person.facts
    .filter((fact) => DEATH_GROUP.includes(fact.tag))
    .map((fact) => ({ key: dateSortKey(fact.date_raw), year: parseReportDate(fact.date_raw)?.year }))
    .filter((entry) => entry.year !== undefined)
    .sort((a, b) => a.key - b.key);
  return {
    from: births.length > 0 ? Math.min(...births) * 10000 : Number.MIN_SAFE_INTEGER,
    to: deaths.length > 0 ? deaths[0]!.year! * 10000 + 9999 : Number.MAX_SAFE_INTEGER,
  };
}

function familyEvents(input: BuildInput, person: ReportPerson): TimelineEvent[] {
  const { dataset } = input;
  const window = lifeWindow(person);
  const events: TimelineEvent[] = [];
  const add = (relative: ReportPerson | null, tags: readonly string[], relation: string) => {
    if (!relative || relative.masked) return;
    for (const tag of tags) {
      const fact = preferredFact(relative.facts, tag);
      if (!fact) continue;
      const key = dateSortKey(fact.date_raw);
      if (key === Number.MAX_SAFE_INTEGER || key < window.from || key > window.to) continue;
      events.push({ fact, label: `${fact.name || fact.tag} (${relation})`, who: relative.name, own: false, key });
    }
  };
  const families = familiesOf(dataset, person);
  for (const family of families) add(family.partner, ["BIRT", "DEAT"], "Spouse");
  for (const family of families)
    for (const child of family.children) add(child, ["BIRT", "DEAT"], relationWord(child, "Son", "Daughter", "Child"));
  const { father, mother } = preferredParents(dataset, person);
  for (const parent of [father, mother]) if (parent) add(parent, ["DEAT"], relationWord(parent, "Father", "Mother", "Parent"));
  return events;
}

// A masked person's own facts and couples' facts stay masked; the family
// events of relatives who are not masked are theirs, and stay on the timeline.
function ownEvents(input: BuildInput, person: ReportPerson): TimelineEvent[] {
  const { dataset } = input;
  if (person.masked) return [];
  const events: TimelineEvent[] = person.facts
    .filter((fact) => !NOT_ON_TIMELINE.has(fact.tag))
    .map((fact) => ({ fact, label: fact.name || fact.tag, who: "", own: true, key: dateSortKey(fact.date_raw) }));
  for (const couple of dataset.couplesOf(person.id)) {
    const partnerId = couple.person1_id === person.id ? couple.person2_id : couple.person1_id;
    const partner = partnerId === null ? null : dataset.people.get(partnerId) ?? null;
    for (const fact of couple.facts)
      events.push({ fact, label: fact.name || fact.tag, who: partner?.name ?? "", own: true, key: dateSortKey(fact.date_raw) });
  }
  return events;
}

const decadeOf = (event: TimelineEvent) => {
  const year = parseReportDate(event.fact.date_raw)?.year;
  return year === undefined ? "undated" : String(Math.floor(year / 10));
};

export function buildTimelineReport(input: BuildInput): BuiltContent {
  const { dataset, options, rootId, kindId } = input;
  const person = dataset.people.get(rootId!)!;
  if (person.hidden) return { blocks: [bandTable(kindId, options, COLUMNS, [])] };
  const endnotes = new SourceEndnotes();
  const birth = parseReportDate(preferredFact(person.facts, "BIRT")?.date_raw);
  const listed = [...ownEvents(input, person), ...(options.familyEvents ? familyEvents(input, person) : [])];
  const events = listed
    .map((event, index) => ({ event, index }))
    .sort((a, b) => a.event.key - b.event.key || Number(b.event.own) - Number(a.event.own) || a.index - b.index)
    .map(({ event }) => event);
  let previousDecade: string | null = null;
  const rows = events.map((event): TableRow => {
    const { fact } = event;
    const date = parseReportDate(fact.date_raw);
    const age = event.own && BIRTH_GROUP.has(fact.tag) ? "" : ageAtEvent(birth, date).replace(/^age /, "");
    const mark = options.includeSources ? endnotes.superscript(dataset.citations.get(fact.id)) : null;
    const place = (fact.place ?? "").trim();
    const description = (fact.description ?? "").trim();
    const placeRuns: Run[] = place ? [place] : [];
    if (place && mark) placeRuns.push(mark);
    const placeCell = place ? (description ? { text: placeRuns, sub: description } : { text: placeRuns }) : description;
    const decade = decadeOf(event);
    const row: TableRow = {
      cells: [
        { glyph: event.own ? "dot" : "circle", text: date?.yearText ?? "" },
        age,
        event.who ? { text: event.label, sub: event.who } : event.label,
        factDateDisplay(fact),
        placeCell,
      ],
    };
    if (previousDecade !== null && decade !== previousDecade) row.ruleAbove = true;
    previousDecade = decade;
    return row;
  });
  const blocks: ReportBlock[] = [bandTable(kindId, options, COLUMNS, rows)];
  const notes = options.includeSources ? endnotes.block() : null;
  if (notes) blocks.push(notes);
  return { blocks };
}
