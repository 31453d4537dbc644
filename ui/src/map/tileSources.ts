// The online tile servers the map may use when the user turns online map
// tiles on. Their addresses are configuration; the map only fills in the
// tile's zoom and position.
import type { MapStyle } from "../geo/onlineServices";

export interface TileSource {
  id: "street" | "satellite";
  noun: string;
  host: string;
  address: (z: number, x: number, y: number) => string;
  nativeZoom: number;
}

export const STREET_TILES: TileSource = {
  id: "street",
  noun: "street",
  host: "tile.openstreetmap.org",
  address: (z, x, y) => `https://tile.openstreetmap.org/${z}/${x}/${y}.png`,
  nativeZoom: 19,
};

export const SATELLITE_TILES: TileSource = {
  id: "satellite",
  noun: "satellite",
  host: "tiles.maps.eox.at",
  address: (z, x, y) => `https://tiles.maps.eox.at/wmts/1.0.0/s2cloudless_3857/default/g/${z}/${y}/${x}.jpg`,
  nativeZoom: 14,
};

export function tileSourceOf(style: MapStyle): TileSource | null {
  if (style === "standard") return STREET_TILES;
  if (style === "satellite") return SATELLITE_TILES;
  return null;
}

const capitalised = (word: string) => word.charAt(0).toUpperCase() + word.slice(1);

export function offlineTilesNotice(source: TileSource): string {
  return `You are offline. ${capitalised(source.noun)} tiles already shown stay; elsewhere the offline base map is shown. Your place details are still available.`;
}

export function failedTilesNotice(source: TileSource): string {
  return `Some online ${source.noun} tiles could not load; the offline base map is shown instead. Check your connection, then retry.`;
}
