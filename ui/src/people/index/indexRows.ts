// The rows of the People index. A person has one row, and with AKA entries
// on one more for each further name; with married names or AKA entries on,
// the rows of the whole list are put in the order of their labels. From
// then on a position in the list is a row, not a person: the window, the
// highlighted row and find next/previous all count rows.
import type { PersonSummary } from "../../persons/personTypes";
import { akaLabels, partsLabel, plainLabel, type NameIndexParts, type NameOptions } from "../../persons/indexLabels";

export interface IndexRow {
  person: PersonSummary;
  label: string;
  /** An entry for another name of the person; it selects the person all the same. */
  aka: boolean;
}

/** The row a find step or a click last chose, by position and person. */
export interface ChosenRow {
  index: number;
  id: number;
}

/** Whether the rows follow their labels rather than the back end's order of the persons. */
export function sortsByLabel(options: NameOptions, akaEntries: boolean): boolean {
  return options.marriedNames || akaEntries;
}

/** The label of a person's own row: from its name parts when they are at hand, else its display name. */
export function ownLabel(person: PersonSummary, parts: NameIndexParts | undefined, options: NameOptions): string {
  return parts ? partsLabel(parts, options) : plainLabel(person.display_name);
}

/** A person's rows: its own first, then one per AKA entry when those are on. */
export function rowsOfPerson(person: PersonSummary, parts: NameIndexParts | undefined, options: NameOptions, akaEntries: boolean): IndexRow[] {
  const label = ownLabel(person, parts, options);
  const rows: IndexRow[] = [{ person, label, aka: false }];
  if (akaEntries && parts) for (const aka of akaLabels(parts, options, label)) rows.push({ person, label: aka, aka: true });
  return rows;
}

// Case and accents aside: "de Ávila" sorts with "de avila".
const LABEL_ORDER = new Intl.Collator(undefined, { sensitivity: "base" });

/** The rows of a whole list of persons, in label order and then by person id. */
export function labelSortedRows(
  persons: readonly PersonSummary[],
  partsOf: (id: number) => NameIndexParts | undefined,
  options: NameOptions,
  akaEntries: boolean,
): IndexRow[] {
  const rows = persons.flatMap((person) => rowsOfPerson(person, partsOf(person.id), options, akaEntries));
  return rows.sort((a, b) => LABEL_ORDER.compare(a.label, b.label) || a.person.id - b.person.id);
}

/**
 * The position of the selected person's highlighted row: the row last
 * chosen while it is still that person's, else the person's own row; -1
 * when the person has no row.
 */
export function selectedRow(rows: readonly IndexRow[], chosen: ChosenRow | null, selectedId: number | null): number {
  if (selectedId === null) return -1;
  if (chosen && chosen.id === selectedId && rows[chosen.index]?.person.id === selectedId) return chosen.index;
  return rows.findIndex((row) => row.person.id === selectedId && !row.aka);
}

/** The row a find step lands on among `count` rows: 0 the first, 1 the next, -1 the previous, wrapping around. */
export function steppedRow(count: number, from: number, by: -1 | 0 | 1): number {
  if (count === 0) return -1;
  return by === 0 || from < 0 ? 0 : (from + by + count) % count;
}

/**
 * The row a list key moves to among `count` rows from the row `from` (-1
 * when none is active), `pageRows` rows to a page; null for a key the list
 * leaves alone. The arrows stop at the ends, as in any list box.
 */
export function keyedRow(key: string, from: number, count: number, pageRows: number): number | null {
  if (count === 0) return null;
  const last = count - 1;
  const at = Math.min(from, last);
  switch (key) {
    case "ArrowDown":
      return at < 0 ? 0 : Math.min(at + 1, last);
    case "ArrowUp":
      return at < 0 ? 0 : Math.max(at - 1, 0);
    case "Home":
      return 0;
    case "End":
      return last;
    case "PageDown":
      return Math.min(Math.max(at, 0) + pageRows, last);
    case "PageUp":
      return Math.max(at - pageRows, 0);
    default:
      return null;
  }
}
