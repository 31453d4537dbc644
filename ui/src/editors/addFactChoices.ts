// The Add Fact dialog's choices and what adding one sends: NAME and SEX are
// never offered, shared facts need a couple, and a new fact is preferred
// when it is shared or the first of its tag.

import { isSharedType, type FactTypeRow } from "./quickEditorView";
import type { FactInput, FactOwner } from "./factSave";

export type FactRestriction = "individual" | "shared" | null;

export const SHARED_NEEDS_SPOUSE = "A shared fact belongs to a couple. Add a spouse first, then add this fact.";

/**
 * The types on offer, each name once: of two types with one name (the
 * catalogue's two Military Service tags) the first listed is offered.
 */
export function addFactChoices(types: readonly FactTypeRow[], restriction: FactRestriction, search: string): FactTypeRow[] {
  const query = search.trim().toLowerCase();
  const listed = new Set<string>();
  return types.filter((type) => {
    if (type.tag === "NAME" || type.tag === "SEX") return false;
    if (restriction === "individual" && isSharedType(type)) return false;
    if (restriction === "shared" && !isSharedType(type)) return false;
    const name = type.name.toLowerCase();
    if (listed.has(name)) return false;
    listed.add(name);
    return name.includes(query);
  });
}

export function factTypeKind(type: FactTypeRow): "Shared" | "Individual" {
  return isSharedType(type) ? "Shared" : "Individual";
}

/** The fact input of a new empty fact, or null when a shared type has no couple to belong to. */
export function newFactInput(
  type: FactTypeRow,
  personId: number,
  coupleId: number | null,
  personFacts: readonly { tag: string }[],
): FactInput | null {
  const shared = isSharedType(type);
  if (shared && coupleId === null) return null;
  const owner: FactOwner = shared ? { kind: "relationship", id: coupleId! } : { kind: "person", id: personId };
  return {
    owner,
    tag: type.tag,
    date_text: null,
    place: null,
    description: null,
    status: null,
    preferred: shared || !personFacts.some((fact) => fact.tag === type.tag),
    private: false,
  };
}
