// What the fact-type editor and Manage Facts show of a type: the words for
// its kind, the hint under the kind, the default sentence and its hint, and
// the sentence told on sample values with and without a date and place.
import { fillTemplate, type SentenceValues } from "../../records/sentenceTemplates";

const SAMPLE_VALUES: SentenceValues = { person: "Mira Vale", couple: "Mira Vale and Tom Ash", date: "12 Mar 1870", place: "Oakford", value: "a cooper" };

export const DEFAULT_SENTENCE = "[person] <[value] >< on [date]>< in [place]>.";

export const SENTENCE_HINT =
  "Use [person] or [couple], [date], [place] and [value]; narrative reports also fill [pronoun], [possessive], [age], [spouse] and [description]. Text in < > is left out when a value it uses is empty.";

/** The two preview lines; for a shared type the couple stands for the person. */
export function sentencePreviews(format: string, shared: boolean): { full: string; bare: string } {
  const values = shared ? { ...SAMPLE_VALUES, person: SAMPLE_VALUES.couple } : SAMPLE_VALUES;
  const shown = (text: string) => text || "—";
  const bare = { person: values.person, couple: values.couple, value: values.value };
  return { full: shown(fillTemplate(format, values)), bare: shown(fillTemplate(format, bare)) };
}

const FACT_CLASSES: [string, string][] = [
  ["person_event", "Individual event"],
  ["person_attribute", "Individual fact"],
  ["relationship_event", "Shared event"],
  ["relationship_attribute", "Shared fact"],
];

/** The kinds the editor offers: the four, and a type's own kind when it is another. */
export function classChoices(own: string | null | undefined): [string, string][] {
  if (!own || FACT_CLASSES.some(([value]) => value === own)) return FACT_CLASSES;
  return [...FACT_CLASSES, [own, factClassLabel(own)]];
}

/** A kind in words: one of the four, else a person's or couple's fact, LDS where the kind says so. */
export function factClassLabel(factClass: string): string {
  const known = FACT_CLASSES.find(([value]) => value === factClass);
  if (known) return known[1];
  const owner = factClass.startsWith("person") ? "Individual" : "Shared";
  return factClass.endsWith("lds") ? `${owner} LDS` : `${owner} fact`;
}

export function factTypeHint(usage: number): string {
  return usage > 0
    ? `Used by ${usage} fact(s): it can switch between event and fact, but not between individual and shared.`
    : "Shared facts belong to a couple, like Marriage.";
}
