// Coordinates as the places screens read, check and save them.

export interface Located {
  latitude?: number | null;
  longitude?: number | null;
}

export function hasCoordinates(place: Located): boolean {
  const { latitude, longitude } = place;
  return (
    typeof latitude === "number" &&
    typeof longitude === "number" &&
    Number.isFinite(latitude) &&
    Number.isFinite(longitude) &&
    Math.abs(latitude) <= 90 &&
    Math.abs(longitude) <= 180
  );
}

export const ONE_COORDINATE_TEXT = "Enter both coordinates, or leave both blank.";
export const COORDINATE_RANGE_TEXT = "Latitude must be −90…90; longitude −180…180.";

export type ParsedCoordinates = { ok: true; latitude: number | null; longitude: number | null } | { ok: false; error: string };

export function parseCoordinates(latitudeText: string, longitudeText: string): ParsedCoordinates {
  const latitude = latitudeText.trim();
  const longitude = longitudeText.trim();
  if (latitude === "" && longitude === "") return { ok: true, latitude: null, longitude: null };
  if (latitude === "" || longitude === "") return { ok: false, error: ONE_COORDINATE_TEXT };
  const parsed = { latitude: Number(latitude), longitude: Number(longitude) };
  if (!hasCoordinates(parsed)) return { ok: false, error: COORDINATE_RANGE_TEXT };
  return { ok: true, ...parsed };
}

export function roundCoordinate(value: number): number {
  return Math.round(value * 1e6) / 1e6;
}

/** Latitude and longitude with 5 decimals, as every status line shows them. */
export function coordinateText(latitude: number, longitude: number): string {
  return `${latitude.toFixed(5)}, ${longitude.toFixed(5)}`;
}
