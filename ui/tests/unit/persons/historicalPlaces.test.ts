import { describe, expect, it } from "vitest";
import { concernsLife, lifeAreas } from "../../../src/persons/historicalPlaces";

// The seeded events' places and who they are shown to.
const EVENTS: [string, string][] = [
  ["American Civil War", "United States"],
  ["California Gold Rush", "California, United States"],
  ["War of 1812", "North America"],
  ["Ellis Island immigration station", "New York, United States"],
  ["First intercity passenger railway", "England"],
  ["Great Famine in Ireland", "Ireland"],
  ["Revolutions of 1848", "Europe"],
  ["French Revolution", "France"],
  ["First World War", "Worldwide"],
  ["Sinking of the Titanic", "North Atlantic Ocean"],
  ["A local event", ""],
];

describe("the historical events beside a life", () => {
  it.each<[string, (string | null)[], string[]]>([
    ["an English life", ["Leeds, Yorkshire, England", "Ilkley, Yorkshire, England"], ["First intercity passenger railway", "Revolutions of 1848", "First World War", "Sinking of the Titanic", "A local event"]],
    ["a German life", ["München, Bayern, Germany", null], ["Revolutions of 1848", "First World War", "Sinking of the Titanic", "A local event"]],
    ["an emigrant", ["Cork, Ireland", "Boston, Massachusetts, USA"], ["American Civil War", "California Gold Rush", "War of 1812", "Ellis Island immigration station", "Great Famine in Ireland", "Revolutions of 1848", "First World War", "Sinking of the Titanic", "A local event"]],
    ["a life without places", [null, ""], EVENTS.map(([name]) => name)],
  ])("%s", (_, places, shown) => {
    const areas = lifeAreas(places);
    expect(EVENTS.filter(([, place]) => concernsLife(place, areas)).map(([name]) => name)).toEqual(shown);
  });
});
