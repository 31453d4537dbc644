// The first half of the date round trip: every stored date of the shared
// table, shown in each display style of the Options dialog, reads as the
// table says. The browser test types those texts back into the program.
import { describe, expect, it } from "vitest";
import { formatDate, type DateFormatOptions } from "../../../src/kit/dates";
import table from "../../dateRoundTrip/dateRoundTrip.json";

const base = table.base as DateFormatOptions;

describe("dates shown in each display style", () => {
  for (const { name, style, rows } of table.styles) {
    it(`shows every table date in the style "${name}"`, () => {
      const options = { ...base, ...style } as DateFormatOptions;
      expect(rows.map(([stored]) => [stored, formatDate(stored!, options)])).toEqual(rows);
    });
  }

  it("covers every choice the Options dialog offers for order, day, month, separator and era", () => {
    const offered = (key: keyof DateFormatOptions) => new Set([base[key], ...table.styles.map(({ style }) => (style as Partial<DateFormatOptions>)[key])].filter(Boolean));
    expect(offered("order")).toEqual(new Set(["dmy", "mdy"]));
    expect(offered("dayStyle")).toEqual(new Set(["05", "5", "05.", "5."]));
    expect(offered("monthStyle")).toEqual(new Set(["Mar", "MAR", "March", "MARCH", "03", "3"]));
    expect(offered("separator")).toEqual(new Set([" ", "-", "/", "."]));
    expect(offered("ancient")).toEqual(new Set(["BC & AD", "BCE & CE"]));
  });
});
