// Small texts about a person shared by the tree boxes, the profile, the
// people index and the person pickers: initials for monograms, the death
// suffix, the name and the one-line vital summary, the cutting of names to
// fit a box, and a person's line in a list to choose from.

import { formatDate } from "../kit/dates";
import type { PersonSummary } from "./personTypes";

const wordsOf = (text: string | null | undefined) =>
  (text ?? "")
    .replace(/[()[\]"“”]/g, " ")
    .split(/\s+/)
    .filter((word) => word !== "");

/**
 * The monogram of a name from its parts: the first letter of the first given
 * name and of the surname's last word, in capitals, leaving out parentheses,
 * brackets and quotation marks; a name of one part takes its first and last
 * word (one word: its first letter); "?" for no name. A title or suffix that
 * a display name carries ("George III Hanover King of England") is no part
 * of it.
 */
export function initialsOf(name: NameParts | null | undefined): string {
  const given = wordsOf(name?.given);
  const surname = wordsOf(name?.surname);
  const words = given.length > 0 && surname.length > 0 ? [given[0]!, surname[surname.length - 1]!] : [...given, ...surname];
  const first = words[0];
  const last = words[words.length - 1];
  if (first === undefined || last === undefined) return "?";
  const letters = words.length === 1 ? [...first][0] : `${[...first][0]}${[...last][0]}`;
  return (letters ?? "?").toUpperCase();
}

export function deathSuffix(birthYear: number | null | undefined, deathYear: number | null | undefined): string {
  if (deathYear === null || deathYear === undefined) return "";
  if (birthYear === null || birthYear === undefined) return `d. ${deathYear}`;
  return ` – ${deathYear}`;
}

export interface NameParts {
  given?: string | null;
  surname?: string | null;
  preferred?: boolean;
}

/** The preferred name, else the first. */
export function preferredNameOf(person: { names?: readonly NameParts[] }): NameParts | undefined {
  const names = person.names ?? [];
  return names.find((entry) => entry.preferred) ?? names[0];
}

/** The preferred (else first) name as given name and surname. */
export function givenAndSurname(person: { names?: readonly NameParts[] }): string {
  const name = preferredNameOf(person);
  if (name === undefined) return "";
  return [name.given ?? "", name.surname ?? ""].filter((part) => part !== "").join(" ");
}

export interface FactBrief {
  tag: string;
  date?: string | null;
  place?: string | null;
  preferred?: boolean | null;
}

const VITAL_GROUPS: readonly (readonly [string, string])[][] = [
  [
    ["BIRT", "b."],
    ["CHR", "bap."],
    ["BAPM", "bap."],
  ],
  [
    ["DEAT", "d."],
    ["BURI", "bur."],
  ],
];

// The fact of a tag that was not marked as non-preferred, else any of it.
function factOfTag(facts: readonly FactBrief[], tag: string): FactBrief | undefined {
  const ofTag = facts.filter((fact) => fact.tag === tag);
  return ofTag.find((fact) => fact.preferred !== false) ?? ofTag[0];
}

/** For example "b. 12 Mar 1870, Oakford · d. 1930". */
export function vitalSummary(facts: readonly FactBrief[], formatDate: (text: string) => string): string {
  const parts: string[] = [];
  for (const group of VITAL_GROUPS) {
    for (const [tag, prefix] of group) {
      const fact = factOfTag(facts, tag);
      if (fact === undefined) continue;
      const date = fact.date ? formatDate(fact.date) : "";
      const place = (fact.place ?? "").split(",")[0]?.trim() ?? "";
      const detail = [date, place].filter((text) => text !== "").join(", ");
      if (detail !== "") parts.push(`${prefix} ${detail}`);
      break;
    }
  }
  return parts.join(" · ");
}

/** How wide a text is; counted in characters unless a drawn width is given. */
export type TextWidth = (text: string) => number;

const characterCount: TextWidth = (text) => Array.from(text).length;

/** The text when it is at most n wide, else as much of its start as fits before "…". */
export function truncateText(text: string, n: number, width: TextWidth = characterCount): string {
  if (width(text) <= n) return text;
  const characters = Array.from(text);
  const cut = (kept: number) => `${characters.slice(0, kept).join("")}…`;
  let [low, high] = [0, characters.length - 1];
  while (low < high) {
    const middle = Math.ceil((low + high) / 2);
    if (width(cut(middle)) <= n) low = middle;
    else high = middle - 1;
  }
  return cut(low);
}

/**
 * The name on one line when it fits; else the first line takes words from
 * the front while it stays within n (at least one word) and the rest forms
 * the second line, each line cut to n.
 */
export function twoLineName(text: string, n: number, width: TextWidth = characterCount): string[] {
  if (width(text) <= n) return [text];
  const words = text.split(/\s+/).filter((word) => word !== "");
  let taken = 1;
  while (taken < words.length && width(words.slice(0, taken + 1).join(" ")) <= n) taken += 1;
  const first = truncateText(words.slice(0, taken).join(" "), n, width);
  const rest = words.slice(taken).join(" ");
  return rest === "" ? [first] : [first, truncateText(rest, n, width)];
}

/** A person in a list to choose from: the name, and the birth when it is known. */
export function personChoiceLabel(person: PersonSummary): string {
  const name = person.display_name.trim() || "(unnamed)";
  return person.birth ? `${name} — b. ${formatDate(person.birth)}` : name;
}
