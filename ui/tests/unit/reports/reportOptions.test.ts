import { describe, expect, it } from "vitest";
import {
  defaultReportOptions,
  dividerOn,
  kindDefaultOptions,
  normalizeReportOptions,
  switchGenealogyFormat,
} from "../../../src/reports/reportOptions";
import { parseSavedReports } from "../../../src/reports/savedReports";

describe("report options", () => {
  it("starts from the defaults, with this year as the calendar year", () => {
    const options = normalizeReportOptions(undefined, 2026);
    expect(options).toEqual(defaultReportOptions(2026));
    expect(options).toMatchObject({ margin: 0.75, fontSize: 9, generations: 4, factTags: "BIRT,MARR,DEAT", calendarYear: 2026, divider: null });
  });

  it.each([
    ["a number beyond its range", { generations: 150 }, { generations: 99 }],
    ["a fraction of a count", { fgsExtraChildren: 2.6, startGeneration: -3 }, { fgsExtraChildren: 3, startGeneration: 0 }],
    ["a text where a number belongs", { margin: "2" }, { margin: 0.75 }],
    ["a margin below its floor", { margin: 0.1, fontSize: 40 }, { margin: 0.25, fontSize: 18 }],
    ["a number that is not finite", { calendarYear: Number.NaN, mediaId: Infinity }, { calendarYear: 2026, mediaId: 0 }],
    ["an unknown choice", { scope: "cousins", numbering: "ngs", albumPerRow: 4 }, { scope: "all", numbering: "ngs", albumPerRow: "3" }],
    ["a list type", { listType: "birthdays" }, { listType: "birthdays" }],
    ["a divider that is not a boolean", { divider: "yes" }, { divider: null }],
    ["a divider switched off", { divider: false }, { divider: false }],
    ["an overlong indentation", { indentChar: "-->" }, { indentChar: "--" }],
    ["a boolean stored as text", { includePrivate: "true" }, { includePrivate: false }],
  ])("holds %s to the rule", (_case, stored, expected) => {
    expect(normalizeReportOptions(stored, 2026)).toMatchObject(expected);
  });

  it("cuts texts to 2000 characters and ignores members it does not know", () => {
    const options = normalizeReportOptions({ title: "x".repeat(2500), extra: 1 }, 2026);
    expect(options.title).toHaveLength(2000);
    expect("extra" in options).toBe(false);
  });

  it("starts the calendar and ordinance reports landscape and the bibliography in serif", () => {
    expect(["calendar", "ldsOrdinances", "ldsSummary", "index"].map((kind) => kindDefaultOptions(kind).orientation)).toEqual([
      "landscape",
      "landscape",
      "landscape",
      "portrait",
    ]);
    expect(kindDefaultOptions("bibliography").fontFamily).toBe("serif");
  });

  it("moves the font with the format only while it is the format's usual one", () => {
    const table = defaultReportOptions(2026);
    expect(switchGenealogyFormat("ahnentafel", table, "narrative").fontFamily).toBe("serif");
    expect(switchGenealogyFormat("ahnentafel", { ...table, fontFamily: "serif" }, "narrative").fontFamily).toBe("serif");
    const narrative = { ...table, genealogyFormat: "narrative" as const, fontFamily: "sans" as const };
    expect(switchGenealogyFormat("descendants", narrative, "table").fontFamily).toBe("sans");
    expect(switchGenealogyFormat("outline", table, "narrative").fontFamily).toBe("sans");
  });

  it("draws dividers by the option when set, else only for the errors report and the task list", () => {
    expect([dividerOn("dataErrors", { divider: null }), dividerOn("tasks", { divider: null }), dividerOn("index", { divider: null })]).toEqual([
      true,
      true,
      false,
    ]);
    expect(dividerOn("tasks", { divider: false })).toBe(false);
    expect(dividerOn("index", { divider: true })).toBe(true);
  });
});

describe("saved reports", () => {
  it("keeps entries with a name and a known kind, with their options normalised", () => {
    const stored = JSON.stringify([
      { id: 7, name: "Hale index", kind: "index", rootId: 3, options: { generations: 150, margin: "wide" } },
      { name: "Old", kind: "retiredKind" },
      { name: "Untitled kind" },
      { id: "x", name: "Calendar", kind: "calendar", rootId: "3" },
      "garbage",
    ]);
    const saved = parseSavedReports(stored, 2026);
    expect(saved.map(({ id, name, kind, rootId }) => ({ id, name, kind, rootId }))).toEqual([
      { id: "7", name: "Hale index", kind: "index", rootId: 3 },
      { id: "x", name: "Calendar", kind: "calendar", rootId: null },
    ]);
    expect(saved[0]!.options).toMatchObject({ generations: 99, margin: 0.75 });
  });

  it.each([["not json"], ['{"name":"a"}'], [""], [null]])("reads %j as no saved reports", (stored) => {
    expect(parseSavedReports(stored)).toEqual([]);
  });

  it("falls back to the name when an entry has no id", () => {
    expect(parseSavedReports(JSON.stringify([{ name: "Mine", kind: "surname" }]))[0]!.id).toBe("Mine");
  });
});
