import { describe, expect, it } from "vitest";
import { historicalYears, isMigrationSource, isPortraitImage, sexCode, sourceFormatLabel } from "../../../src/api/helpers";

describe("shared helpers", () => {
  it("tell files apart by extension, in any case", () => {
    expect([isPortraitImage("Me.JPEG"), isPortraitImage("scan.tiff"), isPortraitImage("jpg")]).toEqual([true, false, false]);
    expect([isMigrationSource("Smith.GED"), isMigrationSource("tree.ftmb"), isMigrationSource("tree.qvl")]).toEqual([true, true, false]);
  });

  it.each([
    ["Male", "M"],
    ["Female", "F"],
    ["Other", "O"],
    ["Unknown", "U"],
    [undefined, "U"],
  ])("sexCode(%s) is %s", (sex, code) => expect(sexCode(sex)).toBe(code));

  it.each([
    [{ kind: "gedcom", version: "5.5.1" }, "GEDCOM 5.5.1"],
    [{ kind: "gedcom" }, "GEDCOM "],
    [{ kind: "ftm_tree" }, "Family Tree Maker tree file"],
    [{ kind: "archive" }, "ZIP archive"],
    [{ kind: "legacy_family_file" }, "legacy family file"],
  ])("sourceFormatLabel(%j) is %s", (source, label) => expect(sourceFormatLabel(source)).toBe(label));

  it("gives a historical event's years with an en dash only for a real span", () => {
    expect(historicalYears({ start_year: 1914, end_year: 1918 })).toBe("1914–1918");
    expect(historicalYears({ start_year: 1918, end_year: 1918 })).toBe("1918");
    expect(historicalYears({ start_year: 1666, end_year: null })).toBe("1666");
  });
});
