import { describe, expect, it } from "vitest";
import { CHART_KINDS, pageSize } from "../../../src/charts/engine/chartKinds";
import { defaultChartOptions, normalizeChartOptions } from "../../../src/charts/engine/chartOptions";
import { applyChartTemplate, chartTemplateOf, parseChartTemplates, parseSavedCharts } from "../../../src/charts/engine/savedCharts";
import { preparerLines } from "../../../src/prefs/userInformation";

describe("chart options", () => {
  it.each([
    ["verticalPedigree", { generations: 3, descendantGenerations: 4, includeEmptyBranches: true, orientation: "landscape" }],
    ["horizontalHourglass", { generations: 4, descendantGenerations: 3, includeEmptyBranches: true, includeSiblings: true, orientation: "portrait" }],
    ["familyTree", { generations: 3, includeEmptyBranches: true }],
    ["extendedFamily", { generations: 3, descendantGenerations: 3, includeEmptyBranches: false }],
    ["relationship", { content: "full", pictures: true, pictureWidth: 0.9, chartBorder: false, margin: 0.75, fontSize: 9, boxBorder: 1.5, pageNumbers: true, orientation: "portrait" }],
  ] as const)("%s starts from its own defaults", (kind, expected) => {
    expect(defaultChartOptions(kind)).toMatchObject(expected);
  });

  it("gives each call its own nested records", () => {
    const first = defaultChartOptions("hourglass");
    first.customSpacing.box = 12;
    expect(defaultChartOptions("hourglass").customSpacing.box).toBeNull();
  });

  it("overlays stored keys, merging spacing and background key by key", () => {
    const options = normalizeChartOptions("bowtie", {
      generations: 7,
      customSpacing: { box: 20, spouse: "wide" },
      background: { kind: "solid", color: "#112233" },
      fonts: { name: { size: 9 } },
      boxStyles: [1, 2],
      layout: "spread",
    });
    expect(options).toMatchObject({ generations: 7, includeEmptyBranches: true, layout: "poster", fonts: { name: { size: 9 } }, boxStyles: {} });
    expect(options.customSpacing).toEqual({ box: 20, family: null, generation: null, spouse: null });
    expect(options.background).toMatchObject({ kind: "solid", color: "#112233", color2: "#e6dcc6", opacity: 1 });
  });

  it("keeps stored values only in the type and safe form of their defaults", () => {
    const options = normalizeChartOptions("hourglass", {
      generations: "9",
      relationFrom: 12,
      frameColor: '"/><script>alert(1)</script>',
      lineColor: "#A0b1C2",
      background: { color: "red", image: "javascript:alert(1)" },
    });
    expect(options).toMatchObject({ generations: 4, relationFrom: 12, frameColor: "#000000", lineColor: "#A0b1C2" });
    expect(options.background).toMatchObject({ color: "#fbf6ea", image: "" });
    expect(normalizeChartOptions("hourglass", { background: { image: "data:image/png;base64,iVBORw0K" } }).background.image).toBe(
      "data:image/png;base64,iVBORw0K",
    );
  });

  it("swaps the paper for landscape and reads an unknown paper as Letter", () => {
    expect(pageSize("a4", "portrait")).toEqual({ width: 595.28, height: 841.89 });
    expect(pageSize("tabloid", "landscape")).toEqual({ width: 1224, height: 792 });
    expect(pageSize("b5", "portrait")).toEqual({ width: 612, height: 792 });
    expect(CHART_KINDS.filter((kind) => kind.descendants).map((kind) => kind.id)).toEqual(["hourglass", "horizontalHourglass", "extendedFamily"]);
  });
});

describe("saved charts and templates", () => {
  it("keeps readable entries, naming a missing id after the chart", () => {
    const charts = parseSavedCharts(
      JSON.stringify([
        { name: "Smiths", kind: "hourglass", rootId: 4, options: { generations: 2 } },
        { id: 17, name: "Bow", kind: "bowtie", rootId: "4" },
        { id: "x", name: "Odd", kind: "fanChart" },
        { id: "y", kind: "hourglass" },
        "junk",
      ]),
    );
    expect(charts.map(({ id, name, kind, rootId }) => ({ id, name, kind, rootId }))).toEqual([
      { id: "Smiths", name: "Smiths", kind: "hourglass", rootId: 4 },
      { id: "17", name: "Bow", kind: "bowtie", rootId: null },
    ]);
    expect(charts[0]!.options).toMatchObject({ generations: 2, descendantGenerations: 4 });
    expect(charts[1]!.options.includeEmptyBranches).toBe(true);
  });

  it.each(["", "{", "null", '{"a":1}'])("reads %j as no saved charts", (text) => {
    expect(parseSavedCharts(text)).toEqual([]);
  });

  it("keeps templates of known kinds with object values", () => {
    expect(parseChartTemplates('{"hourglass":{"fontSize":9},"bowtie":3,"fan":{}}')).toEqual({ hourglass: { fontSize: 9 } });
    expect(parseChartTemplates("[1]")).toEqual({});
  });

  it("applies a template without touching the chart's title and relation-from person", () => {
    const current = { ...defaultChartOptions("relationship"), title: "Us", relationFrom: 5, fontSize: 12 };
    const template = chartTemplateOf({ ...defaultChartOptions("relationship"), title: "Theirs", relationFrom: 9, fontSize: 8 });
    expect(template).not.toHaveProperty("title");
    expect(template).not.toHaveProperty("relationFrom");
    expect(applyChartTemplate("relationship", template, current)).toMatchObject({ title: "Us", relationFrom: 5, fontSize: 8 });
  });

  it("reads the preparer's lines from the user information", () => {
    const info = { name: " Ann Lee ", address: "1 High St\n\n  Oakford ", phone: "", email: "ann@example.org" };
    expect(preparerLines(JSON.stringify(info))).toEqual(["Ann Lee", "1 High St", "Oakford", "ann@example.org"]);
    expect(preparerLines("not json")).toEqual([]);
  });
});
