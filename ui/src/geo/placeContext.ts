// What a tree says about one of its places: the names it uses above its
// places (a name among them is an area of the tree's own, not a town), and
// for each place the other places of the persons and families that use it.
// A person born in "Hanover" who died in "Osnabrück, Hanover, Germany" says
// which Hanover is meant; a place elsewhere in the tree says nothing about it.
import { placeUsageScope } from "../api/commands";
import { normalizePart, queryParts } from "./geocoder";

/** The members of a place record that say where it lies. */
export interface ContextPlace {
  id: number;
  name: string;
  hierarchy?: string[];
  country_code?: string | null;
}

/** The other places of a place's persons and families, as normalised name parts and country codes. */
export interface PlaceContext {
  parts: ReadonlySet<string>;
  countries: ReadonlySet<string>;
}

/** What the tree knows around its places; `context` may lack a place, which then has none. */
export interface TreeKnowledge {
  jurisdictions: ReadonlySet<string>;
  context: ReadonlyMap<number, PlaceContext>;
}

/** One fact at a place as `place_usage_scope` lists it. */
export interface PlaceUsageFact {
  person_id: number | null;
  fact_place: string | null;
}

const EMPTY_CONTEXT: PlaceContext = { parts: new Set(), countries: new Set() };

function ownParts(place: ContextPlace): string[] {
  return [...queryParts(place.name), ...(place.hierarchy ?? [])];
}

function parentParts(place: ContextPlace): string[] {
  return [...queryParts(place.name).slice(1), ...(place.hierarchy ?? []).slice(1)];
}

/** The names the tree uses above its places: every part after the first of a place's name or hierarchy, normalised. */
export function treeJurisdictions(places: readonly ContextPlace[]): Set<string> {
  const names = new Set<string>();
  for (const place of places) {
    for (const parts of [queryParts(place.name), place.hierarchy ?? []]) {
      for (const part of parts.slice(1)) {
        const key = normalizePart(part);
        if (key !== "") names.add(key);
      }
    }
  }
  return names;
}

/**
 * For every place, the other places of the persons that have a fact there
 * (a family's fact counts for both partners, as the usage lists it).
 */
export function placeContexts(places: readonly ContextPlace[], usage: readonly PlaceUsageFact[]): Map<number, PlaceContext> {
  const byName = new Map<string, ContextPlace>();
  for (const place of places) byName.set(place.name, place);
  const placesOf = new Map<number, Set<ContextPlace>>();
  const personsAt = new Map<number, Set<number>>();
  for (const fact of usage) {
    const place = fact.fact_place === null ? undefined : byName.get(fact.fact_place);
    if (fact.person_id === null || place === undefined) continue;
    if (!placesOf.has(fact.person_id)) placesOf.set(fact.person_id, new Set());
    placesOf.get(fact.person_id)!.add(place);
    if (!personsAt.has(place.id)) personsAt.set(place.id, new Set());
    personsAt.get(place.id)!.add(fact.person_id);
  }
  const contexts = new Map<number, PlaceContext>();
  for (const [id, persons] of personsAt) {
    const parts = new Set<string>();
    const countries = new Set<string>();
    for (const person of persons) {
      for (const other of placesOf.get(person) ?? []) {
        if (other.id === id) continue;
        for (const part of ownParts(other)) {
          const key = normalizePart(part);
          if (key !== "") parts.add(key);
        }
        const code = other.country_code?.trim().toUpperCase();
        if (code) countries.add(code);
      }
    }
    contexts.set(id, { parts, countries });
  }
  return contexts;
}

/** The place's context: its own parents and recorded country, and the other places of its persons and families. */
export function contextOf(place: ContextPlace, knowledge: TreeKnowledge): PlaceContext {
  const around = knowledge.context.get(place.id) ?? EMPTY_CONTEXT;
  const parts = new Set(around.parts);
  for (const part of parentParts(place)) {
    const key = normalizePart(part);
    if (key !== "") parts.add(key);
  }
  const countries = new Set(around.countries);
  const code = place.country_code?.trim().toUpperCase();
  if (code) countries.add(code);
  return { parts, countries };
}

// One read of the usage per loaded list of places, however many of them
// are opened one after another.
const knowledgeOf = new WeakMap<readonly ContextPlace[], Promise<TreeKnowledge>>();

/**
 * What the tree says around each place. Without the usage (a failed read)
 * no place has a context, so no shared name is taken without review.
 */
export function treeKnowledge(tree: readonly ContextPlace[]): Promise<TreeKnowledge> {
  const known = knowledgeOf.get(tree);
  if (known) return known;
  const read = (async () => {
    let usage: PlaceUsageFact[] = [];
    try {
      const rows = await placeUsageScope({ ids: tree.map((place) => place.id) });
      if (Array.isArray(rows)) usage = rows as PlaceUsageFact[];
    } catch {
      usage = [];
    }
    return { jurisdictions: treeJurisdictions(tree), context: placeContexts(tree, usage) };
  })();
  knowledgeOf.set(tree, read);
  return read;
}
