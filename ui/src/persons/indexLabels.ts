// The texts of People index rows: the label by the user's name options, the
// years, and the short title shown until the person's tooltip is loaded.
import { yearOf, yearText } from "../kit/dates";

export interface NameOptions {
  familyFirst: boolean;
  uppercaseSurnames: boolean;
  useTitles: boolean;
  marriedNames: boolean;
  akaAfterMiddle: boolean;
}

/** The name parts `name_index_parts` answers for one person; a part the name lacks may come as null. */
export interface NameIndexParts {
  id: number;
  sex: string;
  given: string | null;
  surname: string | null;
  prefix: string | null;
  title: string | null;
  suffix: string | null;
  nickname: string | null;
  aka_fact: string | null;
  married_surname: string | null;
  /** The person's further names, in name order. */
  alternates?: readonly { given: string | null; surname: string | null }[];
}

const UNNAMED = "(unnamed)";

function joined(parts: readonly string[]): string {
  return parts.map((part) => part.trim()).filter(Boolean).join(" ");
}

/** A label from given name and surname with the extras the options allow; the surname is taken whole, particle and all. */
function nameLabel(
  given: string,
  surname: string,
  options: NameOptions,
  extras: { title?: string; suffix?: string; aka?: string; born?: string } = {},
): string {
  const upper = (text: string) => (options.uppercaseSurnames ? text.toUpperCase() : text);
  const surnamePart = upper(surname.trim());
  const front = joined([extras.title ?? "", given, extras.aka ? `(${extras.aka.trim()})` : ""]);
  const suffix = (extras.suffix ?? "").trim();
  let label: string;
  if (options.familyFirst) {
    const rest = joined([front, suffix]);
    label = surnamePart && rest ? `${surnamePart}, ${rest}` : surnamePart || rest;
  } else {
    label = joined([front, surnamePart, suffix]);
  }
  if (extras.born?.trim()) label += ` (born ${upper(extras.born.trim())})`;
  return label || UNNAMED;
}

/** The label of a person with name parts. */
export function partsLabel(parts: NameIndexParts, options: NameOptions): string {
  const surname = parts.surname ?? "";
  const marriedSurname = parts.married_surname ?? "";
  const married = options.marriedNames && parts.sex === "F" && marriedSurname.trim() !== "" && marriedSurname !== surname;
  const title = options.useTitles ? parts.prefix || parts.title || "" : "";
  const aka = options.akaAfterMiddle ? parts.nickname || parts.aka_fact || "" : "";
  return nameLabel(parts.given ?? "", married ? marriedSurname : surname, options, {
    title,
    suffix: parts.suffix ?? "",
    aka,
    born: married ? surname : undefined,
  });
}

const AKA_MARK = " (AKA)";

/**
 * The labels of a person's further entries when AKA entries are on: one for
 * each alternate name and one for the nickname (else the AKA fact) under the
 * main surname, labelled without extras and marked " (AKA)". A label the
 * person already has, its own or an earlier entry's, adds no entry.
 */
export function akaLabels(parts: NameIndexParts, options: NameOptions, ownLabel: string): string[] {
  const names = (parts.alternates ?? []).map((name) => ({ given: name.given ?? "", surname: name.surname ?? "" }));
  const alias = parts.nickname || parts.aka_fact;
  if (alias) names.push({ given: alias, surname: parts.surname ?? "" });
  const labels: string[] = [];
  for (const { given, surname } of names) {
    const bare = nameLabel(given, surname, options);
    const label = bare + AKA_MARK;
    if (bare !== ownLabel && !labels.includes(label)) labels.push(label);
  }
  return labels;
}

/**
 * The label of a person whose name parts are not at hand: the display name
 * as it is. Its words never stand in for the surname: which word is the
 * surname, a suffix or a title only the parts say.
 */
export function plainLabel(displayName: string): string {
  return displayName.trim().split(/\s+/).filter(Boolean).join(" ") || UNNAMED;
}

/** The years beside a row: "1820 – 1890", "1820", or "d. 1890" (modern); the birth year (classic). */
export function rowYears(birth: string | null | undefined, death: string | null | undefined, modern: boolean): string {
  const yearOfBirth = yearOf(birth);
  const born = yearOfBirth === undefined ? undefined : yearText(yearOfBirth);
  if (!modern) return born ?? "";
  const yearOfDeath = yearOf(death);
  const died = yearOfDeath === undefined ? undefined : yearText(yearOfDeath);
  if (born !== undefined && died !== undefined) return `${born} – ${died}`;
  if (born !== undefined) return born;
  return died !== undefined ? `d. ${died}` : "";
}

/** What `person_tooltip` answers. */
export interface PersonTip {
  name: string;
  birth_date?: string | null;
  birth_place?: string | null;
  marriage_date?: string | null;
  marriage_place?: string | null;
  spouse?: string | null;
  death_date?: string | null;
  death_place?: string | null;
}

function datePlace(date: string | null | undefined, place: string | null | undefined, formatDate: (text: string) => string): string {
  return [date ? formatDate(date) : "", place ?? ""].join(", ").replace(/^[\s,]+|[\s,]+$/g, "");
}

/** The row's tooltip: the name, then birth, marriage with the spouse, and death lines where known. */
export function tooltipText(tip: PersonTip, formatDate: (text: string) => string): string {
  const lines = [tip.name?.trim() || "(unnamed)"];
  const birth = datePlace(tip.birth_date, tip.birth_place, formatDate);
  const marriage = datePlace(tip.marriage_date, tip.marriage_place, formatDate);
  const death = datePlace(tip.death_date, tip.death_place, formatDate);
  if (birth) lines.push(`B: ${birth}`);
  if (marriage) lines.push(`M: ${marriage}`);
  if (tip.spouse) lines.push(`     (${tip.spouse})`);
  if (death) lines.push(`D: ${death}`);
  return lines.join("\n");
}
