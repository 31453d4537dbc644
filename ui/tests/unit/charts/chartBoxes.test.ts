import { describe, expect, it } from "vitest";
import { boxLines, chartBox, sizeBox } from "../../../src/charts/engine/boxContent";
import { boxMetrics, chartFont } from "../../../src/charts/engine/chartFonts";
import type { ChartPerson } from "../../../src/charts/engine/chartGraph";
import { defaultChartOptions, type ChartOptions } from "../../../src/charts/engine/chartOptions";
import { measureText, wrapRuns, wrapText } from "../../../src/charts/engine/textMeasure";
import { TOM_HALE } from "./chartSnapshot";

const plain = { size: 10, bold: false, serif: false };
const options = (changes: Partial<ChartOptions> = {}): ChartOptions => ({ ...defaultChartOptions("hourglass"), ...changes });

const tom: ChartPerson = { ...TOM_HALE, birth: { ...TOM_HALE.birth, date: "12 Mar 1900" } };

describe("text measurement", () => {
  it.each([
    ["A", plain, 6.67],
    ["A", { ...plain, bold: true }, 6.67 * 1.08],
    ["A", { ...plain, serif: true }, 6.67 * 1.06],
    ["1–2", plain, 16.68],
    ["é", plain, 6],
    ["Tom Hale", { size: 7, bold: true, serif: false }, 32.76504],
    // Letters the fallback faces draw, at about those faces' widths: one em
    // for ideographs, kana and full-width signs, less for Hangul, Arabic and
    // Hebrew, more for Tamil.
    ["王小明", plain, 30],
    ["はなこ（花子）", plain, 70],
    ["김민준", plain, 27.6],
    ["محمد", plain, 20],
    ["דוד", plain, 14.4],
    ["முருகன்", plain, 75.6],
    ["Пётр", plain, 24],
  ])("%j measures %d", (text, style, width) => {
    expect(measureText(text, style)).toBeCloseTo(width, 4);
  });

  it("wraps greedily by words, letting a too-wide word stand alone", () => {
    expect(wrapText("aa bb cc", measureText("aa bb", plain), plain)).toEqual(["aa bb", "cc"]);
    expect(wrapText("Bartholomew x", 10, plain)).toEqual(["Bartholomew", "x"]);
    expect(wrapText("", 10, plain)).toEqual([""]);
  });

  it("wraps runs word by word and joins the words of one element again", () => {
    const styles = { detail: plain, place: { ...plain, size: 8 } };
    const runs = [
      { text: "12 Mar 1900", el: "detail" as const },
      { text: "in Oakford Kent", el: "place" as const },
    ];
    const width = measureText("12 Mar 1900", plain) + measureText(" in", styles.place) + 0.01;
    expect(wrapRuns(runs, width, (el) => styles[el])).toEqual([
      [
        { text: "12 Mar 1900", el: "detail" },
        { text: "in", el: "place" },
      ],
      [{ text: "Oakford Kent", el: "place" }],
    ]);
  });
});

describe("chart fonts and box metrics", () => {
  it("derives the element fonts from the base size and the overrides", () => {
    expect(chartFont(options(), "title")).toEqual({ size: 9, bold: true, italic: false, color: "#000000" });
    expect(chartFont(options({ fontSize: 10 }), "title").size).toBe(12.5);
    expect(chartFont(options({ fontSize: 5 }), "detail").size).toBe(5);
    const fonts = { detail: { size: 2 }, name: { size: 90, bold: false, color: "red" }, label: { italic: "yes", color: "#00AA00" } };
    expect(chartFont(options({ fonts }), "place").size).toBe(4);
    expect(chartFont(options({ fonts }), "name")).toEqual({ size: 72, bold: false, italic: false, color: "#000000" });
    expect(chartFont(options({ fonts }), "label", { italic: true })).toEqual({ size: 7, bold: false, italic: true, color: "#00AA00" });
  });

  it("sizes the box metrics from the larger of base and name size", () => {
    expect(boxMetrics(options({ fonts: { name: { size: 10 } } }))).toMatchObject({
      nameSize: 10,
      detailSize: 6,
      padding: 3.15,
      maxTextWidth: 150,
      minBoxWidth: 80,
      serif: false,
    });
    expect(boxMetrics(options()).labelWidth).toBeCloseTo(8.4);
    expect(boxMetrics(options({ fontSize: 5 })).padding).toBe(3);
  });
});

describe("box content", () => {
  const texts = (chartOptions: ChartOptions, subject: Parameters<typeof boxLines>[0]) =>
    boxLines(subject, chartOptions, boxMetrics(chartOptions)).map((line) => [line.label ?? "", line.text, line.runs?.map((run) => run.el).join("+") ?? line.el]);

  it.each([
    ["name", {}, [["", "[2] Tom Hale", "name"]]],
    ["years", {}, [["", "[2] Tom Hale", "name"], ["", "1900 - 1970", "detail"]]],
    ["dates", {}, [["", "[2] Tom Hale", "name"], ["b:", "12 Mar 1900", "detail"], ["m:", "1925", "detail"], ["d:", "1970", "detail"]]],
    ["dates", { includeMarriage: false }, [["", "[2] Tom Hale", "name"], ["b:", "12 Mar 1900", "detail"], ["d:", "1970", "detail"]]],
    [
      "full",
      {},
      [["", "[2] Tom Hale", "name"], ["b:", "12 Mar 1900 in Oakford, Kent, England", "detail+place"], ["m:", "1925", "detail"], ["d:", "1970", "detail"]],
    ],
    ["full", { shortPlaceNames: true }, [["", "[2] Tom Hale", "name"], ["b:", "12 Mar 1900 in Oakford", "detail+place"], ["m:", "1925", "detail"], ["d:", "1970", "detail"]]],
  ] as const)("content %s %j", (content, changes, expected) => {
    expect(texts(options({ content, ...changes }), { person: tom, duplicate: 2, marriage: { date: "1925", place: "" } })).toEqual(expected);
  });

  it("prints an empty branch as a form to fill in", () => {
    expect(texts(options({ content: "dates" }), { person: null, marriage: { date: "", place: "" } })).toEqual([
      ["", "Name:", "name"],
      ["b:", "", "detail"],
      ["m:", "", "detail"],
      ["d:", "", "detail"],
    ]);
    expect(texts(options(), { person: { ...tom, years: "" } })).toEqual([["", "Tom Hale", "name"]]);
  });

  it("sizes a box to its lines, its picture and the minimum width", () => {
    expect(chartBox({ person: tom }, options(), boxMetrics(options()))).toMatchObject({ w: 56, h: 22, photo: false });
    const pictured = options({ pictures: true });
    expect(chartBox({ person: tom }, pictured, boxMetrics(pictured))).toMatchObject({ w: 79, h: 48, photo: true });
    expect(chartBox({ person: null }, pictured, boxMetrics(pictured)).photo).toBe(false);
  });

  it("keeps a long name to two lines and wraps labelled lines narrower", () => {
    const chartOptions = options({ content: "full" });
    const metrics = boxMetrics(chartOptions);
    const name = { text: "Alexander Maximilian Bartholomew Smith", size: 7, bold: true, el: "name" as const };
    const box = sizeBox([name], chartOptions, metrics, { fixedWidth: 40, photo: false });
    expect(box.lines.map((line) => line.text)).toEqual(["Alexander", "Maximilian Bartholomew Smith"]);
    expect(box.w).toBe(40);
    expect(box.h).toBe(Math.ceil(14 * 1.18 + 6.3));
    const wrapped = chartBox({ person: tom }, chartOptions, metrics, 80).lines;
    expect(wrapped.map((line) => [line.label, line.text])).toEqual([
      [undefined, "Tom Hale"],
      ["b:", "12 Mar 1900 in Oakford,"],
      [undefined, "Kent, England"],
      ["d:", "1970"],
    ]);
  });
});
