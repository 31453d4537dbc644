// The People index's filter state as the tree keeps it in its "index_filter"
// setting, the conditions it stands for, and the rules of the smart-filter
// list: copy names, ancestor numbers and the history label of a change.
import type { Criterion } from "./criteria";
import { partsLabel, plainLabel, type NameIndexParts, type NameOptions } from "../persons/indexLabels";

export type FilterCondition =
  | { kind: "person"; include: boolean; personId: number }
  | { kind: "all"; include: boolean }
  | { kind: "ancestors"; personId: number; generations: number; preferredParents: boolean; preferredSpouses: boolean; descendantGenerations: number | null }
  | { kind: "descendants"; personId: number }
  | { kind: "criteria"; include: boolean; criterion: Criterion };

export type SmartFilter = {
  id: number;
  name: string;
  color: string | null;
  conditions: FilterCondition[];
};

export interface IndexFilterState {
  conditions: FilterCondition[];
  applied: boolean;
  smartId: number | null;
}

export const EMPTY_FILTER_STATE: IndexFilterState = { conditions: [], applied: false, smartId: null };

export function parseIndexFilter(text: unknown): IndexFilterState {
  if (typeof text !== "string") return EMPTY_FILTER_STATE;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return EMPTY_FILTER_STATE;
  }
  if (!value || typeof value !== "object" || Array.isArray(value)) return EMPTY_FILTER_STATE;
  const record = value as Record<string, unknown>;
  return {
    conditions: Array.isArray(record.conditions) ? (record.conditions as FilterCondition[]) : [],
    applied: Boolean(record.applied),
    smartId: typeof record.smartId === "number" ? record.smartId : null,
  };
}

export function effectiveConditions(state: IndexFilterState, filters: readonly SmartFilter[]): FilterCondition[] {
  if (state.smartId === null) return state.conditions;
  return filters.find((filter) => filter.id === state.smartId)?.conditions ?? [];
}

/** A generations entry: rounded down, 1 for anything not positive, at most 999. */
export function generationsEntry(text: string | number): number {
  const value = Math.floor(Number(text));
  if (!Number.isFinite(value) || value < 1) return 1;
  return Math.min(value, 999);
}

export function newAncestorsCondition(personId: number): FilterCondition {
  return { kind: "ancestors", personId, generations: 999, preferredParents: false, preferredSpouses: false, descendantGenerations: null };
}

/** The name of a copy: "<name> copy", else "<name> copy 2", 3, … — the first no filter has. */
export function copyName(name: string, filters: readonly SmartFilter[]): string {
  const taken = new Set(filters.map((filter) => filter.name.toLowerCase()));
  const base = `${name} copy`;
  if (!taken.has(base.toLowerCase())) return base;
  for (let n = 2; ; n += 1) if (!taken.has(`${base} ${n}`.toLowerCase())) return `${base} ${n}`;
}

function sameFilter(a: SmartFilter, b: SmartFilter): boolean {
  return a.name === b.name && a.color === b.color && JSON.stringify(a.conditions) === JSON.stringify(b.conditions);
}

/** The history label of replacing the list `before` by `after`. */
export function manageLabel(before: readonly SmartFilter[], after: readonly SmartFilter[]): string {
  const known = new Map(before.map((filter) => [filter.id, filter]));
  const kept = new Set(after.filter((filter) => filter.id > 0 && known.has(filter.id)).map((filter) => filter.id));
  const removed = before.filter((filter) => !kept.has(filter.id));
  const added = after.filter((filter) => !(filter.id > 0 && known.has(filter.id)));
  const changed = after.filter((filter) => kept.has(filter.id) && !sameFilter(filter, known.get(filter.id)!));
  if (removed.length === 1 && added.length === 0 && changed.length === 0) return `Delete Filter of Name ${removed[0]!.name}`;
  if (added.length === 1 && removed.length === 0 && changed.length === 0) return `Create Filter of Name ${added[0]!.name}`;
  if (changed.length === 1 && removed.length === 0 && added.length === 0) {
    const old = known.get(changed[0]!.id)!;
    if (old.name !== changed[0]!.name && sameFilter({ ...old, name: changed[0]!.name }, changed[0]!))
      return `Change Filter Name from ${old.name} to ${changed[0]!.name}`;
  }
  return `Edit ${removed.length + added.length + changed.length} Filter(s)`;
}

/** The filter of a name, ignoring case. */
export function filterNamed(filters: readonly SmartFilter[], name: string): SmartFilter | undefined {
  const wanted = name.trim().toLowerCase();
  return filters.find((filter) => filter.name.toLowerCase() === wanted);
}

const FAMILY_FIRST: NameOptions = { familyFirst: true, uppercaseSurnames: false, useTitles: false, marriedNames: false, akaAfterMiddle: false };

/**
 * `indexName`: the surname first, then ", " and the given names and suffix,
 * from the name's parts ("Ford, Gerald Rudolph Jr"); the display name as it
 * is while the parts are not at hand, since only they say which word is the
 * surname.
 */
export function indexName(displayName: string | null | undefined, parts: NameIndexParts | undefined): string {
  return parts ? partsLabel(parts, FAMILY_FIRST) : plainLabel(displayName ?? "");
}
