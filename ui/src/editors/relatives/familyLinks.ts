// Readings of a person's parent links for the family link table: the
// parent sets in order with the preferred one marked, their names, and
// which typed child orders may be saved.
import type { EditedRelative } from "../person/editedPerson";

export interface ParentSet {
  id: number;
  preferred: boolean;
  parents: EditedRelative[];
}

export function parentSets(parents: readonly EditedRelative[]): ParentSet[] {
  const sets: ParentSet[] = [];
  for (const link of parents) {
    const set = sets.find((each) => each.id === link.relationship_id);
    if (set) {
      set.parents.push(link);
      set.preferred ||= Boolean(link.preferred);
    } else sets.push({ id: link.relationship_id, preferred: Boolean(link.preferred), parents: [link] });
  }
  return sets;
}

/** The set's names joined " and ", "(unnamed)" for a missing name; `empty` for a set without parents. */
export function parentSetName(parents: readonly EditedRelative[], empty: string): string {
  if (parents.length === 0) return empty;
  return parents.map((link) => link.person.display_name || "(unnamed)").join(" and ");
}

/** A typed child order that may be saved: a whole number of at least 1, else null. */
export function wholeOrderAtLeastOne(text: string): number | null {
  if (!/^\s*\d+\s*$/.test(text)) return null;
  const value = Number(text);
  return Number.isSafeInteger(value) && value >= 1 ? value : null;
}
