// The map's arithmetic and the offline base map: the projection both ways,
// the view that fits the pins, the decoding of the delta-encoded rings,
// which labels a zoom level shows, and that the shipped asset has the great
// lakes where they are, with their islands left as land, and no country
// drawn across the whole world where it crosses the antimeridian.
import { describe, expect, it } from "vitest";
import { buildBaseMap, decodeRing, labelsFor } from "../../../src/map/baseMap";
import { fitView, project, unproject, wrapLongitude, WORLD_VIEW } from "../../../src/map/mapView";
import shipped from "../../../src/map/offlineBaseMap.json";

describe("the map's arithmetic", () => {
  it("projects and unprojects a point to the same place", () => {
    const point = project(51.5, -0.12, 7);
    const back = unproject(point.x, point.y, 7);
    expect(back.latitude).toBeCloseTo(51.5, 9);
    expect(back.longitude).toBeCloseTo(-0.12, 9);
  });

  it.each([
    [190, -170],
    [-181, 179],
    [540, 180],
    [12.5, 12.5],
  ])("wraps longitude %d to %d", (longitude, wrapped) => {
    expect(wrapLongitude(longitude)).toBe(wrapped);
  });

  it("fits the pins no closer than the largest zoom, and shows the world without pins", () => {
    expect(fitView([], 600, 400, 30, 8)).toEqual(WORLD_VIEW);
    expect(fitView([{ latitude: 53.8, longitude: -1.55 }], 600, 400, 30, 8).zoom).toBe(8);
    const europe = fitView([{ latitude: 38.7, longitude: -9.1 }, { latitude: 59.3, longitude: 18.1 }], 600, 400, 30, 8);
    expect(europe.zoom).toBe(3);
  });
});

describe("the offline base map", () => {
  const asset = {
    source: "test",
    scale: 100,
    countries: [
      { name: "Big", label: [10, 50] as [number, number], rank: 2, shape: [[[1000, 5000, 100, 0, 0, 100, -100, 0]]] },
      { name: "Small", label: [11, 51] as [number, number], rank: 6, shape: [[[1100, 5100, 10, 0, 0, 10, -10, 0]]] },
    ],
    lakes: [],
    boundaries: [],
    cities: Array.from({ length: 11 }, (_, rank) => [`Town ${rank}`, 1000, 5000, rank] as [string, number, number, number]),
  };

  it("decodes a ring by running sums into latitude and longitude", () => {
    expect(decodeRing([1000, 5000, 100, 0, 0, -250], 100)).toEqual([
      [50, 10],
      [50, 11],
      [47.5, 11],
    ]);
  });

  it.each([
    [3, ["Big"]],
    [6, ["Big", "Small", "Town 0", "Town 1", "Town 2", "Town 3", "Town 4", "Town 5"]],
    [8, ["Town 0", "Town 1", "Town 2", "Town 3", "Town 4", "Town 5", "Town 6", "Town 7", "Town 8", "Town 9"]],
  ])("at zoom %d labels %o", (zoom, names) => {
    expect(labelsFor(buildBaseMap(asset), zoom, () => true).map((label) => label.name)).toEqual(names);
  });
});

describe("the shipped offline base map", () => {
  /** Even–odd ray casting over every ring of a polygon, so an island in a lake is outside it. */
  function inPolygon(rings: readonly (readonly number[])[], latitude: number, longitude: number): boolean {
    let inside = false;
    for (const flat of rings) {
      const ring = decodeRing(flat, shipped.scale);
      for (let index = 0, previous = ring.length - 1; index < ring.length; previous = index, index += 1) {
        const [latA, lonA] = ring[index]!;
        const [latB, lonB] = ring[previous]!;
        if (latA > latitude !== latB > latitude && longitude < ((lonB - lonA) * (latitude - latA)) / (latB - latA) + lonA) inside = !inside;
      }
    }
    return inside;
  }
  const inLake = (latitude: number, longitude: number) => shipped.lakes.some((lake) => inPolygon(lake, latitude, longitude));

  it.each([
    ["Lake Superior", 47.7, -87.5, true],
    ["Lake Michigan", 43.5, -87.0, true],
    ["Lake Huron", 44.8, -82.5, true],
    ["Lake Victoria", -1.0, 33.0, true],
    ["Lake Baikal", 53.5, 108.0, true],
    ["Lake Ladoga", 61.0, 31.5, true],
    ["Lake Geneva", 46.42, 6.5, true],
    ["Manitoulin Island in Lake Huron", 45.75, -82.2, false],
    ["Paris", 48.85, 2.35, false],
    ["Kampala, on the shore of Lake Victoria", 0.35, 32.58, false],
  ])("%s is water: %s", (_, latitude, longitude, water) => {
    expect(inLake(latitude, longitude)).toBe(water);
  });

  it("draws no ring as a band around the world: only Antarctica's coast, around the pole, crosses the antimeridian", () => {
    const crossing = shipped.countries.flatMap((country) =>
      country.shape.flatMap((polygon) =>
        polygon
          .filter((flat) => decodeRing(flat, shipped.scale).some(([, longitude], index, ring) => index > 0 && Math.abs(longitude - ring[index - 1]![1]) > 180))
          .map(() => country.name),
      ),
    );
    expect(crossing).toEqual(["Antarctica"]);
  });

  it("keeps the form the map draws: hundreds of lakes, each of closed rings, and a water path", () => {
    expect(shipped.lakes.length).toBeGreaterThan(200);
    for (const lake of shipped.lakes) for (const ring of lake) expect(ring.length).toBeGreaterThanOrEqual(8);
    expect(buildBaseMap(shipped as Parameters<typeof buildBaseMap>[0]).water).toMatch(/^M.*Z$/);
  });
});
