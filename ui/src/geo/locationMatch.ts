// A location found for a place name, from the built-in locality index or the
// online geocoder, and what the automatic location of a place remembers.

export interface LocationMatch {
  label: string;
  latitude: number;
  longitude: number;
  /** Two capital letters, or null. */
  country_code: string | null;
  /** The built-in index's one exact candidate. */
  exact: boolean;
  /** The nearest known area, not the place itself. */
  approximate: boolean;
  /** Came from the online geocoder. */
  online?: boolean;
}

export interface LocationResult {
  matches: LocationMatch[];
  confident: boolean;
  saveable: boolean;
  approximate: boolean;
}

export interface AutoLocationState {
  best: LocationMatch | null;
  alternatives: LocationMatch[];
  confident: boolean;
  saved: boolean;
  approximate: boolean;
  /** Online search was used. */
  online: boolean;
  /** Kept for the user to review instead of saved. */
  review: boolean;
  error: string | null;
}

export function autoLocationState(result: LocationResult | null, online: boolean): AutoLocationState {
  const empty = { best: null, alternatives: [], confident: false, saved: false, approximate: false, online, review: false, error: null };
  if (!result) return empty;
  const [best = null, ...alternatives] = result.matches;
  return { ...empty, best, alternatives, confident: result.confident, approximate: result.approximate };
}
