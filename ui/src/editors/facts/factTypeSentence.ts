// A fact type's sentence filled in for the editor's preview: the bracketed
// words take the sample values, and a part in < > is left out when a value
// it uses is empty.

export interface SentenceValues {
  person: string;
  couple: string;
  date: string;
  place: string;
  value: string;
}

export const SAMPLE_VALUES: SentenceValues = { person: "Mira Vale", couple: "Mira Vale and Tom Ash", date: "12 Mar 1870", place: "Oakford", value: "a cooper" };

export const DEFAULT_SENTENCE = "[person] <[value] >< on [date]>< in [place]>.";

export const SENTENCE_HINT =
  "Use [person] or [couple], [date], [place] and [value]; narrative reports also fill [pronoun], [possessive], [age], [spouse] and [description]. Text in < > is left out when a value it uses is empty.";

const FIELD = /\[(person|couple|date|place|value)\]/g;

function fill(text: string, values: SentenceValues): { text: string; empty: boolean } {
  let empty = false;
  const filled = text.replace(FIELD, (_, name: keyof SentenceValues) => {
    const value = values[name];
    if (!value) empty = true;
    return value;
  });
  return { text: filled, empty };
}

export function renderSentence(format: string, values: SentenceValues): string {
  const kept = format.replace(/<([^<>]*)>/g, (_, inner: string) => {
    const part = fill(inner, values);
    return part.empty ? "" : part.text;
  });
  return fill(kept, values).text.trim();
}

/** The two preview lines: with every sample value, and without date or place. For a shared type the couple stands for the person. */
export function sentencePreviews(format: string, shared: boolean): { full: string; bare: string } {
  const values = shared ? { ...SAMPLE_VALUES, person: SAMPLE_VALUES.couple } : SAMPLE_VALUES;
  const shown = (text: string) => text || "—";
  return { full: shown(renderSentence(format, values)), bare: shown(renderSentence(format, { ...values, date: "", place: "" })) };
}

export const FACT_CLASSES: [string, string][] = [
  ["person_event", "Individual event"],
  ["person_attribute", "Individual fact"],
  ["relationship_event", "Shared event"],
  ["relationship_attribute", "Shared fact"],
];
