// The Kinship Report: how each included person is related to the primary
// person — by blood through the nearest common ancestors, as a spouse, or
// by marriage — with the civil and canon degrees of the closest path.
import { addToGroup } from "./groups";
import { romanNumeral } from "../records/recordWords";
import { compareText, factDateDisplay, preferredFact, standardOrder, type ReportDataset, type ReportPerson } from "./reportDataset";
import { kinshipLabel } from "./kinshipLabel";
import { kinshipWalks, type KinshipWalks, type SharedAncestor } from "./kinshipWalks";
import { ordinal } from "./reportOrdinals";
import type { TableRow } from "./reportDocument";
import { bandTable, dateCell, type ColumnSpec } from "./reportTables";
import { muted } from "./richText";
import type { BuildInput, BuiltContent } from "./reportBuilder";

interface BloodPath {
  up: number;
  down: number;
}

interface Kinship {
  person: ReportPerson;
  terms: string[];
  distance: number;
  blood: BloodPath | null;
  group: string;
  rank: number;
}

const bySex = (person: ReportPerson, male: string, female: string, other: string) =>
  person.sex === "Male" ? male : person.sex === "Female" ? female : other;

const parentIds = (person: ReportPerson) => person.parents.map((parent) => parent.id);

const capitalise = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);
const REMOVED = ["", "once", "twice", "three times", "four times", "five times"];

/** The heading of a blood group: "Grandchildren", "Aunts and uncles", "Second cousins once removed", … */
function bloodGroupLabel({ up, down }: BloodPath): string {
  const line = (steps: number, plural: string) => {
    if (steps === 1) return capitalise(plural);
    if (steps === 2) return `Grand${plural}`;
    if (steps === 3) return `Great-grand${plural}`;
    return `${capitalise(ordinal(steps - 2))} great-grand${plural}`;
  };
  if (up === 0) return line(down, "children");
  if (down === 0) return line(up, "parents");
  if (up === 1 && down === 1) return "Siblings";
  if (up === 1) return down === 2 ? "Nephews and nieces" : "Grandnephews and grandnieces";
  if (down === 1) return up === 2 ? "Aunts and uncles" : "Great-aunts and great-uncles";
  const difference = Math.abs(up - down);
  const generation = capitalise(ordinal(Math.min(up, down) - 1));
  if (difference === 0) return `${generation} cousins`;
  return `${generation} cousins ${REMOVED[difference] ?? `${difference} times`} removed`;
}

type BloodTerms = { path: BloodPath; terms: string[] } | null;

function bloodTerms(dataset: ReportDataset, root: ReportPerson, person: ReportPerson, lowest: SharedAncestor[], walks: KinshipWalks, all: boolean): BloodTerms {
  const rootAncestors = walks.ancestorsOf(root.id);
  if (lowest.length === 0) return null;
  const paths = lowest.map(({ id, down }) => ({ id, up: rootAncestors.get(id)!, down }));
  const closer = (a: BloodPath, b: BloodPath) => a.up + a.down - (b.up + b.down) || a.up - b.up;
  // One path per distinct pair of distances, the first met of each; only the closest unless every relationship is asked for.
  const key = (path: BloodPath) => path.up * 65536 + path.down;
  const atDistances = new Map<number, typeof paths>();
  for (const path of paths) addToGroup(atDistances, key(path), path);
  const distinct = all
    ? [...atDistances.values()].map((group) => group[0]!).sort(closer)
    : [paths.reduce((closest, path) => (closer(path, closest) < 0 ? path : closest))];
  const terms = distinct.map((path) => {
    const spouses = dataset.people.get(path.id)?.spouses ?? [];
    const half = path.up > 0 && path.down > 0 && !atDistances.get(key(path))!.some((other) => other.id !== path.id && spouses.includes(other.id));
    const leading = root.parents.map((parent) => dataset.people.get(parent.id)!).filter((parent) => walks.ancestorsOf(parent.id).has(path.id));
    const side = leading.length > 0 && leading.every((parent) => parent.sex === "Male") ? "paternal" : leading.length > 0 && leading.every((parent) => parent.sex === "Female") ? "maternal" : null;
    return kinshipLabel({ up: path.up, down: path.down, sex: person.sex, half, side });
  });
  return { path: { up: distinct[0]!.up, down: distinct[0]!.down }, terms };
}

// Every person's blood terms towards a root, made in one pass over the family.
function bloodTermsOfAll(dataset: ReportDataset, root: ReportPerson, walks: KinshipWalks, all: boolean): Map<number, BloodTerms> {
  const terms = new Map<number, BloodTerms>();
  walks.eachLowestShared(root.id, (id, lowest) => terms.set(id, bloodTerms(dataset, root, dataset.people.get(id)!, lowest, walks, all)));
  return terms;
}

const siblingIds = (dataset: ReportDataset, person: ReportPerson) =>
  new Set(parentIds(person).flatMap((id) => dataset.people.get(id)?.children ?? []).filter((id) => id !== person.id));

// Terms by marriage, each with its distance.
function marriageTerms(
  dataset: ReportDataset,
  root: ReportPerson,
  person: ReportPerson,
  bloodOf: (id: number) => BloodPath | null,
  spouseBloodOf: (spouse: ReportPerson, id: number) => BloodTerms,
  walks: KinshipWalks,
  all: boolean,
): { term: string; distance: number }[] {
  const terms: { term: string; distance: number }[] = [];
  const add = (term: string, distance: number) => terms.push({ term, distance });
  if (root.spouses.includes(person.id)) add(bySex(person, "husband", "wife", "spouse"), 0.5);
  for (const spouseId of root.spouses) {
    const spouse = dataset.people.get(spouseId)!;
    if (parentIds(spouse).includes(person.id)) add(bySex(person, "father-in-law", "mother-in-law", "parent-in-law"), 1.5);
    if (siblingIds(dataset, spouse).has(person.id)) add(bySex(person, "brother-in-law", "sister-in-law", "sibling-in-law"), 2.5);
    if (spouse.children.includes(person.id) && !root.children.includes(person.id)) add(bySex(person, "stepson", "stepdaughter", "stepchild"), 1.5);
  }
  if ([...siblingIds(dataset, root)].some((id) => dataset.people.get(id)!.spouses.includes(person.id))) add(bySex(person, "brother-in-law", "sister-in-law", "sibling-in-law"), 2.5);
  if (root.children.some((id) => dataset.people.get(id)!.spouses.includes(person.id))) add(bySex(person, "son-in-law", "daughter-in-law", "child-in-law"), 1.5);
  if (parentIds(root).some((id) => dataset.people.get(id)!.spouses.includes(person.id)) && !parentIds(root).includes(person.id))
    add(bySex(person, "stepfather", "stepmother", "stepparent"), 1.5);
  const parents = parentIds(root);
  const grandparents = parents.flatMap((id) => parentIds(dataset.people.get(id)!));
  const stepParents = parents
    .flatMap((id) => dataset.people.get(id)!.spouses)
    .filter((id) => !parents.includes(id))
    .map((id) => dataset.people.get(id)!);
  const unrelated = bloodOf(person.id) === null;
  if (unrelated && stepParents.some((stepParent) => stepParent.children.includes(person.id))) add(bySex(person, "stepbrother", "stepsister", "step sibling"), 2.5);
  const stepGrandparent =
    grandparents.some((id) => dataset.people.get(id)!.spouses.includes(person.id) && !grandparents.includes(person.id)) ||
    stepParents.some((stepParent) => parentIds(stepParent).includes(person.id));
  if (stepGrandparent) add(bySex(person, "step grandfather", "step grandmother", "step grandparent"), 2.5);
  if (unrelated && stepParents.some((stepParent) => siblingIds(dataset, stepParent).has(person.id)))
    add(bySex(person, "step uncle", "step aunt", "step sibling of parent"), 3.5);
  for (const spouseId of root.spouses) {
    const spouse = dataset.people.get(spouseId)!;
    for (const stepChild of spouse.children.filter((id) => !root.children.includes(id))) {
      const below = walks.descendantsOf(stepChild).get(person.id);
      if (below !== undefined && below > 0) add(`step ${kinshipLabel({ up: 0, down: below + 1, sex: person.sex })}`, below + 1.5);
    }
    const kin = person.id === spouse.id ? null : spouseBloodOf(spouse, person.id);
    const close = kin && kin.path.up + kin.path.down <= 1 + Number(kin.path.up === 1 && kin.path.down === 1);
    if (kin && !close && (all || terms.length === 0)) add(`${kin.terms[0]} of ${bySex(spouse, "husband", "wife", "spouse")}`, kin.path.up + kin.path.down + 1);
  }
  const relatives = person.spouses
    .map((id) => ({ id, path: id === root.id ? null : bloodOf(id) }))
    .filter((entry): entry is { id: number; path: BloodPath } => entry.path !== null)
    .sort((a, b) => a.path.up + a.path.down - (b.path.up + b.path.down));
  // A relative's spouse reads so only when no nearer term names them, unless every relationship is asked for;
  // the same holds for the spouse's further blood relatives above.
  const told = all ? relatives : terms.length === 0 ? relatives.slice(0, 1) : [];
  for (const { id, path } of told) {
    const relative = dataset.people.get(id)!;
    add(`${bySex(person, "husband", "wife", "spouse")} of ${kinshipLabel({ up: path.up, down: path.down, sex: relative.sex })}`, path.up + path.down + 0.5);
  }
  return terms;
}

function marriageGroup(term: string): { group: string; rank: number } {
  if (/^(husband|wife|spouse)$/.test(term)) return { group: "Spouses", rank: 75 };
  if (term.endsWith("-in-law")) return { group: "In-laws", rank: 0 };
  if (term.startsWith("step")) return { group: "Step relatives", rank: 0 };
  return { group: "Relatives by marriage", rank: 0 };
}

export function buildKinshipReport(input: BuildInput): BuiltContent {
  const { dataset, options, rootId, kindId } = input;
  const root = dataset.people.get(rootId!)!;
  const walks = kinshipWalks(dataset);
  const rootBlood = bloodTermsOfAll(dataset, root, walks, options.allRelationships);
  const blood = (person: ReportPerson) => rootBlood.get(person.id)!;
  const spousesBlood = new Map<number, Map<number, BloodTerms>>();
  const spouseBloodOf = (spouse: ReportPerson, id: number) => {
    if (!spousesBlood.has(spouse.id)) spousesBlood.set(spouse.id, bloodTermsOfAll(dataset, spouse, walks, false));
    return spousesBlood.get(spouse.id)!.get(id)!;
  };
  const kinships: Kinship[] = [];
  for (const person of dataset.ordered) {
    const byBlood = person.id === root.id ? { path: { up: 0, down: 0 }, terms: ["self"] } : blood(person);
    const terms = [...(byBlood?.terms ?? [])];
    let distance = byBlood ? byBlood.path.up + byBlood.path.down : Number.MAX_SAFE_INTEGER;
    let group = byBlood ? bloodGroupLabel(byBlood.path) : "Unrelated";
    let rank = byBlood ? (byBlood.path.up + byBlood.path.down) * 100 + 50 + byBlood.path.down - byBlood.path.up : 0;
    if (!byBlood || options.allRelationships) {
      const married = person.id === root.id ? [] : marriageTerms(dataset, root, person, (id) => blood(dataset.people.get(id)!)?.path ?? null, spouseBloodOf, walks, options.allRelationships);
      terms.push(...married.map((entry) => entry.term));
      if (!byBlood && married.length > 0) {
        distance = Math.min(...married.map((entry) => entry.distance));
        ({ group, rank } = marriageGroup(married[0]!.term));
      }
    }
    if (terms.length === 0 && !options.showUnrelated) continue;
    kinships.push({ person, terms: terms.length > 0 ? terms : ["unrelated"], distance, blood: byBlood?.path ?? null, group, rank });
  }

  const specs: ColumnSpec[] = [["Name", options.showDeath ? "30%" : "36%"], ["Born", "16%"]];
  if (options.showDeath) specs.push(["Died", "16%"]);
  specs.push(["Relationship", "1fr"]);
  const table = bandTable(kindId, options, specs, []);
  if (options.civilCanon) table.columns.push({ label: "Civil", width: "7%", align: "center" }, { label: "Canon", width: "7%", align: "center" });
  const row = (entry: Kinship): TableRow => {
    const { person } = entry;
    const birth = person.masked ? undefined : preferredFact(person.facts, "BIRT");
    const death = person.masked ? undefined : preferredFact(person.facts, "DEAT");
    const cells: TableRow["cells"] = [person.listName, dateCell(factDateDisplay(birth), birth?.place)];
    if (options.showDeath) cells.push(dateCell(factDateDisplay(death), death?.place));
    cells.push(entry.terms.map(capitalise).join("\n"));
    if (options.civilCanon) {
      const degree = (value: number) => (entry.blood && value > 0 ? romanNumeral(value).toUpperCase() : "");
      cells.push(degree((entry.blood?.up ?? 0) + (entry.blood?.down ?? 0)), degree(Math.max(entry.blood?.up ?? 0, entry.blood?.down ?? 0)));
    }
    return { cells, personId: person.id };
  };

  if (!options.sortByKinship) table.rows = kinships.map(row);
  else {
    const self = kinships.find((entry) => entry.person.id === root.id);
    const groups = new Map<string, Kinship[]>();
    for (const entry of kinships) if (entry !== self) addToGroup(groups, entry.group, entry);
    const first = (members: Kinship[]) => members[0]!;
    const primary = (members: Kinship[]) => Number(!(first(members).blood || first(members).group === "Spouses"));
    const ordered = [...groups.entries()]
      .map(([label, members]) => [label, members.sort((a, b) => a.distance - b.distance || standardOrder(a.person, b.person))] as const)
      .sort(
        ([labelA, a], [labelB, b]) =>
          primary(a) - primary(b) || first(a).distance - first(b).distance || first(a).rank - first(b).rank || compareText(labelA, labelB),
      );
    if (self) table.rows.push(row(self));
    for (const [label, members] of ordered) {
      table.rows.push({ cells: [{ text: [label, " ", muted(`(${members.length})`)] }], group: true });
      table.rows.push(...members.map(row));
    }
  }
  return { blocks: [table], subtitle: `Relatives of ${root.name}` };
}
