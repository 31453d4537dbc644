// How places group into the jurisdictions the user entered: a place's
// parts, whether one place lies within another, and the hierarchy tree
// the Places list shows, from the country down to the locality.
import type { PlaceRecord } from "../geo/locationSearch";

const splitParts = (parts: readonly string[]) => parts.map((part) => part.trim()).filter((part) => part !== "");

/** Most specific first: the hierarchy when there is one, else the name's comma-separated parts. */
export function placeParts(place: Pick<PlaceRecord, "name" | "hierarchy">): string[] {
  const hierarchy = splitParts(place.hierarchy ?? []);
  return hierarchy.length > 0 ? hierarchy : splitParts(place.name.split(","));
}

/** `place` lies within `other` when other's parts end its own parts (ignoring case). */
export function liesWithin(place: Pick<PlaceRecord, "name" | "hierarchy">, other: Pick<PlaceRecord, "name" | "hierarchy">): boolean {
  return partsWithin(placeParts(place), placeParts(other));
}

function partsWithin(parts: readonly string[], outer: readonly string[]): boolean {
  if (outer.length > parts.length) return false;
  const offset = parts.length - outer.length;
  return outer.every((part, index) => part.toLowerCase() === parts[offset + index]!.toLowerCase());
}

function sameParts(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && partsWithin(a, b);
}

export interface HierarchyNode {
  /** This node's part and every part above it, most specific first. */
  parts: string[];
  label: string;
  key: string;
  places: PlaceRecord[];
  children: HierarchyNode[];
}

export function placeHierarchy(places: readonly PlaceRecord[]): HierarchyNode {
  const root: HierarchyNode = { parts: [], label: "", key: "", places: [], children: [] };
  for (const place of places) {
    let node = root;
    const parts = placeParts(place);
    for (let index = parts.length - 1; index >= 0; index -= 1) {
      const part = parts[index]!;
      const lower = part.toLowerCase();
      let child = node.children.find((each) => each.parts[0]!.toLowerCase() === lower);
      if (!child) {
        const childParts = parts.slice(index);
        child = { parts: childParts, label: part, key: `/${childParts.map((each) => each.toLowerCase()).reverse().join("/")}`, places: [], children: [] };
        node.children.push(child);
      }
      node = child;
    }
    node.places.push(place);
  }
  return root;
}

export function countPlaces(node: HierarchyNode): number {
  return node.places.length + node.children.reduce((sum, child) => sum + countPlaces(child), 0);
}

/** The place matches the search text by its name, short name, other names or parts. */
export function placeMatches(place: PlaceRecord, search: string): boolean {
  const wanted = search.trim().toLowerCase();
  if (wanted === "") return true;
  const words = [place.name, place.display_name ?? "", ...(place.alternate_names ?? []), ...(place.hierarchy ?? [])];
  return words.join(" ").toLowerCase().includes(wanted);
}

/** The record a jurisdiction's parts name exactly, if any. */
export function placeOfParts(places: readonly PlaceRecord[], parts: readonly string[]): PlaceRecord | undefined {
  return places.find((place) => sameParts(placeParts(place), parts));
}

/** The stand-in record a jurisdiction is shown as. */
export function jurisdictionView(parts: readonly string[]): PlaceRecord {
  return { id: -1, name: parts.join(", "), hierarchy: [...parts], latitude: null, longitude: null, country_code: null, alternate_names: [] };
}

/** The heading of a place's page: its short name, else its first part, else its name. */
export function placeHeading(place: PlaceRecord): string {
  return place.display_name?.trim() || placeParts(place)[0] || place.name;
}
