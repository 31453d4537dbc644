// The lists of individuals: the index grouped by surname, the index by
// reference, the birthday and anniversary lists by month and the contact
// list. Masked persons stay in the lists under their label ("Living") so
// counts add up, but show none of their details.
import { addToGroup } from "./groups";
import { inCapitals } from "./capitals";
import { MONTH_NAMES } from "../kit/dates";
import { parseReportDate } from "./reportDates";
import { factDateDisplay, preferredFact, type ReportDataset, type ReportPerson, compareText, UNNAMED } from "./reportDataset";
import type { TableBlock, TableRow } from "./reportDocument";
import type { ListType, ReportOptions } from "./reportOptions";
import type { ReportData, SnapshotCouple, SnapshotFactView } from "./reportSnapshot";
import { bandTable, dateCell, groupRow, type ColumnSpec } from "./reportTables";
import { italic, muted, type ReportCell, type TextValue } from "./richText";
import type { BuildInput, BuiltContent } from "./reportBuilder";

const NO_SURNAME = "[no surname]";
const LIVING = "Living";
const MONTH_NOT_RECORDED = "Month not recorded";

interface Group<T> {
  heading: TextValue;
  items: T[];
}

/** Upper-case surnames alphabetically, then "[no surname]", then the masked persons under "Living". */
function surnameGroups(persons: readonly ReportPerson[]): Group<ReportPerson>[] {
  const named = new Map<string, ReportPerson[]>();
  const unnamed: ReportPerson[] = [];
  const masked: ReportPerson[] = [];
  for (const person of persons) {
    if (person.masked) masked.push(person);
    else if (person.surname === "") unnamed.push(person);
    else {
      const key = inCapitals(person.surname);
      addToGroup(named, key, person);
    }
  }
  const groups: Group<ReportPerson>[] = [...named.keys()].sort((a, b) => compareText(a, b)).map((key) => ({ heading: key, items: named.get(key)! }));
  if (unnamed.length > 0) groups.push({ heading: [italic(NO_SURNAME)], items: unnamed });
  if (masked.length > 0) groups.push({ heading: [muted(LIVING)], items: masked });
  return groups;
}

/** The name beside the surname group: the given names, the label of a masked person, or a muted placeholder. */
function givenNamesCell(person: ReportPerson): TextValue {
  if (person.masked) return person.name;
  if (person.surname !== "") {
    const lead = `${person.surname}, `;
    const rest = person.listName.startsWith(lead) ? person.listName.slice(lead.length) : "";
    return rest || [muted("[no given name]")];
  }
  return person.listName === UNNAMED ? [muted("[no name]")] : person.listName;
}

function groupedRows<T>(groups: readonly Group<T>[], row: (item: T) => TableRow): TableRow[] {
  return groups.flatMap((group) => [groupRow(group.heading, group.items.length), ...group.items.map(row)]);
}

const personDate = (person: ReportPerson, tag: string): ReportCell => {
  const fact = preferredFact(person.facts, tag);
  return dateCell(factDateDisplay(fact), fact?.place);
};

const fullPlaceDate = (fact: SnapshotFactView | undefined): ReportCell => {
  const place = (fact?.place ?? "").trim();
  const date = factDateDisplay(fact);
  return place ? { text: date, sub: place } : date;
};

// Each child's preferred parent set (the first one stored), looked up per
// listed person: a search of the list for each would take the square of a
// large tree's size.
const preferredSets = new WeakMap<NonNullable<ReportData["preferred_parents"]>, Map<number, number>>();

function preferredSetOf(data: ReportData, childId: number): number | undefined {
  const links = data.preferred_parents;
  if (!links) return undefined;
  let byChild = preferredSets.get(links);
  if (!byChild) {
    byChild = new Map();
    for (const link of links) if (!byChild.has(link.child_id)) byChild.set(link.child_id, link.relationship_id);
    preferredSets.set(links, byChild);
  }
  return byChild.get(childId);
}

// The parents of the preferred parent set, else of the first one linked.
function preferredParents(data: ReportData, dataset: ReportDataset, person: ReportPerson): ReportPerson[] {
  const chosen = preferredSetOf(data, person.id) ?? person.parents[0]?.rel;
  return person.parents.filter((parent) => parent.rel === chosen).map((parent) => dataset.people.get(parent.id)!);
}

function indexTable(input: BuildInput): TableBlock {
  const { data, dataset, kindId, options } = input;
  const withIds = dataset.ordered.some((person) => person.ref !== "");
  const rows = groupedRows(surnameGroups(dataset.ordered), (person) => ({
    personId: person.id,
    cells: [
      { text: givenNamesCell(person) },
      personDate(person, "BIRT"),
      personDate(person, "DEAT"),
      preferredParents(data, dataset, person)
        .map((parent) => parent.listName)
        .join("\n"),
      ...(withIds ? [person.ref] : []),
    ],
  }));
  // A tree without reference numbers (as an imported one often is) gets no
  // ID column empty on every page; the parents take its room.
  const specs: ColumnSpec[] = [
    ["Given names", "30%"],
    ["Born", "17%"],
    ["Died", "17%"],
    ...(withIds ? ([["Parents", "28%"], ["ID", "8%"]] as ColumnSpec[]) : ([["Parents", "36%"]] as ColumnSpec[])),
  ];
  return bandTable(kindId, options, specs, rows);
}

const naturalCollator = new Intl.Collator("en", { numeric: true, sensitivity: "base" });

function coupleReference(couple: SnapshotCouple): string {
  const refn = preferredFact(couple.facts, "REFNU");
  return refn ? (refn.description ?? "").trim() : couple.auto_reference ?? "";
}

function idsTable(input: BuildInput): TableBlock {
  const { dataset, kindId, options } = input;
  const persons = dataset.ordered
    .map((person, index) => ({ person, index }))
    .sort((a, b) => {
      const [left, right] = [a.person.ref, b.person.ref];
      if (left === "" || right === "") return (left === "" ? 1 : 0) - (right === "" ? 1 : 0) || a.index - b.index;
      return naturalCollator.compare(left, right) || a.index - b.index;
    })
    .map(({ person }) => person);
  const entries = persons.map((person) => {
    const lines = dataset.couplesOf(person.id).flatMap((couple) => {
      const spouseId = couple.person1_id === person.id ? couple.person2_id : couple.person1_id;
      const spouse = spouseId === null ? undefined : dataset.people.get(spouseId);
      const relId = spouse?.masked ? "" : coupleReference(couple);
      const name = spouse && dataset.included(spouse.id) ? spouse.listName : "";
      return relId || name ? [{ relId, name }] : [];
    });
    return { person, lines };
  });
  // As in the index, a tree without reference numbers gets no ID column
  // empty on every page: the names and spouses take the room.
  const withIds = persons.some((person) => person.ref !== "");
  const withRelIds = entries.some(({ lines }) => lines.some((line) => line.relId !== ""));
  const rows = entries.map(({ person, lines }): TableRow => ({
    personId: person.id,
    cells: [
      ...(withIds ? [person.ref] : []),
      person.listName,
      personDate(person, "BIRT"),
      personDate(person, "DEAT"),
      ...(withRelIds ? [lines.map((line) => line.relId).join("\n")] : []),
      lines.map((line) => line.name).join("\n"),
    ],
  }));
  const specs: ColumnSpec[] = [
    ...(withIds ? ([["ID", "9%"], ["Name", "25%"]] as ColumnSpec[]) : ([["Name", "34%"]] as ColumnSpec[])),
    ["Born", "17%"],
    ["Died", "17%"],
    ...(withRelIds ? ([["Rel. ID", "9%"], ["Spouse", "23%"]] as ColumnSpec[]) : ([["Spouse", "32%"]] as ColumnSpec[])),
  ];
  return bandTable(kindId, options, specs, rows);
}

interface Dated<T> {
  item: T;
  month: number | null;
  day: number | null;
  year: number | null;
  name: string;
}

// Month groups in calendar order, "Month not recorded" last; by day, then name within a month.
function monthGroups<T>(entries: Dated<T>[]): Group<Dated<T>>[] {
  const groups: Group<Dated<T>>[] = [];
  for (const month of [...MONTH_NAMES.keys(), null]) {
    const items = entries
      .filter((entry) => entry.month === (month === null ? null : month + 1))
      .sort((a, b) => (a.day ?? 0) - (b.day ?? 0) || compareText(a.name, b.name));
    if (items.length > 0) groups.push({ heading: month === null ? MONTH_NOT_RECORDED : MONTH_NAMES[month]!, items });
  }
  return groups;
}

function datedBy<T>(item: T, fact: SnapshotFactView | undefined, name: string): Dated<T> {
  const date = parseReportDate(fact?.date_raw);
  const exact = date !== null && !date.approximate;
  return { item, name, month: exact ? date.month : null, day: exact ? date.day : null, year: date?.year ?? null };
}

const yearsIn = (calendarYear: number, year: number | null) => (year !== null && calendarYear >= year ? String(calendarYear - year) : "");

function birthdaysTable(input: BuildInput): TableBlock {
  const { dataset, kindId, options } = input;
  const entries = dataset.ordered.map((person) => datedBy(person, preferredFact(person.facts, "BIRT"), person.listName));
  const rows = groupedRows(monthGroups(entries), ({ item: person, day, year }) => {
    const living = preferredFact(person.facts, "DEAT") === undefined;
    return {
      personId: person.id,
      cells: [
        day === null ? "" : String(day),
        person.listName,
        fullPlaceDate(preferredFact(person.facts, "BIRT")),
        living ? yearsIn(options.calendarYear, year) : "",
      ],
    };
  });
  const specs: ColumnSpec[] = [
    ["Day", "8%"],
    ["Name", "37%"],
    ["Born", "37%"],
    [`Age in ${options.calendarYear}`, "18%"],
  ];
  return bandTable(kindId, options, specs, rows);
}

function anniversariesTable(input: BuildInput): TableBlock {
  const { dataset, kindId, options } = input;
  const entries = dataset.couples.flatMap((couple) => {
    const partners = [couple.person1_id, couple.person2_id]
      .filter((id): id is number => id !== null && dataset.people.has(id))
      .map((id) => dataset.people.get(id)!);
    if (!partners.some((partner) => dataset.included(partner.id))) return [];
    const marriage = partners.some((partner) => partner.masked) ? undefined : preferredFact(couple.facts, "MARR");
    return [{ ...datedBy(marriage, marriage, partners.map((partner) => partner.listName).join(" & ")), couple }];
  });
  const rows = groupedRows(monthGroups(entries), ({ item: marriage, day, year, name }) => ({
    cells: [day === null ? "" : String(day), name, fullPlaceDate(marriage), marriage ? yearsIn(options.calendarYear, year) : ""],
  }));
  const specs: ColumnSpec[] = [
    ["Day", "8%"],
    ["Partners", "42%"],
    ["Married", "32%"],
    [`Years in ${options.calendarYear}`, "18%"],
  ];
  return bandTable(kindId, options, specs, rows);
}

const CONTACT_TAGS = { address: ["ADDR", "RESI"], email: ["EMAIL", "_EMAIL"], phone: ["PHON", "_PHON"] } as const;

function contactLines(person: ReportPerson, tags: readonly string[]): string[] {
  return person.facts
    .filter((fact) => tags.includes(fact.tag))
    .map((fact) =>
      [fact.description, fact.place]
        .map((part) => (part ?? "").trim())
        .filter((part) => part !== "")
        .join(" — "),
    )
    .filter((line) => line !== "");
}

function contactsTable(input: BuildInput): TableBlock {
  const { dataset, kindId, options } = input;
  const contacts = dataset.ordered
    .map((person) => ({
      person,
      address: contactLines(person, CONTACT_TAGS.address),
      email: contactLines(person, CONTACT_TAGS.email),
      phone: contactLines(person, CONTACT_TAGS.phone),
    }))
    .filter((contact) => contact.address.length + contact.email.length + contact.phone.length > 0);
  const byPerson = new Map(contacts.map((contact) => [contact.person.id, contact]));
  const rows = groupedRows(
    surnameGroups(contacts.map((contact) => contact.person)),
    (person): TableRow => {
      const contact = byPerson.get(person.id)!;
      return { personId: person.id, cells: [{ text: givenNamesCell(person) }, contact.address.join("\n"), contact.email.join("\n"), contact.phone.join("\n")] };
    },
  );
  const specs: ColumnSpec[] = [
    ["Given names", "24%"],
    ["Address", "36%"],
    ["Email", "22%"],
    ["Phone", "18%"],
  ];
  return bandTable(kindId, options, specs, rows);
}

const LIST_TABLES: Record<ListType, (input: BuildInput) => TableBlock> = {
  index: indexTable,
  ids: idsTable,
  birthdays: birthdaysTable,
  anniversaries: anniversariesTable,
  contacts: contactsTable,
};

/** The Index of Individuals and the List of Individuals Report by its list type. */
export function buildIndividualList(input: BuildInput): BuiltContent {
  const listType: ReportOptions["listType"] = input.options.listType;
  return { blocks: [LIST_TABLES[listType](input)] };
}
