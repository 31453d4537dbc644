// What the Add relative dialog sends: the dialog's roles, their titles and
// defaults, and the `attach_relative` request built from the entries. A
// father or mother added to a one-parent set joins that set's couple, so
// the new parent completes the pair instead of starting a second set.
import { preferredParentSet } from "../../persons/relationshipLabels";
import { labelOf, type EditedPerson } from "../person/editedPerson";

export type RelativeRole = "father" | "mother" | "parents" | "spouse" | "child" | "unrelated";

export interface RelativeEntry {
  /** A chosen existing person, or null for a new one. */
  id: number | null;
  name: string;
  sex: string;
}

export interface AttachEntries {
  first: RelativeEntry;
  /** The mother of "parents". */
  second?: RelativeEntry;
  nature: string;
  status: string;
  /** The child's other parent's couple, or "none". */
  otherParent?: number | "none";
}

const TITLES: Record<RelativeRole, string> = {
  unrelated: "Add Person",
  child: "Add Child",
  spouse: "Add Spouse",
  parents: "Add Parents",
  father: "Add Father",
  mother: "Add Mother",
};

export function relativeDialogTitle(role: RelativeRole, person: EditedPerson | null): string {
  return person ? `${TITLES[role]} to ${labelOf(person)}` : TITLES[role];
}

/**
 * The person to show once the dialog has added someone: the new person when
 * they are nobody's relative, else the person the relative was added to, so
 * that "Add father" and then "Add mother" both edit the same child.
 */
export function shownAfterAdding(role: RelativeRole, personId: number | null, createdId: number): number {
  return role === "unrelated" || personId === null ? createdId : personId;
}

export function defaultRelativeSex(role: RelativeRole): string {
  if (role === "father") return "M";
  if (role === "mother") return "F";
  return "U";
}

export const PARTNERSHIP_STATUSES = [
  { value: "married", label: "Married" },
  { value: "partnered", label: "Partnered" },
  { value: "divorced", label: "Divorced" },
  { value: "annulled", label: "Annulled" },
  { value: "ongoing", label: "Ongoing" },
] as const;

const entryOf = (entry: RelativeEntry) => ({ id: entry.id, name: entry.name.trim(), sex: entry.sex });

export function attachRequest(role: Exclude<RelativeRole, "unrelated">, person: EditedPerson, entries: AttachEntries) {
  const base = { person_id: person.id, nature: entries.nature, status: entries.status };
  if (role === "spouse") return { ...base, role: "spouse", relationship_id: null, first: entryOf(entries.first), second: null };
  if (role === "child") {
    const couple = entries.otherParent === undefined || entries.otherParent === "none" ? null : entries.otherParent;
    return { ...base, role: "child", relationship_id: couple, first: entryOf(entries.first), second: null };
  }
  if (role === "parents")
    return { ...base, role: "parents", relationship_id: null, first: entryOf(entries.first), second: entries.second ? entryOf(entries.second) : null };
  const set = preferredParentSet(person.parents);
  const single = set.length === 1 ? set[0]! : null;
  const existing = single ? { id: single.person.id, name: "", sex: "U" } : null;
  const relationship_id = single ? single.relationship_id : null;
  const added = entryOf(entries.first);
  return role === "father"
    ? { ...base, role: "parents", relationship_id, first: added, second: existing }
    : { ...base, role: "parents", relationship_id, first: existing, second: added };
}

/** Whether OK may be pressed. */
export function canAttach(role: RelativeRole, entries: AttachEntries): boolean {
  const said = (entry: RelativeEntry | undefined) => Boolean(entry && (entry.id !== null || entry.name.trim() !== ""));
  if (role === "unrelated") return entries.first.name.trim() !== "";
  if (role === "parents") return said(entries.first) || said(entries.second);
  return said(entries.first);
}
