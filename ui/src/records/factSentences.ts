// One English sentence about a fact of a person or couple, for the
// narrative reports and the fact type editor: the fact type's own template
// when it is valid, else the built-in one of its tag, else a general one.
// The first sentence about a person names them in full, the later ones say
// "He" or "She".

import { fillTemplate, isValidTemplate } from "./sentenceTemplates";

const PLACE_SENTENCE = (verb: string, placeWord = "in") => `[person] ${verb}< on [date]>< ${placeWord} [place]>.`;
const COUPLE_SENTENCE = (verb: string) => `[couple] ${verb}< on [date]>< in [place]>.`;

const BUILT_IN_TEMPLATES: Readonly<Record<string, string>> = {
  BIRT: PLACE_SENTENCE("was born"),
  DEAT: PLACE_SENTENCE("died"),
  BURI: PLACE_SENTENCE("was buried"),
  CREM: PLACE_SENTENCE("was cremated"),
  CHR: PLACE_SENTENCE("was christened"),
  BAPM: PLACE_SENTENCE("was baptized"),
  ADOP: PLACE_SENTENCE("was adopted"),
  CONF: PLACE_SENTENCE("was confirmed"),
  GRAD: PLACE_SENTENCE("graduated"),
  EDUC: "[person] pursued education< [value]>< on [date]>< in [place]>.",
  OCCU: "[person] worked as [value]< on [date]>< in [place]>.",
  RESI: PLACE_SENTENCE("resided"),
  IMMI: PLACE_SENTENCE("immigrated", "to"),
  EMIG: PLACE_SENTENCE("emigrated", "from"),
  NATU: PLACE_SENTENCE("was naturalized"),
  CENS: PLACE_SENTENCE("appeared in a census"),
  MILI: PLACE_SENTENCE("served in the military"),
  _MILT: PLACE_SENTENCE("served in the military"),
  WILL: "[person] signed a will< on [date]>.",
  PROB: "[person]'s estate was probated< on [date]>< in [place]>.",
  RETI: PLACE_SENTENCE("retired"),
  ARVL: PLACE_SENTENCE("arrived"),
  DPRT: PLACE_SENTENCE("departed", "from"),
  DSCR: "[person] was described as [value].",
  _DCAUSE: "[person] died of [value].",
  NATI: "[person] was of [value] nationality.",
  RELI: "[person] practiced [value].",
  BAPL: PLACE_SENTENCE("was baptized in the LDS church"),
  CONL: PLACE_SENTENCE("was confirmed in the LDS church"),
  ENDL: PLACE_SENTENCE("received an LDS endowment"),
  SLGC: PLACE_SENTENCE("was sealed to parents"),
  _INIT: PLACE_SENTENCE("received the LDS initiatory ordinance"),
  _MISN: PLACE_SENTENCE("served an LDS mission"),
  SLGS: COUPLE_SENTENCE("were sealed"),
  MARR: COUPLE_SENTENCE("were married"),
  ENGA: COUPLE_SENTENCE("became engaged"),
  DIV: COUPLE_SENTENCE("were divorced"),
  _SEPR: COUPLE_SENTENCE("separated"),
};

/** The template for a fact type without one of its own: "[possessive] military service was recorded…". */
export function generalTemplate(typeName: string | null | undefined): string {
  const name = (typeName ?? "")
    .trim()
    .split(/\s+/)
    .map((word) => (/^\p{Lu}\p{Ll}+$/u.test(word) ? word.toLowerCase() : word))
    .join(" ");
  return `[possessive] ${name || "fact"} was recorded< as [value]>< on [date]>< in [place]>.`;
}

export interface DatePhrase {
  preposition: "on" | "in" | "";
  text: string;
}

const QUALIFIERS: readonly [RegExp, string][] = [
  [/^(?:abt\.?|about|circa|ca\.?|c\.)\s+/i, "about"],
  [/^(?:bef\.?|before)\s+/i, "before"],
  [/^(?:aft\.?|after)\s+/i, "after"],
  [/^(?:cal\.?|calculated)\s+/i, "calculated"],
  [/^(?:est\.?|estimated)\s+/i, "estimated"],
];

const RANGE = /^(?:(?:abt|est|cal)\.?\s+)?(?:bet|btw|between)\.?\s+(.+?)(?:\s+and\s+|\s*[–—]\s*)(.+)$/i;
const PERIOD = /^from\s+(.+?)\s+to\s+(.+)$/i;
const FULL_DATES = [/^\d{1,2}[\s./-]+\p{L}/u, /^\p{L}+\.?\s+\d{1,2},?\s+\d{3,4}$/u, /^\d{3,4}-\d{1,2}-\d{1,2}$/];

/** How a formatted date reads in a sentence: "on 4 Dec 1920", "in 1920", "about 1930". */
export function datePhrase(formatted: string | null | undefined): DatePhrase {
  const date = (formatted ?? "").trim().replace(/\s+/g, " ");
  if (date === "") return { preposition: "", text: "" };
  const range = RANGE.exec(date);
  if (range) return { preposition: "", text: `between ${range[1]} and ${range[2]}` };
  const period = PERIOD.exec(date);
  if (period) return { preposition: "", text: `from ${period[1]} to ${period[2]}` };
  if (/^(?:from|to) /i.test(date)) return { preposition: "", text: date[0]!.toLowerCase() + date.slice(1) };
  for (const [pattern, word] of QUALIFIERS)
    if (pattern.test(date)) return { preposition: "", text: `${word} ${date.replace(pattern, "")}` };
  return { preposition: FULL_DATES.some((pattern) => pattern.test(date)) ? "on" : "in", text: date };
}

export interface SentencePerson {
  sex: string;
  given?: string | null;
  name: string;
}

export interface SentenceFact {
  tag: string;
  name?: string | null;
  format?: string | null;
  date?: string | null;
  place?: string | null;
  description?: string | null;
  spouse?: string | null;
  age?: string | null;
}

const PRONOUNS: Readonly<Record<string, { subject: string; possessive: string }>> = {
  Male: { subject: "he", possessive: "his" },
  Female: { subject: "she", possessive: "her" },
};

function templateFor(fact: SentenceFact): string {
  if (isValidTemplate(fact.format)) return fact.format;
  return BUILT_IN_TEMPLATES[fact.tag] ?? generalTemplate(fact.name);
}

export function factSentence(person: SentencePerson, fact: SentenceFact, fullName: boolean): string {
  const full = person.name.trim();
  const short = person.given?.trim() || full;
  const pronoun = PRONOUNS[person.sex];
  const phrase = datePhrase(fact.date);
  const spouse = fact.spouse?.trim() ?? "";

  let template = templateFor(fact).replace(/\b(?:on|in)\s+\[date\]/gi, () =>
    phrase.preposition === "" ? "[date]" : `${phrase.preposition} [date]`,
  );
  template = template.replace(/\[person\]'s/gi, "[possessive]");
  if (spouse === "") template = template.replace(/\[couple\] were/gi, "[person] was");

  const named = fullName ? full : short;
  const possessive = fullName || !pronoun ? `${named}'s` : pronoun.possessive;
  const personValue = fullName ? full : pronoun && /^\[person\]/i.test(template.trimStart()) ? pronoun.subject : short;
  const sentence = fillTemplate(template, {
    person: personValue,
    couple: spouse !== "" ? `${named} and ${spouse}` : personValue,
    spouse,
    pronoun: pronoun?.subject ?? short,
    possessive,
    date: phrase.text,
    place: fact.place ?? "",
    value: fact.description ?? "",
    description: fact.description ?? "",
    age: (fact.age ?? "").trim().replace(/^age\s+/i, "").replace(/^~/, ""),
  });
  return sentence === "" ? "" : sentence[0]!.toUpperCase() + sentence.slice(1);
}
