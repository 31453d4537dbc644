// The Ahnentafel Report: the primary person's ancestors numbered so that
// the father of n is 2n and the mother 2n + 1, a generation at a time. An
// ancestor reached a second time (pedigree collapse) is listed as a
// reference to the number first given, never expanded again.
import { notePlainText } from "../records/noteMarkup";
import { datePhrase } from "../records/factSentences";
import { romanNumeral } from "../records/recordWords";
import { dateAndPlace, reportLifeSpan } from "./reportDates";
import { factDateDisplay, preferredFact, type ReportDataset, type ReportPerson } from "./reportDataset";
import type { ChildListChild, NarrativeItem, ReportBlock } from "./reportDocument";
import { familiesOf } from "./reportFamilies";
import { NameIndex } from "./reportNameIndex";
import { partnerIn, preferredParents } from "./reportKin";
import { ancestorGenerationName } from "./reportOrdinals";
import { narrativeEntry } from "./reportSentences";
import { SourceEndnotes } from "./sourceEndnotes";
import { bold, italic, muted, type Run } from "./richText";
import type { BuildInput, BuiltContent } from "./reportBuilder";

interface AncestorEntry {
  number: number;
  person: ReportPerson;
  /** The number this person was first listed under, for a repeat. */
  seeNumber: number | null;
}

const generationOf = (number: number) => Math.floor(Math.log2(number)) + 1;

/** The ancestors breadth first with their numbers, up to the generation limit. */
function ahnentafelEntries(dataset: ReportDataset, root: ReportPerson, generations: number): AncestorEntry[] {
  const entries: AncestorEntry[] = [];
  const firstNumber = new Map<number, number>();
  const queue: { number: number; person: ReportPerson }[] = [{ number: 1, person: root }];
  while (queue.length > 0) {
    const { number, person } = queue.shift()!;
    const seen = firstNumber.get(person.id);
    entries.push({ number, person, seeNumber: seen ?? null });
    if (seen !== undefined) continue;
    firstNumber.set(person.id, number);
    // A person masked as living still leads on to their parents; only a
    // private person, left out of the report, ends the line.
    if (generationOf(number) >= generations || person.hidden) continue;
    const { father, mother } = preferredParents(dataset, person);
    if (father) queue.push({ number: 2 * number, person: father });
    if (mother && mother !== father) queue.push({ number: 2 * number + 1, person: mother });
  }
  return entries.sort((a, b) => a.number - b.number);
}

function eventPart(person: ReportPerson, tag: string, word: string): string | null {
  const fact = preferredFact(person.facts, tag);
  if (!fact) return null;
  const text = dateAndPlace(factDateDisplay(fact), fact.place);
  return text ? `${word} ${text}` : word;
}

function marriagePart(dataset: ReportDataset, person: ReportPerson, coupleId: number): string | null {
  const couple = dataset.couples.find((candidate) => candidate.id === coupleId);
  if (!couple) return null;
  const partner = partnerIn(dataset, couple, person);
  const marriage = partner?.masked ? undefined : preferredFact(couple.facts, "MARR");
  const phrase = datePhrase(factDateDisplay(marriage));
  const when = phrase.text ? ` ${phrase.preposition ? `${phrase.preposition} ` : ""}${phrase.text}` : "";
  const where = (marriage?.place ?? "").trim();
  const partnerText = partner ? ` ${partner.name}` : "";
  // A marriage with no partner, date or place known says nothing worth a part.
  if (!partnerText && !when && !where) return null;
  return `married${partnerText}${when}${where ? ` in ${where}` : ""}`;
}

// Number 1 lists every couple; an even number lists the couple with the other parent of their child.
function marriageCouples(dataset: ReportDataset, entry: AncestorEntry, byNumber: Map<number, ReportPerson>): number[] {
  if (entry.number === 1) return dataset.couplesOf(entry.person.id).map((couple) => couple.id);
  if (entry.number % 2 === 1) return [];
  const child = byNumber.get(entry.number / 2);
  const link = child?.parents.find((parent) => parent.id === entry.person.id);
  return link ? [link.rel] : [];
}

function factsListText(dataset: ReportDataset, entry: AncestorEntry, byNumber: Map<number, ReportPerson>): Run[] {
  const { person } = entry;
  const christening = eventPart(person, "CHR", "christened") ?? eventPart(person, "BAPM", "baptized");
  const parts = [
    eventPart(person, "BIRT", "born"),
    christening,
    ...marriageCouples(dataset, entry, byNumber).map((id) => marriagePart(dataset, person, id)),
    eventPart(person, "DEAT", "died"),
    eventPart(person, "BURI", "buried") ?? eventPart(person, "CREM", "cremated"),
  ].filter((part): part is string => part !== null);
  const name = bold(person.name, person.id);
  return person.masked || parts.length === 0 ? [name, "."] : [name, `: ${parts.join("; ")}.`];
}

// A child's short sentence list: the life events without the name.
function childEvents(dataset: ReportDataset, child: ReportPerson): string {
  const parts = [
    eventPart(child, "BIRT", "born"),
    eventPart(child, "CHR", "christened"),
    eventPart(child, "BAPM", "baptized"),
    ...dataset.couplesOf(child.id).map((couple) => marriagePart(dataset, child, couple.id)),
    eventPart(child, "DEAT", "died"),
    eventPart(child, "BURI", "buried"),
    eventPart(child, "CREM", "cremated"),
  ].filter((part): part is string => part !== null);
  return parts.length === 0 ? "" : `${parts.join("; ")}.`;
}

// After the second parent of a pair (or a parent listed alone), the children of that couple.
function coupleChildList(dataset: ReportDataset, entry: AncestorEntry, byNumber: Map<number, ReportPerson>, numberOf: Map<number, number>): NarrativeItem | null {
  if (entry.number === 1 || entry.seeNumber !== null) return null;
  if (entry.number % 2 === 0 && byNumber.has(entry.number + 1)) return null;
  const child = byNumber.get(Math.floor(entry.number / 2))!;
  const rel = child.parents.find((parent) => parent.id === entry.person.id)?.rel;
  const family = familiesOf(dataset, entry.person).find((candidate) => candidate.couple !== null && candidate.couple.id === rel);
  if (!family) return null;
  const father = byNumber.get(entry.number - (entry.number % 2)) ?? null;
  const mother = byNumber.get(entry.number | 1) ?? null;
  const parents = [father, mother].filter((parent): parent is ReportPerson => parent !== null).map((parent) => parent.name);
  return {
    kind: "childList",
    intro: `${family.children.length === 1 ? "Child" : "Children"} of ${parents.join(" and ")}:`,
    children: family.children.map((member, index): ChildListChild => {
      const number = numberOf.get(member.id);
      const base: ChildListChild = { roman: romanNumeral(index + 1), name: member.name, personId: member.id };
      if (number !== undefined) return { ...base, number: String(number), text: [muted(reportLifeSpan(member))] };
      return member.masked ? base : { ...base, text: childEvents(dataset, member) };
    }),
  };
}

export function buildAhnentafelReport(input: BuildInput): BuiltContent {
  const { dataset, options, rootId } = input;
  const root = dataset.people.get(rootId!)!;
  const narrative = options.genealogyFormat === "narrative";
  const entries = ahnentafelEntries(dataset, root, options.generations);
  const byNumber = new Map(entries.map((entry) => [entry.number, entry.person]));
  const numberOf = new Map(entries.filter((entry) => entry.seeNumber === null).map((entry) => [entry.person.id, entry.number]));
  const endnotes = new SourceEndnotes();
  const index = new NameIndex();
  const items: NarrativeItem[] = [];
  let generation = 0;
  for (const entry of entries) {
    const entryGeneration = generationOf(entry.number);
    if (entryGeneration !== generation) {
      generation = entryGeneration;
      const sub = ancestorGenerationName(generation);
      items.push(sub ? { kind: "generation", text: `Generation ${generation}`, sub } : { kind: "generation", text: `Generation ${generation}` });
    }
    const { person } = entry;
    const anchor = index.anchor(person);
    const text: Run[] =
      entry.seeNumber !== null
        ? [bold(person.name, person.id), ".", ` See ${entry.seeNumber}.`]
        : narrative
          ? narrativeEntry(dataset, person, options.includeSources ? endnotes : null)
          : factsListText(dataset, entry, byNumber);
    items.push({ kind: "entry", number: `${entry.number}.`, text, personId: person.id, ...(anchor ? { id: anchor } : {}) });
    if (narrative && options.includeNotes && entry.seeNumber === null && !person.masked) {
      for (const note of (person.source.notes ?? []).filter((candidate) => dataset.includePrivate || !candidate.private)) {
        items.push({ kind: "paragraph", text: [italic(`Notes for ${person.name}: `), notePlainText(note.text, note.format).trim()] });
      }
    }
    const childList = narrative ? coupleChildList(dataset, entry, byNumber, numberOf) : null;
    if (childList) items.push(childList);
  }
  const blocks: ReportBlock[] = [{ type: "narrative", items }];
  const nameIndex = narrative && options.nameIndex ? index.block() : null;
  if (nameIndex) blocks.push(nameIndex);
  const notes = options.includeSources ? endnotes.block() : null;
  if (notes) blocks.push(notes);
  return { blocks };
}
