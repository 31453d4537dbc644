// "Resolve All Place Names": the back end's offline proposal for every
// place, which the user accepts row by row (or replaces with a candidate
// from the location search) and applies as one undoable step.
import { useEffect, useState } from "react";
import { placeResolutionApply, type Resolution } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { roundCoordinate } from "../geo/coordinates";
import type { LocationMatch } from "../geo/locationMatch";
import { LocationSearch } from "./LocationSearch";
import { formatCount } from "../kit/counts";

export interface ResolutionRow {
  id: number;
  original: string;
  standardized: string | null;
  latitude: number | null;
  longitude: number | null;
  country_code: string | null;
  verified: boolean;
  note: string;
  online: boolean;
  current: { standardized_name?: string | null; locality_verified?: boolean; latitude?: number | null; longitude?: number | null; country_code?: string | null };
  version: string;
  replace_location: boolean;
}

export interface ResolvePlacesDialogProps {
  onClose: () => void;
  onDone: (message: string) => void;
  revision: number;
}

const hasNumber = (value: number | null | undefined): value is number => typeof value === "number" && Number.isFinite(value);

function currentGeography(row: ResolutionRow): string {
  const { current } = row;
  const coordinates = hasNumber(current.latitude) && hasNumber(current.longitude) ? `${current.latitude}, ${current.longitude}` : "No coordinates";
  return `${current.standardized_name || "Unresolved"} · ${current.country_code || "No country code"} · ${coordinates}`;
}

function proposedGeography(row: ResolutionRow): string {
  const name = row.standardized ? row.standardized : row.country_code ? `Country code only: ${row.country_code}` : "No proposal";
  return hasNumber(row.latitude) && hasNumber(row.longitude) ? `${name} · ${row.latitude}, ${row.longitude}` : name;
}

/** The row offers to replace recorded values that differ from its proposal. */
function offersReplace(row: ResolutionRow): boolean {
  const { current } = row;
  const coordinatesDiffer =
    hasNumber(row.latitude) && hasNumber(row.longitude) && hasNumber(current.latitude) && hasNumber(current.longitude) && (row.latitude !== current.latitude || row.longitude !== current.longitude);
  const countryDiffers = Boolean(row.country_code && current.country_code && row.country_code !== current.country_code);
  return coordinatesDiffer || countryDiffers;
}

function withCandidate(row: ResolutionRow, match: LocationMatch): ResolutionRow {
  return {
    ...row,
    standardized: match.label,
    latitude: roundCoordinate(match.latitude),
    longitude: roundCoordinate(match.longitude),
    country_code: match.country_code,
    verified: false,
    online: true,
    note: match.approximate ? `Approximate location only (${match.label}); the locality remains unverified` : "Candidate geography only; entered historical locality remains unverified",
  };
}

export function ResolvePlacesDialog({ onClose, onDone, revision }: ResolvePlacesDialogProps) {
  const preview = useCommandQuery<ResolutionRow[]>("place_resolution_preview", {}, revision);
  const [rows, setRows] = useState<ResolutionRow[]>([]);
  const [accepted, setAccepted] = useState<ReadonlySet<number>>(new Set());
  const [replace, setReplace] = useState<ReadonlySet<number>>(new Set());
  const [searching, setSearching] = useState<number | null>(null);
  const action = useCommandAction();

  useEffect(() => {
    setRows(preview.data ?? []);
    setAccepted(new Set());
    setReplace(new Set());
    setSearching(null);
  }, [preview.data]);

  const toggle = (set: ReadonlySet<number>, id: number, on: boolean) => {
    const next = new Set(set);
    if (on) next.add(id);
    else next.delete(id);
    return next;
  };
  const apply = async () => {
    const chosen = rows.filter((row) => accepted.has(row.id)).map((row) => ({ ...row, replace_location: replace.has(row.id) }));
    const count = await action.run(() => placeResolutionApply({ rows: chosen as unknown as Resolution[] }));
    if (count === undefined) return;
    onDone(`Resolved ${formatCount(count)} place names. Historical labels preserved.`);
    onClose();
  };

  return (
    <Dialog title="Resolve All Place Names" size="wide" onClose={onClose}>
      <ErrorBanner error={preview.error ?? action.error} />
      <p>
        Review every proposal. Original and historical labels remain unchanged. Proposals come from the built-in locality index and work offline. Find other candidates also searches Photon only if you switched on online search. Only exact modern locality matches in the bundled gazetteer can be verified; other candidates remain unverified.
      </p>
      {preview.data === null && !preview.error ? (
        <p className="hint">Preparing local proposals…</p>
      ) : rows.length === 0 ? (
        <p>No places to resolve.</p>
      ) : (
        <div className="resolve-places__table">
          <table>
            <thead>
              <tr>
                <th>Accept</th>
                <th>Entered label</th>
                <th>Current geography</th>
                <th>Proposed geography</th>
                <th>Authority coverage</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((row) => (
                <tr key={row.id}>
                  <td>
                    <input
                      type="checkbox"
                      aria-label={`Accept ${row.original}`}
                      disabled={!row.standardized && !row.country_code}
                      checked={accepted.has(row.id)}
                      onChange={(event) => setAccepted((before) => toggle(before, row.id, event.target.checked))}
                    />
                  </td>
                  <td>{row.original}</td>
                  <td>{currentGeography(row)}</td>
                  <td>
                    {proposedGeography(row)}{" "}
                    <button type="button" onClick={() => setSearching(searching === row.id ? null : row.id)}>
                      Find other candidates
                    </button>
                    {searching === row.id && (
                      <LocationSearch
                        name={row.original}
                        selectionHint="Choose a candidate, then check Accept to include this row."
                        onPick={(match) => {
                          setRows((before) => before.map((each) => (each.id === row.id ? withCandidate(each, match) : each)));
                          setAccepted((before) => toggle(before, row.id, false));
                          setSearching(null);
                        }}
                      />
                    )}
                    {offersReplace(row) && (
                      <label>
                        <input type="checkbox" checked={replace.has(row.id)} onChange={(event) => setReplace((before) => toggle(before, row.id, event.target.checked))} />
                        Replace the recorded coordinates and country code. Unchecked, they are kept.
                      </label>
                    )}
                  </td>
                  <td>{row.note}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      <p className="hint">Unchecked rows are rejected. All accepted rows are applied as one undoable operation.</p>
      <div className="dialog-actions">
        <button type="button" onClick={onClose}>
          Cancel
        </button>
        <button type="button" className="primary" disabled={accepted.size === 0 || action.busy} onClick={() => void apply()}>
          Apply accepted proposals
        </button>
      </div>
    </Dialog>
  );
}
