// The rows of Manage Relationships: their list keys, the choices of the type
// list and the message of an applied change.
import { CHILD_RELATIONSHIPS, COUPLE_TYPES, type Choice } from "../persons/relationshipLabels";

export type RelationshipKey =
  | { kind: "couple"; relationship_id: number }
  | { kind: "parent_child"; relationship_id: number; child_id: number; side: string };

export interface ManagedRelationship {
  key: RelationshipKey;
  person1: string;
  person2: string;
  rel_type: string;
  status: string | null;
}

export function rowKey(key: RelationshipKey): string {
  return key.kind === "couple" ? `c${key.relationship_id}` : `p${key.relationship_id}:${key.child_id}:${key.side}`;
}

/** The "Show relationships:" groups: couple types, then parent–child types. */
export const RELATIONSHIP_GROUPS: readonly { group: "couple" | "parent_child"; label: string; types: readonly Choice[] }[] = [
  { group: "couple", label: "Couple", types: COUPLE_TYPES },
  { group: "parent_child", label: "Parent / Child", types: CHILD_RELATIONSHIPS },
];

export function parseShown(value: string): { group: "couple" | "parent_child"; relType: string } {
  const [group, relType] = value.split(":") as [string, string];
  return { group: group === "parent_child" ? "parent_child" : "couple", relType: relType ?? "spouse" };
}

export function appliedMessage(changed: number): string {
  if (changed === 0) return "The selected relationships already had that type and status.";
  return `Changed ${changed} ${changed === 1 ? "relationship" : "relationships"}. Undo with Ctrl+Z.`;
}
