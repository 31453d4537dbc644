// Which historical events belong beside a life: those of the whole world
// and those of the lands the life was lived in, judged by the places of the
// person's facts. An English or German life is not told American history.
import { normalizePart } from "../geo/geocoder";

// Other names a place part goes by, so that "Boston, USA" lies in "United
// States" and "Leeds, England" in "Europe".
const ALSO_NAMED: Record<string, readonly string[]> = {
  usa: ["united states", "north america"],
  us: ["united states", "north america"],
  "u s a": ["united states", "north america"],
  "united states of america": ["united states", "north america"],
  america: ["united states", "north america"],
  "united states": ["north america"],
  canada: ["north america"],
  mexico: ["north america"],
  uk: ["united kingdom", "europe"],
  "great britain": ["united kingdom", "europe"],
  britain: ["united kingdom", "europe"],
  england: ["united kingdom", "europe"],
  scotland: ["united kingdom", "europe"],
  wales: ["united kingdom", "europe"],
  "northern ireland": ["united kingdom", "europe"],
  "united kingdom": ["europe"],
  india: ["south asia"],
  pakistan: ["south asia"],
  bangladesh: ["south asia"],
  "south korea": ["korea"],
  "north korea": ["korea"],
};

const EUROPE = [
  "albania", "austria", "belgium", "bohemia", "bulgaria", "croatia", "czechia", "czech republic", "denmark", "estonia",
  "finland", "france", "germany", "greece", "hungary", "iceland", "ireland", "italy", "latvia", "lithuania",
  "luxembourg", "netherlands", "holland", "norway", "poland", "portugal", "prussia", "romania", "russia", "serbia",
  "slovakia", "slovenia", "spain", "sweden", "switzerland", "ukraine", "bavaria", "saxony", "hanover", "wurttemberg",
];
for (const land of EUROPE) ALSO_NAMED[land] = [...(ALSO_NAMED[land] ?? []), "europe"];

// Places that are no land's: an event there (the Titanic at sea, the Moon
// landing) is the whole world's.
const EVERYWHERE = new Set(["", "worldwide", "world", "moon"]);
const atSea = (part: string) => part.endsWith(" ocean") || part.endsWith(" sea");

/** The areas the places of a life lie in: their parts and what those parts are also called. */
export function lifeAreas(places: readonly (string | null | undefined)[]): Set<string> {
  const areas = new Set<string>();
  for (const place of places) {
    for (const part of (place ?? "").split(",")) {
      const name = normalizePart(part);
      if (name === "") continue;
      areas.add(name);
      for (const other of ALSO_NAMED[name] ?? []) areas.add(other);
    }
  }
  return areas;
}

/**
 * Whether an event concerns a life lived in the given areas: a worldwide
 * event or one at sea always, another when one of its place's parts is one
 * of the areas.
 * A life without any place gives nothing to go by, and every event stays.
 */
export function concernsLife(eventPlace: string | null | undefined, areas: ReadonlySet<string>): boolean {
  const parts = (eventPlace ?? "").split(",").map(normalizePart);
  if (parts.every((part) => EVERYWHERE.has(part) || atSea(part)) || areas.size === 0) return true;
  return parts.some((part) => areas.has(part));
}
