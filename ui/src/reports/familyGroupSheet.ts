// The Family Group Sheet: the primary person's preferred couple as a form —
// a section per partner with the life events, parents and other spouses,
// a numbered section per child (and blank ones to fill in by hand), the
// children of each partner's other couples and, when asked, the notes.
import { reportOrderKey } from "./reportSentences";
import { factDateDisplay, preferredFact, type ReportPerson } from "./reportDataset";
import type { FormPersonSection, FormSection, NarrativeItem, ReportBlock } from "./reportDocument";
import { familiesOf } from "./reportFamilies";
import { coupleNames, partnerIn, preferredCouple, preferredParents } from "./reportKin";
import { noteParagraphs, personNotes } from "./reportNotes";
import { personPhoto } from "./mediaReports";
import type { SnapshotFactView } from "./reportSnapshot";
import { SourceEndnotes } from "./sourceEndnotes";
import type { BuildInput, BuiltContent } from "./reportBuilder";

type FormRow = FormPersonSection["rows"][number];

const EVENT_TAGS = new Set(["BIRT", "CHR", "BAPM", "DEAT", "BURI", "CREM", "MARR"]);
const SEX_LETTER: Record<string, string> = { Male: "M", Female: "F" };

interface SheetContext {
  input: BuildInput;
  endnotes: SourceEndnotes | null;
}

function factFormRow(context: SheetContext, label: string, fact: SnapshotFactView | undefined, withDetails = false): FormRow {
  const row: FormRow = { label };
  if (!fact) return row;
  const date = factDateDisplay(fact);
  const details = withDetails ? [fact.description, fact.status].map((part) => (part ?? "").trim()).filter((part) => part !== "") : [];
  const place = [(fact.place ?? "").trim(), ...details].filter((part) => part !== "").join(", ");
  if (date) row.date = date;
  if (place) row.place = place;
  const mark = context.endnotes?.superscript(context.input.dataset.citations.get(fact.id)) ?? null;
  if (mark) row.value = [mark];
  return row;
}

const hasContent = (row: FormRow) => row.date !== undefined || row.place !== undefined;

// Born, Christened, Died, Buried (or Cremated); the optional rows left out when empty in the compact form.
function lifeRows(context: SheetContext, person: ReportPerson, child: boolean): FormRow[] {
  const { options } = context.input;
  const facts = person.masked ? [] : person.facts;
  const christening = preferredFact(facts, "CHR") ?? preferredFact(facts, "BAPM");
  const burial = preferredFact(facts, "BURI");
  const cremation = burial ? undefined : preferredFact(facts, "CREM");
  const rows: FormRow[] = [factFormRow(context, "Born", preferredFact(facts, "BIRT"))];
  if (!child) {
    const christened = factFormRow(context, "Christened", christening);
    if (!options.fgsCompact || hasContent(christened)) rows.push(christened);
  }
  rows.push(factFormRow(context, "Died", preferredFact(facts, "DEAT")));
  const buried = factFormRow(context, cremation ? "Cremated" : "Buried", burial ?? cremation);
  if (!options.fgsCompact || hasContent(buried)) rows.push(buried);
  return rows;
}

function otherFactRows(context: SheetContext, person: ReportPerson): FormRow[] {
  if (!context.input.options.fgsAllFacts || person.masked) return [];
  return person.facts
    .filter((fact) => !EVENT_TAGS.has(fact.tag))
    .map((fact, index) => ({ fact, index }))
    .sort((a, b) => reportOrderKey(a.fact) - reportOrderKey(b.fact) || a.index - b.index)
    .map(({ fact }) => factFormRow(context, fact.name || fact.tag, fact, true));
}

function partnerSection(context: SheetContext, role: string, person: ReportPerson, marriage: FormRow | null, coupleId: number | null): FormPersonSection {
  const { dataset, options } = context.input;
  const rows = lifeRows(context, person, false);
  if (marriage) rows.push(marriage);
  rows.push(...otherFactRows(context, person));
  const { father, mother } = preferredParents(dataset, person);
  rows.push({ label: "Father", value: father?.name ?? "", ...(father ? { personId: father.id } : {}) });
  rows.push({ label: "Mother", value: mother?.name ?? "", ...(mother ? { personId: mother.id } : {}) });
  for (const couple of dataset.couplesOf(person.id)) {
    if (couple.id === coupleId) continue;
    const other = partnerIn(dataset, couple, person);
    rows.push({ label: "Other spouse", value: other?.name ?? "", ...(other ? { personId: other.id } : {}) });
    const married = factFormRow(context, "Married", other?.masked || person.masked ? undefined : preferredFact(couple.facts, "MARR"));
    if (hasContent(married)) rows.push(married);
  }
  const section: FormPersonSection = { kind: "person", role, name: person.name, rows, personId: person.id, id: `p-${person.id}` };
  const photo = options.includePictures && !person.masked ? personPhoto(context.input, person) : null;
  if (photo) section.photo = photo;
  return section;
}

function childSection(context: SheetContext, number: number, child: ReportPerson): FormPersonSection {
  const { dataset } = context.input;
  const rows = [...lifeRows(context, child, true), ...otherFactRows(context, child)];
  const families = child.masked ? [] : familiesOf(dataset, child).filter((family) => family.couple !== null);
  if (families.length === 0) rows.push({ label: "Spouse" }, { label: "Married" });
  for (const family of families) {
    rows.push({ label: "Spouse", value: family.partner?.name ?? "", ...(family.partner ? { personId: family.partner.id } : {}) });
    rows.push(factFormRow(context, "Married", family.partner?.masked ? undefined : preferredFact(family.couple!.facts, "MARR")));
  }
  const section: FormPersonSection = { kind: "person", role: "Child", number: String(number), child: true, name: child.name, rows, personId: child.id, id: `p-${child.id}` };
  const sex = child.masked ? undefined : SEX_LETTER[child.sex];
  if (sex) section.sex = sex;
  return section;
}

const blankChild = (number: number): FormPersonSection => ({
  kind: "person",
  role: "Child",
  number: String(number),
  child: true,
  name: "",
  rows: [{ label: "Born" }, { label: "Died" }, { label: "Buried" }, { label: "Spouse" }, { label: "Married" }],
});

export function buildFamilyGroupSheet(input: BuildInput): BuiltContent {
  const { dataset, options, rootId } = input;
  const root = dataset.people.get(rootId!)!;
  const pair = preferredCouple(dataset, root);
  const context: SheetContext = { input, endnotes: options.includeSources ? new SourceEndnotes() : null };
  const partners = [pair.first, pair.second].filter((partner): partner is { role: string; person: ReportPerson } => partner.person !== null);
  const masked = partners.some((partner) => partner.person.masked);
  const marriageFact = pair.couple && !masked ? preferredFact(pair.couple.facts, "MARR") : undefined;
  const sections: FormSection[] = partners.map((partner, index) =>
    partnerSection(context, partner.role, partner.person, index === 0 ? factFormRow(context, "Married", marriageFact) : null, pair.couple?.id ?? null),
  );

  const children = pair.couple ? familiesOf(dataset, root).find((family) => family.couple?.id === pair.couple!.id)?.children ?? [] : [];
  const numbered: { number: number; child: ReportPerson }[] = [];
  if (children.length > 0 || options.fgsExtraChildren > 0) sections.push({ kind: "bar", text: "Children", hint: "List each child in order of birth" });
  for (const child of children) numbered.push({ number: numbered.length + 1, child });
  sections.push(...numbered.map(({ number, child }) => childSection(context, number, child)));
  let next = numbered.length + 1;
  for (let blank = 0; blank < options.fgsExtraChildren; blank++) sections.push(blankChild(next++));
  for (const partner of partners) {
    for (const family of familiesOf(dataset, partner.person)) {
      if (family.couple === null || family.couple.id === pair.couple?.id || family.children.length === 0) continue;
      sections.push({ kind: "bar", text: `Children of ${partner.person.name}${family.partner ? ` and ${family.partner.name}` : ""}` });
      for (const child of family.children) {
        numbered.push({ number: next, child });
        sections.push(childSection(context, next++, child));
      }
    }
  }
  // Without a photo to show, the form keeps no empty picture column.
  const photoColumn = options.includePictures && sections.some((section) => section.kind === "person" && section.photo !== undefined);
  const blocks: ReportBlock[] = [{ type: "form", sections, photoColumn }];

  if (options.includeNotes) {
    const items: NarrativeItem[] = [];
    const group = (label: string, person: ReportPerson) => {
      const notes = personNotes(person, dataset.includePrivate);
      if (notes.length > 0) items.push({ kind: "label", text: label }, ...notes);
    };
    for (const partner of partners) group(`${partner.role}: ${partner.person.name}`, partner.person);
    for (const { number, child } of numbered) group(`Child ${number}: ${child.name}`, child);
    const coupleNotes = pair.couple && !masked ? (input.data.notes ?? []).filter((note) => note.target.kind === "relationship" && note.target.id === pair.couple!.id && (dataset.includePrivate || !note.private)) : [];
    if (coupleNotes.length > 0) items.push({ kind: "label", text: `Family: ${coupleNames(pair)}` }, ...coupleNotes.flatMap((note) => noteParagraphs(note.text, note.format)));
    if (items.length > 0) blocks.push({ type: "sectionBar", text: "Notes" }, { type: "narrative", items });
  }
  const endnotes = context.endnotes?.block() ?? null;
  if (endnotes) blocks.push(endnotes);
  return { blocks, subtitle: coupleNames(pair) };
}
