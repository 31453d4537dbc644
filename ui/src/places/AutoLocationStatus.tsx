// What the automatic location says under a place's map: the match it saved
// or kept for review, the other matches, and the offer of one online
// search when only the built-in index was asked.
import { coordinateText } from "../geo/coordinates";
import { GEOCODER_HOST } from "../geo/geocoder";
import type { AutoLocationState, LocationMatch } from "../geo/locationMatch";
import { savedAutomatically, type PlaceRecord } from "../geo/locationSearch";

export interface AutoLocationStatusProps {
  place: PlaceRecord;
  state: AutoLocationState | undefined;
  hasFieldCoordinates: boolean;
  onUse: (match: LocationMatch) => void;
  onSearchOnline: () => void;
}

export function AutoLocationStatus({ place, state, hasFieldCoordinates, onUse, onSearchOnline }: AutoLocationStatusProps) {
  if (!state) return null;
  const auto = savedAutomatically(place, state);
  if (!auto && state.saved) return null;
  const best = state.best;
  const approximate = state.approximate || Boolean(best?.approximate);
  let main = null;
  if (state.error !== null) main = <p>{`Could not locate this place automatically: ${state.error}`}</p>;
  else if (best && approximate && !hasFieldCoordinates)
    main = (
      <p>
        Approximate location only, not saved: <strong>{best.label}</strong>. The place itself was not found; this is the nearest known area and is unverified.{" "}
        <button type="button" className="link" onClick={() => onUse(best)}>
          Use as an approximate pin
        </button>
      </p>
    );
  else if (best && state.review && !hasFieldCoordinates)
    main = (
      <p>
        Possible match, not saved: <strong>{best.label}</strong>. It may be a different place with the same name.{" "}
        <button type="button" className="link" onClick={() => onUse(best)}>
          Use this location
        </button>
      </p>
    );
  else if (best && auto)
    main = (
      <p>
        {state.confident ? "Located automatically" : "Best guess — check the pin"}: <strong>{best.label}</strong>. Wrong? Choose another match, search below, or drag the pin, then save the place.
      </p>
    );
  else if (!best)
    main = (
      <p>
        {`No automatic match for this name${state.online ? ", offline or online. Search with a nearby town or set the pin on the map." : " in the built-in place index, which works offline and does not hold every small or historical place."}`}
      </p>
    );
  const offerOnline = !state.online && state.error === null && (!best || approximate);
  return (
    <div className="place-auto-status" role="status">
      {main}
      {offerOnline && (
        <p>
          Next step: online search is off.{" "}
          <button type="button" className="link" onClick={onSearchOnline}>
            Search online for this place
          </button>
          {` (needs internet; sends this name to ${GEOCODER_HOST}, this once). You can also try a nearby town below, or set the pin on the map.`}
        </p>
      )}
      {state.alternatives.length > 0 && (
        <details>
          <summary>{`Other matches (${state.alternatives.length})`}</summary>
          <ul>
            {state.alternatives.map((match) => (
              <li key={`${match.label}@${match.latitude},${match.longitude}`}>
                <button type="button" className="link" onClick={() => onUse(match)}>
                  {`${match.label} ${coordinateText(match.latitude, match.longitude)} · Use this instead`}
                </button>
              </li>
            ))}
          </ul>
        </details>
      )}
    </div>
  );
}
