// The ways a person's name is written: the full name, the surname-first
// form, and the word lists under which the name may be found in free text.

import { looseWords } from "./nameText";

export interface SnapshotName {
  prefix?: string | null;
  given?: string | null;
  surname?: string | null;
  suffix?: string | null;
  nickname?: string | null;
  preferred?: boolean;
  kind?: string | null;
}

export interface NamedPerson {
  id: number;
  names: readonly SnapshotName[];
}

const joinWords = (...parts: (string | null | undefined)[]) =>
  parts
    .map((part) => (part ?? "").trim())
    .filter((part) => part !== "")
    .join(" ");

export function fullName(name: SnapshotName): string {
  return joinWords(name.prefix, name.given, name.surname, name.suffix);
}

/** The full name and, with a surname and something else, "Surname, Prefix Given Suffix". */
export function nameForms(name: SnapshotName): string[] {
  const forms = [fullName(name)];
  const surname = (name.surname ?? "").trim();
  const rest = joinWords(name.prefix, name.given, name.suffix);
  if (surname !== "" && rest !== "") forms.push(`${surname}, ${rest}`);
  return forms.filter((form) => form !== "");
}

export function preferredName(person: NamedPerson): SnapshotName | undefined {
  return person.names.find((name) => name.preferred) ?? person.names[0];
}

export function personNameForms(person: NamedPerson): string[] {
  const name = preferredName(person);
  return name ? nameForms(name) : [];
}

export function allNameForms(person: NamedPerson): string[] {
  return person.names.flatMap(nameForms);
}

/** The word lists (loose words) under which a name may be found in text. */
export function nameVariants(name: SnapshotName, tokenize: (text: string) => string[] = looseWords): string[][] {
  const [prefix, given, surname, suffix, nickname] = [name.prefix, name.given, name.surname, name.suffix, name.nickname].map(
    (part) => tokenize(part ?? ""),
  ) as [string[], string[], string[], string[], string[]];
  const variants: string[][] = [[...prefix, ...given, ...surname, ...suffix]];
  const others = [...prefix, ...given, ...suffix];
  if (surname.length > 0 && others.length > 0) variants.push([...surname, ...prefix, ...given, ...suffix]);
  if (surname.length > 0) {
    for (const words of [given, given.slice(0, 1), nickname]) {
      if (words.length === 0) continue;
      variants.push([...words, ...surname], [...surname, ...words]);
    }
  }
  const seen = new Set<string>();
  return variants.filter((words) => {
    const key = words.join(" ");
    if (words.length === 0 || seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}
