// The places map in the page: the wheel pans without a modifier and zooms
// around the pointer with Ctrl, a click while placing reports a position,
// the style choice and the tile switch are kept, and the map says which
// base map and tile layer it shows.
import { beforeEach, describe, expect, it } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { reloadOnlineServices } from "../../../src/geo/onlineServices";
import { PlacesMap } from "../../../src/map/PlacesMap";

beforeEach(() => {
  localStorage.clear();
  reloadOnlineServices();
});

const places = [
  { id: 1, name: "Leeds", latitude: 53.8, longitude: -1.55 },
  { id: 2, name: "York", latitude: 53.96, longitude: -1.08 },
];
const leftOf = (name: string) => parseFloat(screen.getByRole("button", { name }).style.left);

describe("the places map", () => {
  it("pans with the wheel and zooms around the pointer with Ctrl", () => {
    render(<PlacesMap places={places} selectedId={1} onSelect={() => {}} />);
    const map = screen.getByRole("application", { name: "Map of places" });
    const york = leftOf("York");
    fireEvent.wheel(map, { deltaX: 100, deltaY: 0 });
    expect(leftOf("York")).toBeCloseTo(york - 100, 3);
    const leeds = leftOf("Leeds");
    fireEvent.wheel(map, { deltaY: -50, ctrlKey: true, clientX: leeds + 11, clientY: 0 });
    // Zoomed one level in around a point on Leeds's meridian: York is twice as far east of Leeds.
    expect(leftOf("Leeds")).toBeCloseTo(leeds, 3);
    expect(leftOf("York") - leftOf("Leeds")).toBeCloseTo(2 * (york - 100 - leeds), 3);
  });

  it("reports a click while placing, and keeps the online switches off until turned on", () => {
    const located: number[][] = [];
    render(<PlacesMap places={places} selectedId={1} onSelect={() => {}} placing onLocate={(latitude, longitude) => located.push([latitude, longitude])} />);
    const map = screen.getByRole("application", { name: "Map of places" });
    expect([map.dataset.baseMap, map.dataset.mapStyle, map.dataset.tileLayer, map.dataset.onlineTiles]).toEqual(["offline", "themed", "none", "off"]);
    fireEvent.pointerDown(map, { button: 0, clientX: 320, clientY: 180 });
    fireEvent.pointerUp(map, { button: 0, clientX: 320, clientY: 180 });
    expect(located).toHaveLength(1);
    expect(located[0]![0]).toBeCloseTo(53.8, 3);
    expect(located[0]![1]).toBeCloseTo(-1.55, 3);

    fireEvent.click(screen.getByRole("radio", { name: "Satellite" }));
    expect(screen.getByText(/^Satellite imagery is downloaded from tiles\.maps\.eox\.at/)).toBeTruthy();
    expect(map.dataset.tileLayer).toBe("none");
    fireEvent.click(screen.getByRole("radio", { name: "Themed" }));
    fireEvent.click(screen.getByRole("checkbox", { name: /^Online map tiles/ }));
    expect([map.dataset.mapStyle, map.dataset.tileLayer, map.dataset.onlineTiles]).toEqual(["standard", "street", "on"]);
  });
});
