// The location search panel: finds coordinates for a name in the built-in
// locality index (shown as soon as they arrive) and, when the user allows
// it or asks once, with the online geocoder. Each search cancels the one
// before it and gives up after 15 seconds.
import { useEffect, useRef, useState } from "react";
import { coordinateText } from "../geo/coordinates";
import { GEOCODER_HOST } from "../geo/geocoder";
import type { LocationMatch } from "../geo/locationMatch";
import { isCancelled, searchErrorText, searchesOnline, searchLocations, withTimeout } from "../geo/locationSearch";
import { setOnlineServices, useOnlineServices } from "../geo/onlineServices";

export interface LocationSearchProps {
  name: string;
  onPick: (match: LocationMatch) => void;
  selectionHint?: string;
}

const SEARCH_TIME_LIMIT_MS = 15_000;

interface Found {
  matches: LocationMatch[];
  online: boolean;
  done: boolean;
}

export function LocationSearch({ name, onPick, selectionHint = "Choose a match, then save the place to keep its coordinates." }: LocationSearchProps) {
  const services = useOnlineServices();
  const [query, setQuery] = useState(name);
  const [found, setFound] = useState<Found | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const running = useRef<AbortController | null>(null);

  useEffect(() => {
    setQuery(name);
    setFound(null);
    setError(null);
  }, [name]);
  useEffect(() => () => running.current?.abort(), []);

  const search = async (forceOnline = false) => {
    if (query.trim().length < 2) return;
    running.current?.abort();
    const controller = new AbortController();
    running.current = controller;
    const limit = withTimeout(controller.signal, SEARCH_TIME_LIMIT_MS);
    const online = searchesOnline({ online: forceOnline });
    setBusy(true);
    setError(null);
    setFound(null);
    try {
      const matches = await searchLocations(query, limit.signal, (early) => setFound({ matches: early, online, done: false }), { online: forceOnline });
      if (running.current === controller) setFound({ matches, online, done: true });
    } catch (failure) {
      if (running.current === controller && !isCancelled(failure, limit.signal)) {
        setError(searchErrorText(failure, limit.signal));
        setFound((before) => (before ? { ...before, done: true } : null));
      }
    } finally {
      limit.done();
      if (running.current === controller) setBusy(false);
    }
  };

  const matches = found?.matches ?? [];
  const onlyApproximate = matches.length > 0 && matches.every((match) => match.approximate);
  const onlineOffer = found?.done && !found.online && (matches.length === 0 || onlyApproximate) && (
    <p>
      Online search is off.{" "}
      <button type="button" className="link" onClick={() => void search(true)}>
        Search online for this place
      </button>
      {` (needs internet; sends this name to ${GEOCODER_HOST}, this once).`}
    </p>
  );

  return (
    <div className="location-search">
      <label className="field">
        <span className="field-label">Find coordinates</span>
        <span className="location-search__row">
          <input
            value={query}
            onChange={(event) => setQuery(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") {
                event.preventDefault();
                void search();
              }
            }}
          />
          <button type="button" disabled={busy || query.trim().length < 2} onClick={() => void search()}>
            {busy ? "Finding locations…" : "Find location"}
          </button>
        </span>
        <span className="hint">Search a city, region or country using its historical or modern name.</span>
      </label>
      <p className="hint">
        Searches the built-in locality index, which works offline. Historical labels remain unverified; only an exact modern locality match is verified. Places without coordinates are looked up automatically in this index; a small or historical place may not be in it.
      </p>
      <p className="hint">Place data from GeoNames (CC BY 4.0) and Natural Earth (public domain).</p>
      <label className="location-search__online">
        <input type="checkbox" checked={services.onlineSearch} onChange={(event) => setOnlineServices({ onlineSearch: event.target.checked })} />
        {`Also search online with Photon (needs internet). When on, place names you look up are sent to ${GEOCODER_HOST}; results are © OpenStreetMap contributors.`}
      </label>
      {error && (
        <p className="error" role="alert">
          {error}
        </p>
      )}
      {found?.done && matches.length === 0 && !error && (
        <p>{`No matching locations${found.online ? "" : " in the built-in locality index"}. Try a nearby town, add the country, or enter coordinates.`}</p>
      )}
      {found?.done && onlyApproximate && <p>This place is not in the built-in locality index. The nearest known area is offered below as an approximate, unverified location.</p>}
      {!error && onlineOffer}
      {matches.length > 0 && (
        <>
          <p className="hint">{selectionHint}</p>
          <ul className="location-search__matches" aria-label="Locations found">
            {matches.map((match) => (
              <li key={`${match.label}@${match.latitude},${match.longitude}`}>
                <button type="button" onClick={() => onPick(match)}>
                  <span className="location-search__label">{match.approximate ? `Approximate: ${match.label}` : match.label}</span>
                  <span className="location-search__meta">
                    {`${coordinateText(match.latitude, match.longitude)} · ${match.approximate ? "Area, not the place itself; unverified · Use as an approximate pin" : "Use these coordinates"}`}
                  </span>
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
    </div>
  );
}
