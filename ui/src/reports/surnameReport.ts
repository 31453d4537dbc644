// The Surname Report: how many persons carry each surname, by sex, and the
// span of years their facts cover, with a totals row. Masked persons are
// left out so a count never reveals a living person's surname.
import { inCapitals } from "./capitals";
import { compareText } from "./reportDataset";
import { yearOf } from "../kit/dates";
import type { TableRow } from "./reportDocument";
import { bandTable, type ColumnSpec } from "./reportTables";
import { muted } from "./richText";
import type { BuildInput, BuiltContent } from "./reportBuilder";

interface SurnameCount {
  surname: string;
  all: number;
  male: number;
  female: number;
  earliest: number | null;
  latest: number | null;
}

const NO_SURNAME = "[no surname]";

function countSurnames(input: BuildInput): SurnameCount[] {
  const counts = new Map<string, SurnameCount>();
  for (const person of input.dataset.ordered.filter((candidate) => !candidate.masked)) {
    const surname = inCapitals(person.surname);
    const count = counts.get(surname) ?? { surname, all: 0, male: 0, female: 0, earliest: null, latest: null };
    count.all += 1;
    if (person.sex === "Male") count.male += 1;
    if (person.sex === "Female") count.female += 1;
    for (const fact of person.facts) {
      const year = yearOf(fact.date_raw);
      if (year === undefined) continue;
      count.earliest = count.earliest === null ? year : Math.min(count.earliest, year);
      count.latest = count.latest === null ? year : Math.max(count.latest, year);
    }
    counts.set(surname, count);
  }
  return [...counts.values()];
}

const yearText = (year: number | null) => (year === null ? "" : year < 0 ? `${-year} B.C.` : String(year));

function countCells(count: SurnameCount): string[] {
  return [count.all, count.male, count.female, count.all - count.male - count.female].map(String).concat(yearText(count.earliest), yearText(count.latest));
}

export function buildSurnameReport(input: BuildInput): BuiltContent {
  const { kindId, options } = input;
  const counts = countSurnames(input).sort(
    (a, b) =>
      (options.sortByCount ? b.all - a.all : 0) ||
      Number(a.surname === "") - Number(b.surname === "") ||
      compareText(a.surname, b.surname),
  );
  const rows: TableRow[] = counts.map((count) => ({ cells: [count.surname === "" ? { text: [muted(NO_SURNAME)] } : count.surname, ...countCells(count)] }));
  const years = counts.flatMap((count) => [count.earliest, count.latest]).filter((year): year is number => year !== null);
  const total: SurnameCount = {
    surname: "Total",
    all: counts.reduce((sum, count) => sum + count.all, 0),
    male: counts.reduce((sum, count) => sum + count.male, 0),
    female: counts.reduce((sum, count) => sum + count.female, 0),
    earliest: years.length > 0 ? Math.min(...years) : null,
    latest: years.length > 0 ? Math.max(...years) : null,
  };
  rows.push({ cells: ["Total", ...countCells(total)], totals: true });
  const specs: ColumnSpec[] = [
    ["Surname", "31%"],
    ["All", "10%", true],
    ["Male", "10%", true],
    ["Female", "11%", true],
    ["Unknown", "12%", true],
    ["Earliest", "12%", true],
    ["Most recent", "14%", true],
  ];
  return { blocks: [bandTable(kindId, options, specs, rows, "solid")] };
}
