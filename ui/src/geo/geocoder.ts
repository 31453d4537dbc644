// The online geocoder (of the Photon kind) that the location search asks
// only when the user allows it. A query of several comma-separated parts is
// tried in shortened forms until one answers with the query's own locality;
// answers are kept for the page's life so a repeated lookup sends nothing.
import { hasCoordinates } from "./coordinates";
import type { LocationMatch } from "./locationMatch";

/** The geocoder's address; only the request and answer forms below are relied on. */
const GEOCODER_ENDPOINT = "https://photon.komoot.io/api/";
export const GEOCODER_HOST = new URL(GEOCODER_ENDPOINT).host;

const LAYERS = ["locality", "district", "city", "county", "state", "country"] as const;
const MAX_VARIANTS_BEFORE_LAST = 7;
const MAX_MATCHES = 5;
const CACHE_SIZE = 50;

const BUSY_TEXT = "Location search is busy. Wait a moment and try again.";
const UNAVAILABLE_TEXT = "Location search is unavailable. Try again later or enter coordinates manually.";
const INVALID_TEXT = "Location search returned an invalid response. Try again later.";

/** A failed search; `network` when the service could not be reached at all. */
export class LocationSearchError extends Error {
  constructor(
    message: string,
    readonly kind: "network" | "busy" | "unavailable" | "invalid" | "refused",
    readonly status?: number,
  ) {
    super(message);
    this.name = "LocationSearchError";
  }
}

/** Lower case, without accents, every run of other characters one blank. */
export function normalizePart(text: string): string {
  return text
    .normalize("NFD")
    .replace(/\p{M}/gu, "")
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]+/gu, " ")
    .trim();
}

export function queryParts(query: string): string[] {
  return query
    .split(",")
    .map((part) => part.trim().replace(/\s+/g, " "))
    .filter((part) => part !== "");
}

/** The forms of a query to try, the broadest last. */
export function queryVariants(query: string): string[] {
  const parts = queryParts(query);
  if (parts.length < 3) return [parts.join(", ")];
  const first = parts[0]!;
  const last = parts[parts.length - 1]!;
  const finalVariant = `${first}, ${last}`;
  const variants: string[] = [];
  const add = (variant: string[]) => {
    const text = variant.join(", ");
    if (text !== finalVariant && !variants.includes(text)) variants.push(text);
  };
  add(parts);
  for (let middle = parts.length - 2; middle >= 1; middle -= 1) add(parts.filter((_, index) => index !== middle));
  for (let middle = parts.length - 2; middle >= 1; middle -= 1) add([first, parts[middle]!, last]);
  return [...variants.slice(0, MAX_VARIANTS_BEFORE_LAST), finalVariant];
}

const cache = new Map<string, LocationMatch[]>();

export function clearGeocoderCache(): void {
  cache.clear();
}

function geocoderAddress(variant: string): string {
  const params = new URLSearchParams({ q: variant, limit: String(MAX_MATCHES), lang: "en" });
  for (const layer of LAYERS) params.append("layer", layer);
  return `${GEOCODER_ENDPOINT}?${params.toString()}`;
}

const textOf = (value: unknown) => (typeof value === "string" ? value.trim() : "");

/** The matches of a GeoJSON feature collection. */
function parseGeocoderAnswer(answer: unknown): LocationMatch[] {
  const collection = answer as { type?: unknown; features?: unknown } | null;
  if (!collection || collection.type !== "FeatureCollection" || !Array.isArray(collection.features))
    throw new LocationSearchError(INVALID_TEXT, "invalid");
  const matches: LocationMatch[] = [];
  for (const feature of collection.features as { geometry?: { type?: unknown; coordinates?: unknown }; properties?: Record<string, unknown> }[]) {
    const coordinates = feature?.geometry?.coordinates;
    const properties = feature?.properties;
    if (feature?.geometry?.type !== "Point" || !properties || typeof properties !== "object" || !Array.isArray(coordinates)) continue;
    const [longitude, latitude] = coordinates as unknown[];
    const position = { latitude: latitude as number, longitude: longitude as number };
    if (!hasCoordinates(position)) continue;
    const words: string[] = [];
    for (const key of ["name", "street", "city", "county", "state", "country"]) {
      const word = textOf(properties[key]);
      if (word !== "" && !words.includes(word)) words.push(word);
    }
    if (words.length === 0) continue;
    const code = textOf(properties.countrycode);
    const match: LocationMatch = {
      label: words.join(", "),
      ...position,
      country_code: /^[A-Za-z]{2}$/.test(code) ? code.toUpperCase() : null,
      exact: false,
      approximate: false,
      online: true,
    };
    if (!matches.some((other) => sameLocation(other, match))) matches.push(match);
    if (matches.length === MAX_MATCHES) break;
  }
  return matches;
}

export function sameLocation(a: LocationMatch, b: LocationMatch): boolean {
  return a.label === b.label && a.latitude === b.latitude && a.longitude === b.longitude;
}

async function request(variant: string, signal?: AbortSignal): Promise<LocationMatch[]> {
  const address = geocoderAddress(variant);
  const kept = cache.get(address);
  if (kept) return kept;
  let response: Response;
  try {
    response = await fetch(address, { credentials: "omit", referrerPolicy: "no-referrer", signal });
  } catch (failure) {
    if (signal?.aborted) throw signal.reason ?? failure;
    throw new LocationSearchError("Failed to fetch", "network");
  }
  if (response.status === 429) throw new LocationSearchError(BUSY_TEXT, "busy", 429);
  if (!response.ok) throw new LocationSearchError(UNAVAILABLE_TEXT, "unavailable", response.status);
  let answer: unknown;
  try {
    answer = await response.json();
  } catch {
    throw new LocationSearchError(INVALID_TEXT, "invalid");
  }
  const matches = parseGeocoderAnswer(answer);
  cache.set(address, matches);
  if (cache.size > CACHE_SIZE) cache.delete(cache.keys().next().value!);
  return matches;
}

/** Searches the online geocoder, trying the query's shorter forms in turn. */
export async function geocode(query: string, signal?: AbortSignal): Promise<LocationMatch[]> {
  const variants = queryVariants(query);
  const key = normalizePart(queryParts(variants[0]!)[0] ?? "");
  const lastVariant = variants[variants.length - 1]!;
  for (const [index, variant] of variants.entries()) {
    const last = index === variants.length - 1;
    let matches: LocationMatch[];
    try {
      matches = await request(variant, signal);
    } catch (failure) {
      if (!last && failure instanceof LocationSearchError && (failure.status ?? 0) >= 500) return request(lastVariant, signal);
      throw failure;
    }
    if (last) return matches;
    const own = matches.filter((match) => normalizePart(queryParts(match.label)[0] ?? "") === key);
    if (own.length > 0) return own;
  }
  return [];
}
