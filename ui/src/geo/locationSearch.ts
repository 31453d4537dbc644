// Finding coordinates for a place name: the built-in locality index first,
// the online geocoder only when the user has allowed it or asks once; the
// ranking that decides whether a found location may be saved without
// asking; and the short texts that say how a place was located.
import { localPlaceSearch } from "../api/commands";
import { coordinateText, hasCoordinates, roundCoordinate, type Located } from "./coordinates";
import { geocode, LocationSearchError, normalizePart, queryParts, sameLocation } from "./geocoder";
import type { AutoLocationState, LocationMatch, LocationResult } from "./locationMatch";
import { onlineServices } from "./onlineServices";
import { contextOf, type PlaceContext, type TreeKnowledge } from "./placeContext";

export const SHORT_QUERY_TEXT = "Enter at least two characters to find a location.";
const TIMEOUT_TEXT = "Location search timed out. Try again or enter coordinates manually.";
export const NETWORK_TEXT = "Cannot reach location search. Check your connection or enter coordinates manually.";

export interface SearchOptions {
  /** Searches online this once, whatever the switch says. */
  online?: boolean;
}

/** Whether this search will ask the online geocoder. */
export function searchesOnline(options: SearchOptions = {}): boolean {
  return options.online === true || onlineServices().onlineSearch;
}

const abortedError = (signal: AbortSignal) => (signal.reason instanceof Error ? signal.reason : new DOMException("The search was cancelled.", "AbortError"));

function localMatches(rows: unknown): LocationMatch[] {
  if (!Array.isArray(rows)) return [];
  return (rows as Partial<LocationMatch>[])
    .filter((row) => typeof row.label === "string" && hasCoordinates(row))
    .map((row) => ({
      label: row.label!,
      latitude: row.latitude!,
      longitude: row.longitude!,
      country_code: typeof row.country_code === "string" && /^[A-Z]{2}$/.test(row.country_code) ? row.country_code : null,
      exact: row.exact === true,
      approximate: row.approximate === true,
    }));
}

export async function searchLocations(
  query: string,
  signal?: AbortSignal,
  early?: (matches: LocationMatch[]) => void,
  options: SearchOptions = {},
): Promise<LocationMatch[]> {
  const trimmed = query.trim();
  if (trimmed.length < 2) throw new LocationSearchError(SHORT_QUERY_TEXT, "refused");
  let local: LocationMatch[] = [];
  try {
    local = localMatches(await localPlaceSearch({ query: trimmed }));
  } catch {
    local = [];
  }
  if (signal?.aborted) throw abortedError(signal);
  early?.(local);
  if (!searchesOnline(options)) return local;
  if (globalThis.navigator?.onLine === false) {
    if (options.online && !local.some((match) => match.exact)) throw new LocationSearchError(NETWORK_TEXT, "network");
    return local;
  }
  let online: LocationMatch[];
  try {
    online = await geocode(trimmed, signal);
  } catch (failure) {
    if (signal?.aborted) throw abortedError(signal);
    if (local.length > 0) return local;
    throw failure;
  }
  const fresh = online.filter((match) => !local.some((other) => sameLocation(other, match)));
  return [...local.filter((match) => !match.approximate), ...fresh, ...local.filter((match) => match.approximate)];
}

const COUNTRY_ALIASES: Record<string, string> = {
  usa: "us",
  "united states of america": "us",
  uk: "gb",
  "united kingdom": "gb",
  "great britain": "gb",
};

interface RankedMatch {
  match: LocationMatch;
  score: number;
  locality: boolean;
  country: boolean;
}

/** The matches that are not approximate, best first, ties in their order. */
function rankMatches(name: string, matches: readonly LocationMatch[]): RankedMatch[] {
  const parts = queryParts(name).map(normalizePart).filter((part) => part !== "");
  const first = parts[0] ?? "";
  const country = parts.length >= 2 ? parts[parts.length - 1]! : null;
  const countryCode = country === null ? null : (COUNTRY_ALIASES[country] ?? country);
  const middle = parts.slice(1, -1);
  return matches
    .filter((match) => !match.approximate)
    .map((match) => {
      const [own = "", ...others] = queryParts(match.label).map(normalizePart);
      const locality = own === first;
      const inCountry = country !== null && (others.includes(country) || countryCode === match.country_code?.toLowerCase());
      const middleCount = middle.filter((part) => others.includes(part)).length;
      return { match, score: (locality ? 100 : 0) + (inCountry ? 10 : 0) + middleCount, locality, country: inCountry };
    })
    .map((ranked, index) => ({ ranked, index }))
    .sort((a, b) => b.ranked.score - a.ranked.score || a.index - b.index)
    .map(({ ranked }) => ranked);
}

/** The location for a place name and whether it may be saved without asking, or null when nothing was found. */
export async function locatePlaceName(name: string, signal?: AbortSignal, options: SearchOptions = {}): Promise<LocationResult | null> {
  const matches = await searchLocations(name, signal, undefined, options);
  if (matches.length === 0) return null;
  if (matches.every((match) => match.approximate)) return { matches, confident: false, saveable: false, approximate: true };
  const ranked = rankMatches(name, matches);
  const best = ranked[0]!;
  const confident = best.locality && (queryParts(name).length < 2 || best.country);
  const localCount = matches.filter((match) => !match.online).length;
  const saveable = best.match.online === true || best.match.exact || (confident && localCount === 1);
  return {
    matches: [...ranked.map((entry) => entry.match), ...matches.filter((match) => match.approximate)],
    confident,
    saveable,
    approximate: false,
  };
}

/**
 * Whether what the tree knows of the place says the match is another place:
 * its recorded country differs; the place is a single name the tree uses
 * as a jurisdiction ("Prague, Bohemia") and the match is a locality, not the
 * index's exact answer for that area; or the match's country is none of the
 * countries of the place's persons and families ("Castile" for a queen of
 * England). A match the context picked among namesakes is never contradicted
 * by the tree's jurisdictions. A lone town of the name is the place only
 * when the context names the town's own division: neither a country in
 * common nor the want of any context tells an old province or region
 * ("Anjou", "Bohemia", "Lorraine", also "Anjou" of "Angers, Anjou, France")
 * from the one small town of its name the index knows. A lone match whose
 * label names no division (a well-known city and its country) is judged by
 * the country alone.
 */
function contradictsPlace(place: PlaceRecord, match: LocationMatch, knowledge: TreeKnowledge, pickedAmongNamesakes: boolean): boolean {
  const recorded = place.country_code?.trim().toUpperCase();
  if (recorded && match.country_code && recorded !== match.country_code) return true;
  const parts = queryParts(place.name);
  if (parts.length !== 1 || match.online === true) return false;
  const context = contextOf(place, knowledge);
  const area = knowledge.jurisdictions.has(normalizePart(parts[0]!)) && !match.exact;
  const lone = !match.exact && !pickedAmongNamesakes;
  if (lone && (area || queryParts(match.label).length > 2)) return namedAreas(match, context, false) === 0;
  if (support(match, context) > 0) return false;
  return area || context.countries.size > 0;
}

/** The areas of the match's label after its locality, its country among them or not, that the place's context names. */
function namedAreas(match: LocationMatch, context: PlaceContext, withCountry: boolean): number {
  const areas = queryParts(match.label).slice(1);
  return (withCountry ? areas : areas.slice(0, -1)).filter((part) => context.parts.has(normalizePart(part))).length;
}

/** How much the place's context confirms the match: the areas of its label the context names, at least 1 for its country. */
function support(match: LocationMatch, context: PlaceContext): number {
  const named = namedAreas(match, context, true);
  if (named > 0) return named;
  return match.country_code !== null && context.countries.has(match.country_code) ? 1 : 0;
}

// Matches this close together are one place found twice (the index and
// the online geocoder, a city and the division of its name, or two
// spellings of one town).
const SAME_PLACE_DEGREES = 0.5;

function samePlace(a: LocationMatch, b: LocationMatch): boolean {
  return Math.abs(a.latitude - b.latitude) <= SAME_PLACE_DEGREES && Math.abs(a.longitude - b.longitude) <= SAME_PLACE_DEGREES;
}

/**
 * For a single name that several localities share ("Hanover": in Germany,
 * Jamaica and a dozen states), the match that the place's own parents and
 * the other places of its persons and families support, or null when they
 * support none or several different places; the matches keep the index's
 * order otherwise, the best-known first. The index's exact answer for a
 * country stays as it is; its answer for a first-level division (the
 * Jamaican parish Hanover) is one of the namesakes, and even beside a
 * single town of its name it is kept for review once the context lies
 * nearer that town.
 */
function supportedSharedMatch(place: PlaceRecord, result: LocationResult, context: PlaceContext): { shared: boolean; match: LocationMatch | null } {
  const parts = queryParts(place.name).map(normalizePart);
  const candidates = result.matches.filter((match) => !match.approximate);
  const exact = candidates[0]?.exact ? candidates[0] : undefined;
  const namesakes = candidates.filter((match) => match !== exact && normalizePart(queryParts(match.label)[0] ?? "") === parts[0]);
  const country = exact !== undefined && queryParts(exact.label).length < 2;
  if (parts.length !== 1 || country) return { shared: false, match: null };
  const first = candidates[0];
  const onePlace = first !== undefined && candidates.every((match) => samePlace(match, first));
  if (onePlace) return { shared: false, match: null };
  // The best supported: a county and state the context names beat a country alone.
  const supports = candidates.map((match) => support(match, context));
  const most = Math.max(0, ...supports);
  const supported = most === 0 ? [] : candidates.filter((_, index) => supports[index] === most);
  const best = supported[0];
  const agreed = best !== undefined && supported.every((match) => samePlace(match, best));
  if (namesakes.length >= 2) return { shared: true, match: agreed ? best : null };
  if (exact !== undefined && namesakes.length === 1 && most > support(exact, context)) return { shared: true, match: null };
  return { shared: false, match: null };
}

/**
 * `locatePlaceName` for a place of the tree. A single name that several
 * localities share is sure only when the place's parents or the other
 * places of its persons and families support one of them, which then comes
 * first; otherwise it is kept for review with the index's best-known
 * reading first. A contradicted best match is kept for review, never saved.
 */
export async function locatePlace(
  place: PlaceRecord,
  knowledge: TreeKnowledge,
  signal?: AbortSignal,
  options: SearchOptions = {},
): Promise<LocationResult | null> {
  let result = await locatePlaceName(place.name, signal, options);
  if (!result || result.approximate) return result;
  const shared = supportedSharedMatch(place, result, contextOf(place, knowledge));
  if (shared.shared) {
    const supported = shared.match;
    result = supported
      ? { ...result, matches: [supported, ...result.matches.filter((match) => match !== supported)], confident: true, saveable: true }
      : { ...result, confident: false, saveable: false };
  }
  if (!result.saveable || !contradictsPlace(place, result.matches[0]!, knowledge, shared.match !== null)) return result;
  return { ...result, confident: false, saveable: false };
}

function isTimeout(failure: unknown): boolean {
  return failure instanceof DOMException && failure.name === "TimeoutError";
}

export function searchErrorText(failure: unknown, signal?: AbortSignal): string {
  if (isTimeout(failure) || isTimeout(signal?.reason)) return TIMEOUT_TEXT;
  if (failure instanceof LocationSearchError && failure.kind === "network") return NETWORK_TEXT;
  if (failure instanceof TypeError) return NETWORK_TEXT;
  return failure instanceof Error ? failure.message : String(failure);
}

/** A cancellation the user caused: it reports nothing. */
export function isCancelled(failure: unknown, signal?: AbortSignal): boolean {
  return Boolean(signal?.aborted) && !isTimeout(signal?.reason) && !isTimeout(failure);
}

/** A signal that aborts with a timeout after `ms`, or when `outer` aborts. */
export function withTimeout(outer: AbortSignal | undefined, ms: number): { signal: AbortSignal; done: () => void } {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(new DOMException(TIMEOUT_TEXT, "TimeoutError")), ms);
  const cancel = () => controller.abort(outer?.reason);
  if (outer?.aborted) cancel();
  else outer?.addEventListener("abort", cancel, { once: true });
  return {
    signal: controller.signal,
    done: () => {
      clearTimeout(timer);
      outer?.removeEventListener("abort", cancel);
    },
  };
}

export interface PlaceRecord extends Located {
  id: number;
  name: string;
  display_name?: string | null;
  hierarchy?: string[];
  country_code?: string | null;
  alternate_names?: string[];
}

/** The place as saved with the match's coordinates and country code. */
export function locatedPlace(place: PlaceRecord, match: LocationMatch): PlaceRecord {
  return {
    ...place,
    latitude: roundCoordinate(match.latitude),
    longitude: roundCoordinate(match.longitude),
    country_code: match.country_code ?? place.country_code ?? null,
  };
}

/** The place's coordinates are exactly those its automatic location saved. */
export function savedAutomatically(place: Located, state: AutoLocationState | undefined): boolean {
  if (!state?.saved || !state.best || !hasCoordinates(place)) return false;
  return place.latitude === roundCoordinate(state.best.latitude) && place.longitude === roundCoordinate(state.best.longitude);
}

export function locationStatus(place: Located, state: AutoLocationState | undefined): string {
  if (hasCoordinates(place)) {
    const located = `Located · ${coordinateText(place.latitude!, place.longitude!)}`;
    if (!savedAutomatically(place, state)) return located;
    return located + (state!.confident ? " · located automatically" : " · best guess, check");
  }
  if (!state) return "Not located · lookup not tried yet";
  if (state.error !== null) return "Not located · lookup failed";
  if (state.best) {
    if (state.approximate || state.best.approximate) return "Approximate area only; not saved";
    return state.review ? "Possible match not saved; review it" : "Match found; not saved";
  }
  return state.online ? "No automatic match offline or online" : "No automatic match in the built-in index";
}

/** What an editor says when it takes a match's coordinates. */
export function usingMatchText(match: LocationMatch, extra = ""): string {
  if (match.approximate)
    return `Using the approximate location ${match.label}. It is not the place itself and stays unverified. Save place to keep this pin.`;
  return `Using coordinates for ${match.label}.${extra} Save place to keep this location.`;
}
