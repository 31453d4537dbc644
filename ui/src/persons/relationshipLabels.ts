// The vocabularies of couples and child links with their labels, and the
// rules that tell a father from a mother in a list of parents. Stored values
// come from trees made by other programs, so every reader is lenient.

import type { PersonSummary } from "./personTypes";

export interface Choice {
  value: string;
  label: string;
}

export const COUPLE_TYPES: readonly Choice[] = [
  { value: "spouse", label: "Spouse" },
  { value: "partner", label: "Partner" },
  { value: "friend", label: "Friend" },
  { value: "single", label: "Single" },
  { value: "private", label: "Private" },
  { value: "other", label: "Other" },
  { value: "unknown", label: "Unknown" },
];

export const COUPLE_STATUSES: readonly Choice[] = [
  { value: "ongoing", label: "Ongoing" },
  { value: "divorced", label: "Divorced" },
  { value: "separated", label: "Separated" },
  { value: "annulled", label: "Annulled" },
  { value: "deceased", label: "Deceased" },
  { value: "none", label: "None" },
  { value: "private", label: "Private" },
  { value: "other", label: "Other" },
  { value: "unknown", label: "Unknown" },
];

export const CHILD_RELATIONSHIPS: readonly Choice[] = [
  { value: "birth", label: "Biological" },
  { value: "adopted", label: "Adopted" },
  { value: "step", label: "Step" },
  { value: "foster", label: "Foster" },
  { value: "related", label: "Related" },
  { value: "guardian", label: "Guardian" },
  { value: "sealed", label: "Sealed" },
  { value: "private", label: "Private" },
  { value: "unknown", label: "Unknown" },
];

function labelIn(choices: readonly Choice[], value: string): string | undefined {
  return choices.find((choice) => choice.value === value)?.label;
}

export function coupleTypeLabel(type: string | null | undefined): string {
  return labelIn(COUPLE_TYPES, type ?? "") ?? "Spouse";
}

export function coupleStatusLabel(status: string | null | undefined): string {
  return labelIn(COUPLE_STATUSES, status ?? "") ?? "Ongoing";
}

export function childRelationshipLabel(type: string | null | undefined): string {
  const value = (type ?? "").toLowerCase() || "birth";
  return labelIn(CHILD_RELATIONSHIPS, value) ?? "Unknown";
}

export function normalizeCoupleType(type: string | null | undefined, status?: string | null): string {
  const value = (type ?? "").trim().toLowerCase();
  if (labelIn(COUPLE_TYPES, value) !== undefined) return value;
  return (status ?? "").toLowerCase() === "partnered" ? "partner" : "spouse";
}

export function normalizeCoupleStatus(status: string | null | undefined): string {
  const value = (status ?? "").trim().toLowerCase();
  return labelIn(COUPLE_STATUSES, value) !== undefined ? value : "ongoing";
}

/** For example "Spouse - Ongoing". */
export function coupleSummary(status: string | null | undefined, type = ""): string {
  return `${coupleTypeLabel(type)} - ${coupleStatusLabel(status)}`;
}

export type ParentRole = "father" | "mother" | "parent";

export function parentRole(sex: string | null | undefined): ParentRole {
  if (sex === "Male") return "father";
  if (sex === "Female") return "mother";
  return "parent";
}

/** Whether a parent of this role may still be added beside the recorded ones. */
export function canAddParent(parents: readonly { person: PersonSummary }[], role: "father" | "mother"): boolean {
  const sex = role === "father" ? "Male" : "Female";
  return parents.length < 2 && !parents.some((parent) => parent.person.sex === sex);
}

/** The entries of one parent set: the preferred entry's set, else the first entry's. */
export function preferredParentSet<T extends { relationship_id: number; preferred?: boolean }>(entries: readonly T[]): T[] {
  const chosen = entries.find((entry) => entry.preferred) ?? entries[0];
  if (chosen === undefined) return [];
  return entries.filter((entry) => entry.relationship_id === chosen.relationship_id);
}

/** Anything with a person and maybe the role its link fixes. */
export interface ParentLike {
  person: { sex: string };
  slot?: string | null;
}

function sexRank(sex: string): number {
  if (sex === "Male") return 0;
  if (sex === "Female") return 2;
  return 1;
}

/** Parents in the order the family is read out: men first, then unknown or other, women last. */
export function parentsMaleFirst<T extends ParentLike>(entries: readonly T[]): T[] {
  return [...entries].sort((a, b) => sexRank(a.person.sex) - sexRank(b.person.sex));
}

/**
 * The father and the mother of a parent list, either of which may be
 * missing. A link that fixes the role wins over sex only where sex leaves
 * the choice open.
 */
export function pickFatherMother<T extends ParentLike>(entries: readonly T[]): [T | undefined, T | undefined] {
  if (entries.some((entry) => entry.slot)) {
    const [first, second] = entries;
    if (first === undefined) return [undefined, undefined];
    if (second === undefined) {
      const sex = first.person.sex;
      const isMother = sex === "Female" || (sex !== "Male" && first.slot === "mother");
      return isMother ? [undefined, first] : [first, undefined];
    }
    const [father, mother] = [first, second].sort((a, b) => sexRank(a.person.sex) - sexRank(b.person.sex));
    return [father, mother];
  }
  let father = entries.find((entry) => entry.person.sex === "Male");
  let mother = entries.find((entry) => entry.person.sex === "Female");
  const rest = entries.filter((entry) => entry !== father && entry !== mother);
  if (father === undefined && mother === undefined && rest.length === 1) return [rest[0], undefined];
  father ??= rest.shift();
  mother ??= rest.shift();
  return [father, mother];
}
