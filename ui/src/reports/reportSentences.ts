// The fact sentences of a person for the narrative reports, in life order,
// and the lead-in that joins the person's bold name, the relation ("son of
// …") and the sentences into one entry text.
import { factSentence } from "../records/factSentences";
import { ageAtEvent, dateSortKey, parseReportDate } from "./reportDates";
import { factDateDisplay, preferredFact, type ReportDataset, type ReportPerson } from "./reportDataset";
import type { SnapshotFactView } from "./reportSnapshot";
import { parentageRelation } from "./reportKin";
import type { SourceEndnotes } from "./sourceEndnotes";
import { bold, type Run, type StyledRun } from "./richText";

const NOT_TOLD = new Set(["REFN", "REFNU", "AFN", "SSN", "FSID", "_UID", "EMAIL", "PHON", "_WEB", "NAME", "SEX"]);
export const BIRTH_GROUP = new Set(["BIRT", "CHR", "BAPM"]);
const PREFERRED_ONLY = ["BIRT", "DEAT", "BURI", "CREM", "CHR"];
const LAST_GROUP = new Set(["DEAT", "BURI", "CREM", "PROB", "_FUN"]);

export interface ToldFact {
  fact: SnapshotFactView | null;
  /** The couple's id for a couple fact or a relationship statement. */
  coupleId: number | null;
  spouse: string | null;
  text: string;
}

export interface SentenceOptions {
  /** The sentence template of each fact type by tag (the user's own formats). */
  formats?: ReadonlyMap<string, string | null>;
  /** Only these tags, when given. */
  tags?: ReadonlySet<string>;
}

/** The report order of facts: by date; undated births first, undated deaths and burials last, other undated facts just before those. */
export function reportOrderKey(fact: SnapshotFactView | null): number {
  const key = fact ? dateSortKey(fact.date_raw) : Number.MAX_SAFE_INTEGER;
  if (key !== Number.MAX_SAFE_INTEGER) return key;
  if (fact && BIRTH_GROUP.has(fact.tag)) return -1;
  return fact && LAST_GROUP.has(fact.tag) ? Number.MAX_SAFE_INTEGER : Number.MAX_SAFE_INTEGER - 1;
}

function personFacts(person: ReportPerson): SnapshotFactView[] {
  const told = person.facts.filter((fact) => !NOT_TOLD.has(fact.tag));
  const hasPreferred = (tag: string) => told.some((fact) => fact.tag === tag && fact.preferred);
  return told.filter((fact) => !PREFERRED_ONLY.includes(fact.tag) || fact.preferred || !hasPreferred(fact.tag));
}

/** The person's facts and couple facts as sentences, in life order; the first names the person in full. */
export function factSentences(dataset: ReportDataset, person: ReportPerson, options: SentenceOptions = {}): ToldFact[] {
  const told: { fact: SnapshotFactView | null; coupleId: number | null; spouse: string | null; relationship?: string }[] = personFacts(person).map(
    (fact) => ({ fact, coupleId: null, spouse: null }),
  );
  for (const couple of dataset.couplesOf(person.id)) {
    const partnerId = couple.person1_id === person.id ? couple.person2_id : couple.person1_id;
    const partner = partnerId === null ? undefined : dataset.people.get(partnerId);
    if (partnerId !== null && (!partner || partner.masked)) continue;
    const spouse = partner?.name ?? null;
    // A couple's identifiers are no more told than a person's.
    const facts = couple.facts.filter((fact) => !NOT_TOLD.has(fact.tag));
    if (facts.length > 0) told.push(...facts.map((fact) => ({ fact, coupleId: couple.id, spouse })));
    else if (partner) {
      const married = /married|spouse/i.test(`${couple.status} ${couple.nature}`);
      told.push({ fact: null, coupleId: couple.id, spouse, relationship: married ? "[person] married [spouse]." : "[person] had a relationship with [spouse]." });
    }
  }
  const chosen = told
    .filter((entry) => !options.tags || options.tags.has(entry.fact?.tag ?? "Relationship"))
    .map((entry, index) => ({ entry, index }))
    .sort((a, b) => reportOrderKey(a.entry.fact) - reportOrderKey(b.entry.fact) || a.index - b.index)
    .map(({ entry }) => entry);

  const birth = parseReportDate(preferredFact(person.facts, "BIRT")?.date_raw);
  const speaker = { sex: person.sex, given: person.given, name: person.name };
  return chosen.map((entry, index) => {
    const fact = entry.fact;
    const age = fact && !BIRTH_GROUP.has(fact.tag) ? ageAtEvent(birth, parseReportDate(fact.date_raw)) : "";
    const sentenceFact = fact
      ? {
          tag: fact.tag,
          name: fact.name,
          format: options.formats?.get(fact.tag) ?? null,
          date: factDateDisplay(fact),
          place: fact.place,
          description: fact.description,
          spouse: entry.spouse,
          age,
        }
      : { tag: "Relationship", name: "Relationship", format: entry.relationship ?? null, spouse: entry.spouse };
    return { fact, coupleId: entry.coupleId, spouse: entry.spouse, text: factSentence(speaker, sentenceFact, index === 0) };
  });
}

export interface LeadSentence {
  text: string;
  /** The citation superscript that follows the sentence. */
  sup?: StyledRun | null;
}

/** The entry text: the bold name, the relation and the sentences, each followed by its superscript. */
export function leadIn(name: StyledRun, relation: string | null, sentences: readonly LeadSentence[]): Run[] {
  const runs: Run[] = [name];
  const withSup = (sentence: LeadSentence, text: string) => {
    runs.push(text);
    if (sentence.sup) runs.push(sentence.sup);
  };
  const [first, ...rest] = sentences;
  if (first && first.text.startsWith(`${name.text} `)) {
    withSup(first, (relation ? `, ${relation},` : "") + first.text.slice(name.text.length));
  } else {
    if (relation) runs.push(`, ${relation}.`);
    else if (first) runs.push(".");
    if (first) withSup(first, ` ${first.text}`);
  }
  for (const sentence of rest) withSup(sentence, ` ${sentence.text}`);
  return runs;
}

/** A person's narrative entry: the bold name, the parentage and the fact sentences, marked when endnotes are given. */
export function narrativeEntry(dataset: ReportDataset, person: ReportPerson, endnotes: SourceEndnotes | null, withRelation = true): Run[] {
  const name = bold(person.name, person.id);
  if (person.masked) return [name, "."];
  const sentences = factSentences(dataset, person).map((told) => ({
    text: told.text,
    sup: endnotes && told.fact ? endnotes.superscript(dataset.citations.get(told.fact.id)) : null,
  }));
  return leadIn(name, withRelation ? parentageRelation(dataset, person) : null, sentences);
}
