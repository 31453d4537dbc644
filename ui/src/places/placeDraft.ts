// The fields of the place editor as text, and the record they save as.
import { parseCoordinates, roundCoordinate } from "../geo/coordinates";
import type { PlaceRecord } from "../geo/locationSearch";

export interface PlaceDraft {
  name: string;
  displayName: string;
  countryCode: string;
  hierarchy: string;
  alternateNames: string;
  latitude: string;
  longitude: string;
}

const coordinateField = (value: number | null | undefined) => (typeof value === "number" && Number.isFinite(value) ? String(value) : "");

export function draftOf(place: PlaceRecord): PlaceDraft {
  return {
    name: place.name,
    displayName: place.display_name ?? "",
    countryCode: place.country_code ?? "",
    hierarchy: (place.hierarchy ?? []).join(", "),
    alternateNames: (place.alternate_names ?? []).join("\n"),
    latitude: coordinateField(place.latitude),
    longitude: coordinateField(place.longitude),
  };
}

export const coordinateFieldText = (value: number) => roundCoordinate(value).toFixed(6);

/** The record to save, or the coordinate error to show instead. */
export function placeToSave(place: PlaceRecord, draft: PlaceDraft): { ok: true; input: PlaceRecord } | { ok: false; error: string } {
  const coordinates = parseCoordinates(draft.latitude, draft.longitude);
  if (!coordinates.ok) return coordinates;
  const lines = (text: string, separator: string | RegExp) => text.split(separator).map((part) => part.trim()).filter((part) => part !== "");
  return {
    ok: true,
    input: {
      id: place.id,
      name: draft.name.trim(),
      display_name: draft.displayName.trim() || null,
      latitude: coordinates.latitude === null ? null : roundCoordinate(coordinates.latitude),
      longitude: coordinates.longitude === null ? null : roundCoordinate(coordinates.longitude),
      hierarchy: lines(draft.hierarchy, ","),
      country_code: draft.countryCode.trim() || null,
      alternate_names: lines(draft.alternateNames, /\r?\n/),
    },
  };
}
