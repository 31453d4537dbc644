import { describe, expect, it } from "vitest";
import { bold, cellText, isBlank, joinParts, plainText, superscript } from "../../../src/reports/richText";

describe("rich text runs", () => {
  it("flattens runs with superscripts in brackets", () => {
    expect(plainText(["Born", superscript("1–3,5"), " in ", bold("York", 7)])).toBe("Born[1–3,5] in York");
    expect([isBlank(["  ", { text: "" }]), isBlank("x"), plainText(null)]).toEqual([true, false, ""]);
  });

  it("joins the non-blank parts", () => {
    expect(joinParts(["a", " ", null, [bold("b")], "c"], ", ")).toEqual(["a", ", ", { text: "b", bold: true }, ", ", "c"]);
  });

  it.each([
    ["plain", "plain"],
    [{ glyph: "dot" as const }, "●"],
    [{ glyph: "dot" as const, text: "Yes" }, "Yes"],
    [{ stars: 9, text: "Good", sub: "note" }, "★★★★ Good\nnote"],
    [{ stars: -1, sub: "only" }, "only"],
  ])("cell %j reads %j", (cell, text) => {
    expect(cellText(cell)).toBe(text);
  });
});
