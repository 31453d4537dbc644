// The arithmetic of the map: the Web Mercator projection at a zoom level
// (the world is 256 × 2^zoom pixels wide), the view that shows a set of
// pins, and the online tiles that cover a view.

export interface MapView {
  latitude: number;
  longitude: number;
  zoom: number;
}

const MIN_ZOOM = 1;
const MAX_ZOOM = 18;
export const WORLD_VIEW: MapView = { latitude: 20, longitude: 0, zoom: 2 };
const MAX_LATITUDE = 85.05112878;
const TILE = 256;

export const clampZoom = (zoom: number) => Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));
export const worldSize = (zoom: number) => TILE * 2 ** zoom;

/** The pixel position of a point in the whole world at `zoom`. */
export function project(latitude: number, longitude: number, zoom: number): { x: number; y: number } {
  const size = worldSize(zoom);
  const phi = (Math.max(-MAX_LATITUDE, Math.min(MAX_LATITUDE, latitude)) * Math.PI) / 180;
  return {
    x: ((longitude + 180) / 360) * size,
    y: ((1 - Math.log(Math.tan(phi) + 1 / Math.cos(phi)) / Math.PI) / 2) * size,
  };
}

export function unproject(x: number, y: number, zoom: number): { latitude: number; longitude: number } {
  const size = worldSize(zoom);
  const n = Math.PI - (2 * Math.PI * y) / size;
  return { latitude: (180 / Math.PI) * Math.atan(Math.sinh(n)), longitude: (x / size) * 360 - 180 };
}

/** A longitude brought into -180…180. */
export function wrapLongitude(longitude: number): number {
  const wrapped = ((((longitude + 180) % 360) + 360) % 360) - 180;
  return wrapped === -180 && longitude > 0 ? 180 : wrapped;
}

/** The view that shows every point with `padding` pixels to spare, no closer than `maxZoom`. */
export function fitView(points: readonly { latitude: number; longitude: number }[], width: number, height: number, padding: number, maxZoom: number): MapView {
  if (points.length === 0) return WORLD_VIEW;
  const projected = points.map((point) => project(point.latitude, point.longitude, 0));
  const xs = projected.map((point) => point.x);
  const ys = projected.map((point) => point.y);
  const [minX, maxX, minY, maxY] = [Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys)];
  const spanX = Math.max(maxX - minX, 1e-9);
  const spanY = Math.max(maxY - minY, 1e-9);
  const fits = Math.min(Math.log2(Math.max(width - 2 * padding, 1) / spanX), Math.log2(Math.max(height - 2 * padding, 1) / spanY));
  const zoom = clampZoom(Math.min(maxZoom, Math.floor(fits)));
  const centre = unproject((minX + maxX) / 2, (minY + maxY) / 2, 0);
  return { ...centre, zoom };
}

export interface Tile {
  key: string;
  x: number;
  y: number;
  z: number;
  /** Top-left corner and size on screen. */
  left: number;
  top: number;
  size: number;
}

/** The tiles at the nearest whole zoom (at most `nativeZoom`) that cover a view of width × height. */
export function tilesFor(view: MapView, width: number, height: number, nativeZoom: number): Tile[] {
  const z = Math.max(0, Math.min(nativeZoom, Math.round(view.zoom)));
  const size = TILE * 2 ** (view.zoom - z);
  const centre = project(view.latitude, view.longitude, view.zoom);
  const originX = centre.x - width / 2;
  const originY = centre.y - height / 2;
  const count = 2 ** z;
  const tiles: Tile[] = [];
  for (let ty = Math.max(0, Math.floor(originY / size)); ty <= Math.min(count - 1, Math.floor((originY + height) / size)); ty += 1)
    for (let tx = Math.floor(originX / size); tx <= Math.floor((originX + width) / size); tx += 1) {
      const x = ((tx % count) + count) % count;
      tiles.push({ key: `${z}/${tx}/${ty}`, x, y: ty, z, left: tx * size - originX, top: ty * size - originY, size });
    }
  return tiles;
}
