// The Detailed Changes Report: the tree's history within the chosen days,
// newest first, grouped by UTC day. What a change did is shown only when
// the report includes private data and shows living persons in full, since
// a change label can name anyone.
import { MONTH_NAMES } from "../kit/dates";
import type { ReportDataset } from "./reportDataset";
import type { TableRow } from "./reportDocument";
import { bandTable, type ColumnSpec } from "./reportTables";
import { italic } from "./richText";
import type { BuildInput, BuiltContent } from "./reportBuilder";
import type { SnapshotChange } from "./reportSnapshot";

const ACTIONS: Record<string, string> = {
  add: "Added",
  edit: "Edited",
  delete: "Deleted",
  undo: "Undone",
  redo: "Redone",
  merge: "Merged",
  import: "Imported",
};

const WEEKDAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];

const DETAILS_WITHHELD = "Details withheld by privacy options";

function changeAction(action: string): string {
  return ACTIONS[action] ?? action.charAt(0).toUpperCase() + action.slice(1);
}

/** "Friday, 18 December 2026" for a YYYY-MM-DD day. */
function changeDayHeading(day: string): string {
  const [year, month, date] = day.split("-").map(Number) as [number, number, number];
  const weekday = WEEKDAYS[new Date(Date.UTC(year, month - 1, date)).getUTCDay()];
  return `${weekday}, ${date} ${MONTH_NAMES[month - 1]} ${year}`;
}

function changeRow(change: SnapshotChange, dataset: ReportDataset, showDetails: boolean): TableRow {
  const withheld = { text: [italic(DETAILS_WITHHELD, { muted: true })] };
  const person = change.person_id === null ? undefined : dataset.people.get(change.person_id);
  const unknownPerson = change.person_id !== null && (!person || person.masked);
  if (unknownPerson && !dataset.includePrivate) return { cells: ["", "", "", withheld] };
  const record = person && !person.masked ? person.name : "";
  return { cells: [change.timestamp.slice(11, 16), record, changeAction(change.action), showDetails ? change.label : withheld] };
}

export function buildChangesReport(input: BuildInput): BuiltContent {
  const { data, kindId, options } = input;
  const { changesFrom: from, changesTo: to } = options;
  const showDetails = options.includePrivate && !options.privatizeLiving;
  const changes = (data.changes ?? [])
    .filter((change) => {
      const day = change.timestamp.slice(0, 10);
      return (from === "" || day >= from) && (to === "" || day <= to);
    })
    .sort((a, b) => b.timestamp.localeCompare(a.timestamp));
  const rows: TableRow[] = [];
  let currentDay = "";
  for (const change of changes) {
    const day = change.timestamp.slice(0, 10);
    if (day !== currentDay) {
      currentDay = day;
      rows.push({ cells: [changeDayHeading(day)], group: true });
    }
    rows.push(changeRow(change, input.dataset, showDetails));
  }
  const specs: ColumnSpec[] = [
    ["Time (UTC)", "11%"],
    ["Record", "25%"],
    ["Action", "12%"],
    ["Details", "52%"],
  ];
  return { blocks: [{ ...bandTable(kindId, options, specs, rows), divider: "solid", zebra: false }] };
}
