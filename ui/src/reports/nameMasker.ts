// Masking the names of private and living persons inside free text (notes,
// descriptions) that the user typed: every way the name of a masked person
// may be written is replaced by the person's label, unless the words are an
// exception, such as an unmasked person of the same name written out in full.

import { allNameForms, nameVariants, personNameForms, type NamedPerson, type SnapshotName } from "./nameForms";
import { NameIndex, type NameEntry } from "./nameFinder";
import { looseWords, matchWords, strictKey } from "./nameText";
import { runText, type Run } from "./richText";

export type LabelOf<P> = (person: P) => string | null | undefined;

const PRIVATE_LABEL = "Private";

// The variants of each name, kept while its snapshot lives: reading the
// names of a large tree takes long, and a book made again after an edit
// needs the same ones.
const variantsOfName = new WeakMap<SnapshotName, string[][]>();

function variantsOf(name: SnapshotName): string[][] {
  let variants = variantsOfName.get(name);
  if (!variants) variantsOfName.set(name, (variants = nameVariants(name)));
  return variants;
}

/** Reads the persons' names ahead of a masker a slice at a time, pausing between slices. */
export async function readNamesInSlices(persons: readonly NamedPerson[], pause: () => Promise<void>, slice = 1000): Promise<void> {
  for (let start = 0; start < persons.length; start += slice) {
    for (const person of persons.slice(start, start + slice)) for (const name of person.names) variantsOf(name);
    await pause();
  }
}

// Every variant of every name, labelled by its person's label; a variant
// text labelled "Private" for anyone is "Private" wherever it is labelled.
function labelledEntries<P extends NamedPerson>(persons: readonly P[], labelOf: LabelOf<P>): NameEntry<P>[] {
  const entries: NameEntry<P>[] = [];
  const privateTexts = new Set<string>();
  for (const person of persons) {
    const label = labelOf(person) || null;
    for (const name of person.names) {
      for (const words of variantsOf(name)) {
        entries.push({ words, label, owner: person });
        if (label === PRIVATE_LABEL) privateTexts.add(words.join(" "));
      }
    }
  }
  for (const entry of entries) if (entry.label !== null && privateTexts.has(entry.words.join(" "))) entry.label = PRIVATE_LABEL;
  return entries;
}

export interface NameMasker {
  (text: string): string;
  spans: (runs: readonly Run[]) => Run[];
  /** The names (full, preferred) of labelled persons mentioned in a text. */
  mentioned: (text: string) => string[];
}

interface Replacement {
  start: number;
  end: number;
  label: string;
}

const wordsOf = (text: string) => matchWords(text).words.map((word) => word.loose);

/**
 * The index of the entries a text can match: only variants all of whose
 * words it writes can be found in it. Given the texts to be masked, the
 * index holds only the variants those texts can match; a text with other
 * words is looked up in the index of every variant, made when first needed.
 */
function indexFor<P>(entries: readonly NameEntry<P>[], texts: readonly string[] | undefined): (text: string) => NameIndex<P> {
  let full: NameIndex<P> | null = null;
  const everything = () => (full ??= new NameIndex(entries));
  if (texts === undefined) return everything;
  const written = new Set(texts.flatMap(wordsOf));
  const small = new NameIndex(entries.filter((entry) => entry.words.every((word) => written.has(word))));
  return (text) => (wordsOf(text).every((word) => written.has(word)) ? small : everything());
}

/**
 * The masker of the given persons. Exceptions are plain texts, or ids of
 * unmasked persons whose preferred name forms are then never masked. The
 * texts, when given, are those it will mostly be asked to mask (see
 * `indexFor`); any other text is masked the same, only slower.
 */
export function nameMasker<P extends NamedPerson>(
  persons: readonly P[],
  labelOf: LabelOf<P>,
  exceptions: readonly (string | number)[] = [],
  texts?: readonly string[],
): NameMasker {
  const entries = labelledEntries(persons, labelOf);
  const anyLabel = entries.some((entry) => entry.label !== null);
  const indexOf = indexFor(entries, texts);
  // Read when a labelled name is first found: a report's exceptions are
  // every name it shows, thousands of them, and most texts name no one.
  let excepted: Set<string> | null = null;
  const exceptedKeys = (): Set<string> => {
    if (excepted) return excepted;
    excepted = new Set<string>();
    const byId = new Map(persons.map((person) => [person.id, person]));
    for (const exception of exceptions) {
      if (typeof exception === "string") {
        excepted.add(strictKey(exception));
        continue;
      }
      const person = byId.get(exception);
      if (person && !labelOf(person)) for (const form of personNameForms(person)) excepted.add(strictKey(form));
    }
    return excepted;
  };

  const replacements = (text: string): Replacement[] =>
    indexOf(text)
      .find(text)
      .filter((match) => match.entry.label !== null && !exceptedKeys().has(match.words.map((word) => word.strict).join(" ")))
      .map((match) => ({ start: match.start, end: match.end, label: match.entry.label! }));

  const mask = ((text: string) => {
    if (!anyLabel) return text;
    let masked = "";
    let at = 0;
    for (const replacement of replacements(text)) {
      masked += text.slice(at, replacement.start) + replacement.label;
      at = replacement.end;
    }
    return masked + text.slice(at);
  }) as NameMasker;

  mask.spans = (runs) => {
    if (!anyLabel) return [...runs];
    const found = replacements(runs.map(runText).join(""));
    let offset = 0;
    return runs.map((run) => {
      const text = runText(run);
      const runStart = offset;
      offset += text.length;
      let masked = "";
      let at = runStart;
      for (const replacement of found) {
        if (replacement.end <= runStart || replacement.start >= offset) continue;
        const from = Math.max(replacement.start, runStart);
        masked += text.slice(at - runStart, from - runStart);
        if (replacement.start >= runStart) masked += replacement.label;
        at = Math.min(replacement.end, offset);
      }
      masked += text.slice(at - runStart);
      return typeof run === "string" ? masked : { ...run, text: masked };
    });
  };

  mask.mentioned = (text) => {
    const names = new Set<string>();
    for (const match of indexOf(text).find(text))
      if (match.entry.label !== null) for (const owner of match.entry.owners) names.add(personNameForms(owner)[0] ?? "");
    names.delete("");
    return [...names];
  };
  return mask;
}

/** The names (full, preferred) of labelled persons mentioned in a text. */
export function mentionedMaskedNames<P extends NamedPerson>(persons: readonly P[], labelOf: LabelOf<P>): (text: string) => string[] {
  return nameMasker(persons, labelOf).mentioned;
}

/**
 * The name forms of unmasked eligible persons that the texts write out
 * exactly where a masked person's name would also match, with those
 * persons' ids; the report builders pass the forms to the masker as
 * exceptions.
 */
export function unmaskedNamesMentioned<P extends NamedPerson>(
  persons: readonly P[],
  labelOf: LabelOf<P>,
  eligible: ReadonlySet<number>,
  texts: readonly string[],
): { ids: number[]; names: string[] } {
  const maskedVariants = new Set<string>();
  for (const person of persons)
    if (labelOf(person)) for (const name of person.names) for (const words of nameVariants(name)) maskedVariants.add(words.join(" "));

  const candidates = new Set(
    persons
      .filter((person) => eligible.has(person.id) && !labelOf(person))
      .filter((person) => allNameForms(person).some((form) => maskedVariants.has(looseWords(form).join(" ")))),
  );
  const entries: NameEntry<{ person: P; form: string; nameIndex: number }>[] = [];
  for (const person of persons) {
    person.names.forEach((name, nameIndex) => {
      for (const form of allNameForms({ id: person.id, names: [name] })) {
        const label = candidates.has(person) ? "candidate" : null;
        entries.push({ words: looseWords(form), label, owner: { person, form, nameIndex } });
      }
    });
  }
  const index = new NameIndex(entries);
  const ids = new Set<number>();
  const names = new Set<string>();
  for (const text of texts) {
    for (const match of index.find(matchWords(text))) {
      if (match.entry.label === null) continue;
      const written = match.words.map((word) => word.strict).join(" ");
      for (const { person, form, nameIndex } of match.entry.owners) {
        ids.add(person.id);
        if (strictKey(form) === written)
          for (const each of allNameForms({ id: person.id, names: [person.names[nameIndex]!] })) names.add(each);
      }
    }
  }
  return { ids: [...ids], names: [...names] };
}
