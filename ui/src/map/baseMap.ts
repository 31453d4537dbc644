// The offline base map: countries, land borders and towns, loaded once per
// page as a separate asset (again after a failed load) and turned into SVG
// paths in world pixels at zoom 0, which the map scales to its zoom.
import { project } from "./mapView";

interface BaseMapAsset {
  source: string;
  scale: number;
  countries: { name: string; label: [number, number]; rank: number; shape: number[][][] }[];
  lakes: number[][][];
  boundaries: number[][];
  cities: [string, number, number, number][];
}

export interface MapLabel {
  name: string;
  latitude: number;
  longitude: number;
  rank: number;
  kind: "country" | "town";
}

export interface BaseMap {
  land: string;
  water: string;
  borders: string;
  countries: MapLabel[];
  towns: MapLabel[];
}

/** A flat delta-encoded ring as [latitude, longitude] pairs in degrees. */
export function decodeRing(flat: readonly number[], scale: number): [number, number][] {
  const points: [number, number][] = [];
  let longitude = 0;
  let latitude = 0;
  for (let index = 0; index + 1 < flat.length; index += 2) {
    longitude += flat[index]!;
    latitude += flat[index + 1]!;
    points.push([latitude / scale, longitude / scale]);
  }
  return points;
}

function pathOf(rings: readonly (readonly number[])[], scale: number, closed: boolean): string {
  return rings
    .map((ring) => {
      const points = decodeRing(ring, scale).map(([latitude, longitude]) => project(latitude, longitude, 0));
      const text = points.map((point, index) => `${index === 0 ? "M" : "L"}${point.x.toFixed(4)} ${point.y.toFixed(4)}`).join("");
      return closed ? `${text}Z` : text;
    })
    .join("");
}

export function buildBaseMap(asset: BaseMapAsset): BaseMap {
  const { scale } = asset;
  return {
    land: asset.countries.map((country) => country.shape.map((polygon) => pathOf(polygon, scale, true)).join("")).join(""),
    water: asset.lakes.map((lake) => pathOf(lake, scale, true)).join(""),
    borders: pathOf(asset.boundaries, scale, false),
    countries: asset.countries.map((country) => ({ name: country.name, longitude: country.label[0], latitude: country.label[1], rank: country.rank, kind: "country" })),
    towns: asset.cities
      .map(([name, longitude, latitude, rank]): MapLabel => ({ name, longitude: longitude / scale, latitude: latitude / scale, rank, kind: "town" }))
      .sort((a, b) => a.rank - b.rank),
  };
}

let loading: Promise<BaseMap> | null = null;

export function loadBaseMap(): Promise<BaseMap> {
  loading ??= import("./offlineBaseMap.json").then(
    (module) => buildBaseMap((module.default ?? module) as unknown as BaseMapAsset),
    (failure: unknown) => {
      loading = null;
      throw failure;
    },
  );
  return loading;
}

const MAX_LABELS = 150;

/**
 * The labels for a view: countries at zooms 2 to 7 whose rank is at most
 * zoom + 1, then towns whose rank is at most 2 × zoom − 7, inside the
 * bounds given, at most 150.
 */
export function labelsFor(map: BaseMap, zoom: number, inside: (label: MapLabel) => boolean): MapLabel[] {
  const level = Math.round(zoom);
  const chosen: MapLabel[] = [];
  if (level >= 2 && level <= 7) chosen.push(...map.countries.filter((label) => label.rank <= level + 1 && inside(label)));
  if (level >= 4)
    for (const town of map.towns) {
      if (chosen.length >= MAX_LABELS) break;
      if (town.rank <= 2 * level - 7 && inside(town)) chosen.push(town);
    }
  return chosen.slice(0, MAX_LABELS);
}
