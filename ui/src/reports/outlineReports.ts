// The two outline reports: descendants of the primary person, or their
// ancestors by Ahnentafel number, one line per person indented by depth,
// either as a tree with guide lines or as plain text lines whose prefix
// repeats the indentation character.
import { dateAndPlace, parseReportDate, reportLifeSpan } from "./reportDates";
import { factDateDisplay, preferredFact, type ReportPerson } from "./reportDataset";
import type { OutlineBlock, OutlineTreeLine } from "./reportDocument";
import { birthOrderKey, familiesOf } from "./reportFamilies";
import { preferredParents } from "./reportKin";
import type { SnapshotCouple, SnapshotFactView } from "./reportSnapshot";
import type { BuildInput, BuiltContent } from "./reportBuilder";

const factText = (fact: SnapshotFactView | undefined) => dateAndPlace(factDateDisplay(fact), fact?.place);

function yearsText(person: ReportPerson): string {
  const year = (tag: string) => parseReportDate(preferredFact(person.facts, tag)?.date_raw)?.yearText ?? "";
  const [born, died] = [year("BIRT"), year("DEAT")];
  return born || died ? ` (${born}-${died})` : "";
}

// "b. …; d. …" on a tree line, "b: …, d: …" on a plain one.
function lifeFacts(person: ReportPerson, mark: ". " | ": ", separator: string, marriage?: SnapshotFactView): string {
  const parts: [string, SnapshotFactView | undefined][] = [["b", preferredFact(person.facts, "BIRT")]];
  if (marriage !== undefined) parts.push(["m", marriage]);
  parts.push(["d", preferredFact(person.facts, "DEAT")]);
  return parts
    .map(([letter, fact]) => [letter, factText(fact)] as const)
    .filter(([, text]) => text !== "")
    .map(([letter, text]) => `${letter}${mark}${text}`)
    .join(separator);
}

const marriageOf = (couple: SnapshotCouple | null) => (couple ? preferredFact(couple.facts, "MARR") : undefined);

function plainLine(prefix: string, text: string, personId: number): OutlineBlock["lines"][number] {
  return { prefix, text, personId };
}

export function buildOutlineDescendantReport(input: BuildInput): BuiltContent {
  const { dataset, options, rootId } = input;
  const generations = Math.max(1, options.generations);
  const indent = (count: number) => options.indentChar.repeat(count);
  const treeLines: OutlineTreeLine[] = [];
  const plainLines: OutlineBlock["lines"] = [];
  const listed = new Set<number>();

  const visit = (person: ReportPerson, depth: number) => {
    if (person.hidden) return;
    const repeat = listed.has(person.id);
    listed.add(person.id);
    const families = familiesOf(dataset, person);
    const generation = String(options.startGeneration + depth);
    if (options.guideLines) {
      const line: OutlineTreeLine = { depth, name: person.name, personId: person.id };
      if (options.includeYears && reportLifeSpan(person)) line.span = reportLifeSpan(person);
      if (options.generationNumbers) line.number = generation;
      if (options.includeFacts) line.facts = repeat ? "See above." : lifeFacts(person, ". ", "; ");
      treeLines.push(line);
    } else {
      const facts = options.includeFacts && !repeat ? lifeFacts(person, ": ", ", ", marriageOf(families[0]?.couple ?? null)) : "";
      const text = `${person.name}${options.includeYears ? yearsText(person) : ""}${facts ? ` ${facts}` : ""}${repeat ? " (see above)" : ""}`;
      plainLines.push(plainLine(indent(2 * depth) + (options.generationNumbers ? generation : ""), text, person.id));
    }
    if (repeat) return;
    const next = depth + 1 < generations;
    if (!options.includeSpouses) {
      if (!next) return;
      const children = families
        .flatMap((family) => family.children)
        .map((child, index) => ({ child, index }))
        .sort((a, b) => birthOrderKey(a.child) - birthOrderKey(b.child) || a.index - b.index);
      for (const { child } of children) visit(child, depth + 1);
      return;
    }
    for (const family of families) {
      const spouse = family.partner;
      if (spouse && !spouse.hidden) {
        const marriage = marriageOf(family.couple);
        if (options.guideLines) {
          const line: OutlineTreeLine = { depth, name: spouse.name, spouse: true, personId: spouse.id };
          if (options.includeYears && reportLifeSpan(spouse)) line.span = reportLifeSpan(spouse);
          const married = options.includeFacts ? factText(marriage) : factDateDisplay(marriage);
          if (married) line.facts = `m. ${married}`;
          treeLines.push(line);
        } else {
          const married = options.includeFacts ? factText(marriage) : "";
          const text = `${spouse.name}${options.includeYears ? yearsText(spouse) : ""}${married ? ` m: ${married}` : ""}`;
          plainLines.push(plainLine(`${indent(2 * depth + 1)}+`, text, spouse.id));
        }
      }
      if (next) for (const child of family.children) visit(child, depth + 1);
    }
  };
  visit(dataset.people.get(rootId!)!, 0);
  return { blocks: [options.guideLines ? { type: "outlineTree", lines: treeLines } : { type: "outline", lines: plainLines }] };
}

export function buildOutlineAncestorReport(input: BuildInput): BuiltContent {
  const { dataset, options, rootId } = input;
  const depthLimit = Math.min(15, Math.max(1, options.generations));
  const treeLines: OutlineTreeLine[] = [];
  const plainLines: OutlineBlock["lines"] = [];
  const firstNumber = new Map<number, number>();

  const visit = (person: ReportPerson, number: number, depth: number, line: ReadonlySet<number>) => {
    if (person.hidden) return;
    if (!options.guideLines && line.has(person.id)) return;
    const seen = firstNumber.get(person.id);
    if (seen === undefined) firstNumber.set(person.id, number);
    if (options.guideLines) {
      const entry: OutlineTreeLine = { depth, name: person.name, personId: person.id };
      if (options.includeYears && reportLifeSpan(person)) entry.span = reportLifeSpan(person);
      if (options.generationNumbers) entry.number = String(number);
      if (seen !== undefined) entry.facts = `See ${seen}.`;
      else if (options.includeFacts) entry.facts = lifeFacts(person, ". ", "; ");
      treeLines.push(entry);
      if (seen !== undefined) return;
    } else {
      const facts = options.includeFacts ? lifeFacts(person, ": ", ", ") : "";
      const prefix = options.indentChar.repeat(2 * depth) + String(options.startGeneration + depth);
      plainLines.push(plainLine(prefix, facts ? `${person.name} ${facts}` : person.name, person.id));
    }
    if (depth + 1 >= depthLimit) return;
    const { father, mother } = preferredParents(dataset, person);
    const ancestors = new Set(line).add(person.id);
    if (father) visit(father, 2 * number, depth + 1, ancestors);
    if (mother && mother !== father) visit(mother, 2 * number + 1, depth + 1, ancestors);
  };
  visit(dataset.people.get(rootId!)!, 1, 0, new Set());
  return { blocks: [options.guideLines ? { type: "outlineTree", lines: treeLines } : { type: "outline", lines: plainLines }] };
}

