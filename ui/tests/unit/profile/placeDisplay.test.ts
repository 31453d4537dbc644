import { describe, expect, it } from "vitest";
import { placeForDisplay } from "../../../src/geo/placeDisplay";

describe("placeForDisplay", () => {
  it.each([
    ["a place as written", "Leeds, Yorkshire, England", "", "Leeds, Yorkshire, England"],
    ["without the home country", "Leeds, Yorkshire, England", "england", "Leeds, Yorkshire"],
    ["the home country alone kept", "England", "England", "England"],
    ["without empty parts", ", , Tūnis", "", "Tūnis"],
    ["without empty parts between named ones", "Leeds, , England", "", "Leeds, England"],
    ["empty parts dropped before the home country is", "Leeds, , England, ", "England", "Leeds"],
    ["nothing for no place", null, "England", ""],
  ])("shows %s", (_, place, home, shown) => expect(placeForDisplay(place, home)).toBe(shown));
});
