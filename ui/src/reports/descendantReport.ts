// The Descendant Report: the primary person's descendants numbered by the
// chosen system. The facts list walks breadth first into one table; the
// narrative writes Register and NGS sketches a generation at a time, and
// Henry and d'Aboville entries depth first under each parent.
import { romanNumeral } from "../records/recordWords";
import { reportLifeSpan } from "./reportDates";
import { factDateDisplay, preferredFact, type ReportDataset, type ReportPerson } from "./reportDataset";
import type { ChildListChild, NarrativeItem, ReportBlock, TableRow } from "./reportDocument";
import { familiesOf, type ReportFamily } from "./reportFamilies";
import { NameIndex } from "./reportNameIndex";
import { personNotes } from "./reportNotes";
import { generationWords } from "./reportOrdinals";
import { journalChildIntro, journalFactList, journalName, lineage } from "./journalStyle";
import { factSentences, narrativeEntry } from "./reportSentences";
import { SourceEndnotes } from "./sourceEndnotes";
import { bandTable, dateCell, type ColumnSpec } from "./reportTables";
import { bold, muted, smallCaps, type ReportCell, type Run } from "./richText";
import type { BuildInput, BuiltContent } from "./reportBuilder";

const COLUMNS: ColumnSpec[] = [
  ["No.", "8%"],
  ["Name", "26%"],
  ["Born", "17%"],
  ["Died", "17%"],
  ["Spouses", "1fr"],
  ["Parent", "9%"],
];

/** A child's number under its parent: Henry appends the index (10 and above in parentheses), d'Aboville joins it with ".". */
function childNumber(system: "henry" | "daboville", parentNumber: string, index: number): string {
  if (system === "daboville") return `${parentNumber}.${index}`;
  return index <= 9 ? `${parentNumber}${index}` : `${parentNumber}(${index})`;
}

// The first fact of the tags that is there, with its word before the date.
function eventCell(person: ReportPerson, choices: readonly [string, string][]): ReportCell {
  if (person.masked) return "";
  for (const [tag, word] of choices) {
    const fact = preferredFact(person.facts, tag);
    if (!fact) continue;
    const date = factDateDisplay(fact);
    return dateCell(word && date ? `${word} ${date}` : date, fact.place);
  }
  return "";
}

const BORN: [string, string][] = [
  ["BIRT", ""],
  ["CHR", "chr."],
  ["BAPM", "bp."],
];
const DIED: [string, string][] = [
  ["DEAT", ""],
  ["BURI", "bur."],
  ["CREM", "crem."],
];

const allChildren = (families: readonly ReportFamily[]) => [...new Set(families.flatMap((family) => family.children))];

function spousesCell(families: readonly ReportFamily[]): ReportCell {
  const runs: Run[] = [];
  for (const partner of families.map((family) => family.partner)) {
    if (!partner || partner.hidden) continue;
    if (runs.length > 0) runs.push("\n");
    runs.push(partner.listName);
    const span = reportLifeSpan(partner);
    if (span) runs.push(" ", muted(span));
  }
  return { text: runs };
}

function buildFactsList(input: BuildInput, root: ReportPerson): ReportBlock[] {
  const { dataset, options, kindId } = input;
  const numbers = new Map<number, string>([[root.id, "1"]]);
  const queue: { person: ReportPerson; generation: number; parent: string }[] = [{ person: root, generation: 1, parent: "" }];
  const rows: TableRow[] = [];
  let counter = 1;
  let generation = 0;
  while (queue.length > 0) {
    const { person, generation: personGeneration, parent } = queue.shift()!;
    if (personGeneration !== generation) {
      generation = personGeneration;
      rows.push({ cells: [`Generation ${generation}`], group: true });
    }
    const number = numbers.get(person.id)!;
    const families = person.hidden ? [] : familiesOf(dataset, person);
    rows.push({
      cells: [number, { text: [bold(person.listName, person.id)] }, eventCell(person, BORN), eventCell(person, DIED), spousesCell(families), parent],
      personId: person.id,
    });
    if (generation >= options.generations) continue;
    allChildren(families).forEach((child, index) => {
      if (numbers.has(child.id) || child.hidden) return;
      const childNo =
        options.numbering === "henry" || options.numbering === "daboville" ? childNumber(options.numbering, number, index + 1) : String(++counter);
      numbers.set(child.id, childNo);
      queue.push({ person: child, generation: generation + 1, parent: number });
    });
  }
  return [bandTable(kindId, options, COLUMNS, rows)];
}

interface NarrativeContext {
  input: BuildInput;
  endnotes: SourceEndnotes | null;
  index: NameIndex;
  items: NarrativeItem[];
}

const anchorOf = (context: NarrativeContext, person: ReportPerson) => {
  const anchor = context.index.anchor(person);
  return anchor ? { id: anchor } : {};
};

function personNotesItems(context: NarrativeContext, person: ReportPerson, indent = 0): NarrativeItem[] {
  return context.input.options.includeNotes ? personNotes(person, context.input.dataset.includePrivate, indent) : [];
}

function spouseParagraph(context: NarrativeContext, spouse: ReportPerson, numbers: ReadonlyMap<number, string>, indent = 0): NarrativeItem {
  const { dataset, options } = context.input;
  context.index.anchor(spouse);
  const known = numbers.get(spouse.id);
  const text: Run[] = known !== undefined ? [bold(spouse.name, spouse.id), ` (see ${known}).`] : narrativeEntry(dataset, spouse, context.endnotes);
  // The entry text leads with the bold name; the journal sets it in small capitals too.
  if (options.journalStyle && options.numbering !== "henry" && options.numbering !== "daboville") text[0] = smallCaps(spouse.name, { bold: true, personId: spouse.id });
  return { kind: "paragraph", text, indent };
}

const childIntro = (person: ReportPerson, partner: ReportPerson | null, count: number) =>
  `${count === 1 ? "Child" : "Children"} of ${person.name}${partner ? ` and ${partner.name}` : ""}:`;

const shortSentences = (dataset: ReportDataset, person: ReportPerson) =>
  factSentences(dataset, person)
    .map((told) => told.text)
    .join(" ");

interface Sketch {
  person: ReportPerson;
  /** The ancestors back to the first person, nearest first. */
  ancestors: ReportPerson[];
}

// The sketch's opening: the name (in journal style with its generation and
// lineage) in place of the bold name that leads the entry text.
function sketchText(context: NarrativeContext, sketch: Sketch, generation: number): Run[] {
  const { dataset, options } = context.input;
  const [, ...rest] = narrativeEntry(dataset, sketch.person, context.endnotes);
  if (!options.journalStyle) return [bold(sketch.person.name, sketch.person.id), ...rest];
  return [...journalName(sketch.person, generation, true), ...lineage(sketch.ancestors, generation), ...rest];
}

// Register and NGS Quarterly: sketches a generation at a time.
function registerNarrative(context: NarrativeContext, root: ReportPerson): void {
  const { dataset, options } = context.input;
  const ngs = options.numbering === "ngs";
  const journal = options.journalStyle;
  const numbers = new Map<number, string>([[root.id, "1"]]);
  const seen = new Set<number>([root.id]);
  let counter = 1;
  let generation: Sketch[] = [{ person: root, ancestors: [] }];
  for (let depth = 1; generation.length > 0; depth++) {
    context.items.push({ kind: "generation", text: generationWords(depth) });
    const next: Sketch[] = [];
    for (const sketch of generation) {
      const { person } = sketch;
      context.items.push({ kind: "entry", number: `${numbers.get(person.id)}.`, text: sketchText(context, sketch, depth), personId: person.id, ...anchorOf(context, person) });
      context.items.push(...personNotesItems(context, person));
      if (person.hidden) continue;
      for (const family of familiesOf(dataset, person)) {
        if (family.partner && !family.partner.hidden) context.items.push(spouseParagraph(context, family.partner, numbers));
        if (family.children.length === 0) continue;
        const children: ChildListChild[] = family.children.map((child, index) => {
          const repeat = seen.has(child.id);
          seen.add(child.id);
          const carried = !repeat && !child.hidden && depth < options.generations && familiesOf(dataset, child).some((own) => own.children.length > 0);
          if (!repeat && (carried || ngs)) numbers.set(child.id, String(++counter));
          if (carried) next.push({ person: child, ancestors: [person, ...sketch.ancestors] });
          const entry: ChildListChild = { roman: romanNumeral(index + 1), name: journal ? journalName(child, depth + 1, false) : child.name, personId: child.id };
          if (ngs && carried) entry.marker = "+";
          if (!repeat && (carried || ngs)) entry.number = numbers.get(child.id)!;
          const number = numbers.get(child.id);
          if (repeat && number !== undefined) entry.text = `See ${number}.`;
          else if (child.masked) entry.text = "";
          else if (journal) entry.text = journalFactList(dataset, child, !carried);
          else entry.text = carried ? [muted(reportLifeSpan(child))] : shortSentences(dataset, child);
          context.index.anchor(child);
          return entry;
        });
        const intro = journal ? journalChildIntro(person, family.partner, depth, children.length) : childIntro(person, family.partner, children.length);
        context.items.push({ kind: "childList", intro, children });
      }
    }
    generation = next;
  }
}

// Henry and d'Aboville: each person's entry followed by the children's, depth first.
function henryNarrative(context: NarrativeContext, root: ReportPerson): void {
  const { dataset, options } = context.input;
  const system = options.numbering === "daboville" ? "daboville" : "henry";
  const numbers = new Map<number, string>();
  const visit = (person: ReportPerson, number: string, depth: number) => {
    const first = numbers.get(person.id);
    if (first !== undefined) {
      context.items.push({ kind: "entry", number: `${number}.`, text: [bold(person.name, person.id), ` See ${first}.`], personId: person.id, indent: depth });
      return;
    }
    numbers.set(person.id, number);
    context.items.push({ kind: "entry", number: `${number}.`, text: narrativeEntry(dataset, person, context.endnotes), personId: person.id, indent: depth, ...anchorOf(context, person) });
    context.items.push(...personNotesItems(context, person, depth));
    if (person.hidden) return;
    const families = familiesOf(dataset, person);
    const order = allChildren(families);
    for (const family of families) {
      if (family.partner && !family.partner.hidden) context.items.push(spouseParagraph(context, family.partner, numbers, depth));
      if (depth + 1 >= options.generations || family.children.length === 0) continue;
      context.items.push({ kind: "paragraph", text: childIntro(person, family.partner, family.children.length), indent: depth });
      for (const child of family.children) visit(child, childNumber(system, number, order.indexOf(child) + 1), depth + 1);
    }
  };
  visit(root, "1", 0);
}

export function buildDescendantReport(input: BuildInput): BuiltContent {
  const { dataset, options, rootId } = input;
  const root = dataset.people.get(rootId!)!;
  if (options.genealogyFormat !== "narrative") return { blocks: buildFactsList(input, root) };
  const endnotes = new SourceEndnotes();
  const context: NarrativeContext = { input, endnotes: options.includeSources ? endnotes : null, index: new NameIndex(), items: [] };
  if (options.numbering === "henry" || options.numbering === "daboville") henryNarrative(context, root);
  else registerNarrative(context, root);
  const blocks: ReportBlock[] = [{ type: "narrative", items: context.items }];
  const nameIndex = options.nameIndex ? context.index.block() : null;
  if (nameIndex) blocks.push(nameIndex);
  const notes = options.includeSources ? endnotes.block() : null;
  if (notes) blocks.push(notes);
  return { blocks };
}
