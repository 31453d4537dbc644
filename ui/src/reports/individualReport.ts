// The Individual Report: one person on a page — the summary grid, every
// fact, the other names, each family with its children, and the notes —
// or the same life told in sentences with a child list per couple.
import { romanNumeral } from "../records/recordWords";
import { dateAndPlace, parseReportDate, reportLifeSpan } from "./reportDates";
import { factDateDisplay, preferredFact, type ReportPerson } from "./reportDataset";
import type { ChildListChild, FactGridRow, LabelGridBlock, NarrativeItem, ReportBlock } from "./reportDocument";
import { factRow, inReportOrder } from "./reportFactRows";
import { familiesOf } from "./reportFamilies";
import { preferredParents } from "./reportKin";
import { personNotes } from "./reportNotes";
import { fullName, preferredName } from "./nameForms";
import { personPhoto } from "./mediaReports";
import { narrativeEntry } from "./reportSentences";
import { SourceEndnotes } from "./sourceEndnotes";
import { bold, muted, type Run, type TextValue } from "./richText";
import type { BuildInput, BuiltContent } from "./reportBuilder";

const withSpan = (person: ReportPerson): Run[] => {
  const span = reportLifeSpan(person);
  return span ? [person.name, " ", muted(span)] : [person.name];
};

function eventText(person: ReportPerson, tag: string): string {
  const fact = preferredFact(person.facts, tag);
  return dateAndPlace(factDateDisplay(fact), fact?.place);
}

/** The label of a name that is not the preferred one, from its kind. */
export function otherNameLabel(kind: string | null | undefined): string {
  const word = (kind ?? "").trim();
  if (["", "primary", "alternate", "aka"].includes(word.toLowerCase())) return "Also known as";
  const capitalised = word.charAt(0).toUpperCase() + word.slice(1);
  return word.toLowerCase().endsWith("name") ? capitalised : `${capitalised} name`;
}

function summaryGrid(input: BuildInput, person: ReportPerson): LabelGridBlock {
  const { dataset, options } = input;
  const rows: LabelGridBlock["rows"] = [{ label: "Name", value: [bold(person.name, person.id)], personId: person.id }];
  if (!person.masked && person.sex !== "Unknown" && person.sex !== "") rows.push({ label: "Sex", value: person.sex });
  for (const [label, tag] of [
    ["Born", "BIRT"],
    ["Died", "DEAT"],
  ] as const) {
    const text = eventText(person, tag);
    if (text) rows.push({ label, value: text });
  }
  const { father, mother } = preferredParents(dataset, person);
  if (father) rows.push({ label: "Father", value: withSpan(father), personId: father.id });
  if (mother) rows.push({ label: "Mother", value: withSpan(mother), personId: mother.id });
  if (person.autoRef && person.ref) rows.push({ label: "Person ID", value: person.ref });
  const grid: LabelGridBlock = { type: "labelGrid", labelWidth: 18, rows };
  const photo = options.includePictures && !person.masked ? personPhoto(input, person) : null;
  if (photo) grid.photo = photo;
  return grid;
}

function factsList(input: BuildInput, person: ReportPerson, endnotes: SourceEndnotes | null): ReportBlock[] {
  const { dataset } = input;
  const blocks: ReportBlock[] = [summaryGrid(input, person)];
  const birth = parseReportDate(preferredFact(person.facts, "BIRT")?.date_raw);
  if (!person.masked) {
    const rows = inReportOrder(person.facts.map((fact) => ({ fact }))).map(({ fact }): FactGridRow => factRow(fact, { dataset, birth, endnotes }));
    blocks.push({ type: "sectionBar", text: "Facts" }, { type: "factGrid", rows });
    const preferred = preferredName(person.source);
    const others = person.source.names.filter((name) => name !== preferred);
    if (others.length > 0)
      blocks.push({ type: "sectionBar", text: "Other Names" }, { type: "labelGrid", labelWidth: 18, rows: others.map((name) => ({ label: otherNameLabel(name.kind), value: fullName(name) })) });
  }
  const families = person.hidden ? [] : familiesOf(dataset, person);
  const shown = families.filter((family) => family.couple === null || family.partner || family.children.length > 0 || family.couple.facts.length > 0);
  if (shown.length > 0) {
    blocks.push({ type: "sectionBar", text: "Families" });
    let number = 0;
    for (const family of shown) {
      const children: LabelGridBlock["rows"] = family.children.map((child, index) => ({ label: index === 0 ? "Children" : "", value: withSpan(child), personId: child.id }));
      if (!family.couple) {
        blocks.push({ type: "heading", level: 3, text: "Other children" });
        if (children.length > 0) blocks.push({ type: "labelGrid", labelWidth: 18, rows: children });
        continue;
      }
      number += 1;
      const partner = family.partner;
      const heading: ReportBlock = { type: "heading", level: 3, text: `${number}.  ${partner?.name ?? "Unknown partner"}` };
      const span = partner ? reportLifeSpan(partner) : "";
      if (span) heading.sub = span;
      blocks.push(heading);
      if (!partner?.masked) {
        const rows = inReportOrder(family.couple.facts.map((fact) => ({ fact }))).map(({ fact }): FactGridRow => factRow(fact, { dataset, birth, endnotes }));
        const reference = (family.couple.auto_reference ?? "").trim();
        if (reference && !family.couple.facts.some((fact) => fact.tag === "REFNU")) rows.push({ fact: "Relationship ID", date: "", place: "", description: reference });
        if (rows.length > 0) blocks.push({ type: "factGrid", rows });
      }
      if (children.length > 0) blocks.push({ type: "labelGrid", labelWidth: 18, rows: children });
    }
  }
  return blocks;
}

function childPart(prefix: string, text: string): string {
  return text ? `${prefix}${text}` : "";
}

function narrative(input: BuildInput, person: ReportPerson, endnotes: SourceEndnotes | null): ReportBlock[] {
  const { dataset } = input;
  const items: NarrativeItem[] = [{ kind: "paragraph", text: narrativeEntry(dataset, person, endnotes, false) }];
  const { father, mother } = preferredParents(dataset, person);
  const parents = [father, mother].filter((parent): parent is ReportPerson => parent !== null);
  if (parents.length > 0 && !person.masked) {
    const word = person.sex === "Male" ? "son" : person.sex === "Female" ? "daughter" : "child";
    items.push({ kind: "paragraph", text: `${person.name} was the ${word} of ${parents.map((parent) => parent.name).join(" and ")}.` });
  }
  const notes = input.options.includeNotes ? personNotes(person, dataset.includePrivate) : [];
  if (notes.length > 0) items.push({ kind: "label", text: "Notes" }, ...notes);
  for (const family of person.hidden ? [] : familiesOf(dataset, person)) {
    if (family.children.length === 0) continue;
    const intro: TextValue = `${family.children.length === 1 ? "Child" : "Children"} of ${person.name}${family.partner ? ` and ${family.partner.name}` : ""}:`;
    const children = family.children.map((child, index): ChildListChild => {
      const entry: ChildListChild = { roman: romanNumeral(index + 1), name: child.name, personId: child.id };
      if (child.masked) return entry;
      const spouses = familiesOf(dataset, child)
        .map((own) => own.partner?.name)
        .filter((name): name is string => name !== undefined);
      const parts = [childPart("b. ", eventText(child, "BIRT")), childPart("m. ", spouses.join("; ")), childPart("d. ", eventText(child, "DEAT"))].filter((part) => part !== "");
      if (parts.length > 0) entry.text = `${parts.join("; ")}.`;
      return entry;
    });
    items.push({ kind: "childList", intro, children });
  }
  return [{ type: "narrative", items }];
}

export function buildIndividualReport(input: BuildInput): BuiltContent {
  const { dataset, options, rootId } = input;
  const person = dataset.people.get(rootId!)!;
  const endnotes = options.includeSources ? new SourceEndnotes() : null;
  const blocks = options.genealogyFormat === "narrative" ? narrative(input, person, endnotes) : factsList(input, person, endnotes);
  const notes = options.includeNotes && options.genealogyFormat !== "narrative" ? personNotes(person, dataset.includePrivate) : [];
  if (notes.length > 0) blocks.push({ type: "sectionBar", text: "Notes" }, { type: "narrative", serif: true, items: notes });
  const endnoteBlock = endnotes?.block() ?? null;
  if (endnoteBlock) blocks.push(endnoteBlock);
  const span = reportLifeSpan(person);
  return { blocks, subtitle: span ? `${person.name} ${span}` : person.name };
}
