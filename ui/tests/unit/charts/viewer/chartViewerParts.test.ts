import { describe, expect, it, vi } from "vitest";
import { buildChart } from "../../../../src/charts/engine/buildChart";
import { buildChartGraph } from "../../../../src/charts/engine/chartGraph";
import type { ChartKindId } from "../../../../src/charts/engine/chartKinds";
import type { PageSetup } from "../../../../src/charts/engine/chartLayout";
import { defaultChartOptions, type ChartOptions } from "../../../../src/charts/engine/chartOptions";
import { CHART_TEMPLATES_SETTING, parseSavedCharts, SAVED_CHARTS_SETTING } from "../../../../src/charts/engine/savedCharts";
import { chartPdfDocument } from "../../../../src/charts/drawing/chartPdf";
import { layoutChart } from "../../../../src/charts/layouts/layoutChart";
import {
  backgroundFromPicture,
  storedPictureSize,
  type DecodedPicture,
  type PicturePorts,
} from "../../../../src/charts/viewer/backgroundPicture";
import { answerInParts, joinAnswerParts, type ChartBuildAnswer } from "../../../../src/charts/viewer/chartWork";
import { clampTyped } from "../../../../src/charts/viewer/optionControls";
import { fitWidthScale, gridScale, pageGrid, pageRect, pagesInView, scrollToShow } from "../../../../src/charts/viewer/pageGrid";
import { boxInstances, choosablePeople, pageOfBoxKey, peopleOnChart, personChoiceLabel } from "../../../../src/charts/viewer/personLocator";
import {
  loadChartTemplate,
  saveChartDefinition,
  saveChartTemplate,
  savedChartName,
  viewerChartId,
} from "../../../../src/charts/viewer/savedChartStore";
import { snapshotOf } from "../chartSnapshot";

// Letter landscape pages: 792 × 612 points, 1056 × 816 pixels.
const setup = (cols: number, count: number): Pick<PageSetup, "cols" | "count" | "pageW" | "pageH"> => ({ cols, count, pageW: 792, pageH: 612 });

describe("the page grid", () => {
  it("lays pages out in the poster's columns, 12 pixels apart, at 96/72 pixels a point", () => {
    const grid = pageGrid(setup(3, 6));
    expect(grid).toMatchObject({ cols: 3, rows: 2, pageWidth: 1056, pageHeight: 816, width: 3 * 1056 + 24, height: 2 * 816 + 12 });
    expect(pageRect(grid, 4, 0.5)).toEqual({ left: (1056 + 12) * 0.5, top: (816 + 12) * 0.5, width: 528, height: 408 });
    // A book is one column of pages.
    expect(pageGrid(setup(1, 5))).toMatchObject({ cols: 1, rows: 5 });
  });

  it.each([
    ["a wide area never enlarges", 5000, 1056, 1],
    ["the area less its allowance", 566, 1056, (566 - 38) / 1056],
    ["a tiny area stops at 2 %", 40, 30_000, 0.02],
  ])("fits the width: %s", (_case, area, width, scale) => {
    expect(fitWidthScale(area, width)).toBeCloseTo(scale, 10);
  });

  it("scales to the chosen percentage unless the zoom fits the width", () => {
    const grid = pageGrid(setup(2, 2));
    expect(gridScale(150, 600, grid)).toBe(1.5);
    expect(gridScale(0, 600, grid)).toBeCloseTo((600 - 38) / grid.width);
  });

  it("draws only the pages meeting the visible part widened by half its size on every side", () => {
    // Ten rows of one page at scale 1: a page and its gap take 828 pixels down.
    const grid = pageGrid(setup(1, 10));
    const atTop = pagesInView(grid, 1, { left: 0, top: 0, width: 1100, height: 800 });
    expect(atTop).toEqual([0, 1]);
    // Scrolled to the fifth page: 400 pixels above and below the 800 in view.
    const middle = pagesInView(grid, 1, { left: 0, top: 4 * 828, width: 1100, height: 800 });
    expect(middle).toEqual([3, 4, 5]);
    // A 4 × 3 poster at a tenth: everything is near.
    expect(pagesInView(pageGrid(setup(4, 12)), 0.1, { left: 0, top: 0, width: 600, height: 400 })).toHaveLength(12);
    // Columns count too: scrolled far right on a wide poster.
    const wide = pageGrid(setup(6, 6));
    expect(pagesInView(wide, 1, { left: 4 * 1068, top: 0, width: 1000, height: 800 })).toEqual([3, 4, 5]);
  });

  it("scrolls as little as shows the page", () => {
    const view = { left: 0, top: 1000, width: 800, height: 600 };
    expect(scrollToShow(view, { left: 10, top: 1100, width: 300, height: 200 })).toEqual({ left: 0, top: 1000 });
    expect(scrollToShow(view, { left: 10, top: 1500, width: 300, height: 200 })).toEqual({ left: 0, top: 1100 });
    expect(scrollToShow(view, { left: 900, top: 200, width: 300, height: 200 })).toEqual({ left: 400, top: 200 });
  });
});

// A couple, their two children, the father's father and sister (who married
// her nephew Ben), and one private person who belongs to no family.
const family = snapshotOf(
  [
    { id: 1, name: "Tom Hale", sex: "Male", birth: "1900", death: "1970" },
    { id: 2, name: "Ann Roe", sex: "Female", birth: "1902" },
    { id: 3, name: "Kim Hale", sex: "Female", birth: "1930" },
    { id: 4, name: "Ben Hale", sex: "Male", birth: "1932" },
    { id: 5, name: "Zed Secret", sex: "Male", private: true },
    { id: 6, name: "Old Hale", sex: "Male", birth: "1850" },
    { id: 7, name: "Eve Hale", sex: "Female" },
  ],
  [
    { id: 10, partners: [1, 2], children: [3, 4] },
    { id: 11, partners: [6, null], children: [1, 7] },
    { id: 12, partners: [4, 7], children: [] },
  ],
);
const graph = buildChartGraph(family, { includePrivate: false, privatizeLiving: false }, 2026);
const chartOf = (kind: ChartKindId, rootId: number, changes: Partial<ChartOptions> = {}) =>
  buildChart(kind, graph, rootId, { ...defaultChartOptions(kind), ...changes }, { preparer: [], layout: layoutChart });

describe("the person locator", () => {
  it("offers people by name then id, without private ones unless included, with their years", () => {
    const people = choosablePeople(graph.persons(), false);
    expect(people.map((person) => person.name)).toEqual(["Ann Roe", "Ben Hale", "Eve Hale", "Kim Hale", "Old Hale", "Tom Hale"]);
    expect(personChoiceLabel(people.find((person) => person.id === 1)!)).toBe(`Tom Hale (${graph.person(1)!.years})`);
    expect(personChoiceLabel({ id: 7, name: "Eve Hale", years: "" })).toBe("Eve Hale");
    const withPrivate = buildChartGraph(family, { includePrivate: true, privatizeLiving: false }, 2026);
    expect(choosablePeople(withPrivate.persons(), true).map((person) => person.id)).toContain(5);
  });

  it("finds each person's boxes, every instance of one drawn twice, and the page of each", () => {
    const chart = chartOf("extendedFamily", 4, { includeAllIndividuals: true });
    const instances = boxInstances(chart.layout);
    const people = peopleOnChart(choosablePeople(graph.persons(), false), instances);
    // The private person's box is on the chart but cannot be looked for.
    expect(instances.has(5)).toBe(true);
    expect(people.map((person) => person.id).sort()).toEqual([...instances.keys()].filter((id) => id !== 5).sort());
    for (const [id, keys] of instances) {
      expect(new Set(keys).size).toBe(keys.length);
      for (const key of keys) expect(chart.layout.boxes.find((box) => box.key === key)?.personId).toBe(id);
    }
    const lone = { ...chart.pages, cols: 2, rows: 1, count: 2, x0: 0, y0: 0, scale: 1, pw: 100, ph: 1000 };
    const layout = { boxes: [{ ...chart.layout.boxes[0]!, key: "a", x: 10, w: 20 }, { ...chart.layout.boxes[0]!, key: "b", x: 150, w: 20 }] };
    expect(boxInstances(layout).get(chart.layout.boxes[0]!.personId!)).toEqual(["a", "b"]);
    expect(pageOfBoxKey(layout, lone, "a")).toBe(0);
    expect(pageOfBoxKey(layout, lone, "b")).toBe(1);
    expect(pageOfBoxKey(layout, lone, "missing")).toBeNull();
  });
});

describe("a chart answer sent in parts", () => {
  const answerOf = (kind: ChartKindId, changes: Partial<ChartOptions> = {}): ChartBuildAnswer => ({
    result: chartOf(kind, 4, changes),
    rootId: 4,
    people: { privacy: "public|living", list: choosablePeople(graph.persons(), false) },
    unmasked: [1, 2],
  });
  // As the page receives them: each message a copy of its own.
  const received = (answer: ChartBuildAnswer, size: number) => {
    const { parts, rest } = answerInParts(answer, size);
    return { parts, rest, joined: joinAnswerParts(structuredClone(rest), parts.map((part) => structuredClone(part))) };
  };

  it("cuts every long list into parts of the size asked and puts the answer back together the same", () => {
    const answer = answerOf("extendedFamily", { includeAllIndividuals: true });
    const { parts, rest, joined } = received(answer, 2);
    expect(parts.length).toBeGreaterThan(3);
    expect(parts.every((part) => part.items.length >= 1 && part.items.length <= 2)).toBe(true);
    expect(new Set(parts.map((part) => part.list))).toEqual(new Set(["people", "boxes", "lines"]));
    expect(rest.people?.list).toEqual([]);
    expect(rest.result.layout.boxes).toEqual([]);
    expect(joined).toEqual(answer);
  });

  it("sends a short answer in one piece", () => {
    const answer = answerOf("extendedFamily");
    expect(answerInParts(answer, 1000)).toEqual({ parts: [], rest: answer });
  });

  it("keeps a book layout whole, so its boxes stay the boxes of its pages", () => {
    const answer = answerOf("verticalPedigree", { layout: "book", generationsPerPage: 2 });
    expect(answer.result.layout.pages?.length).toBeGreaterThan(1);
    const { parts, rest, joined } = received(answer, 1);
    expect(parts.every((part) => part.list === "people")).toBe(true);
    expect(rest.result).toBe(answer.result);
    expect(joined).toEqual(answer);
    const layout = joined.result.layout;
    expect(layout.boxes[0]).toBe(layout.pages![0]!.boxes[0]);
  });
});

function fakePorts(width: number, height: number, fail = false) {
  const encoded: [number, number, string, number | undefined][] = [];
  const ports: PicturePorts = {
    decode: async () => {
      if (fail) throw new Error("bad data");
      return { width, height, source: "bitmap" } satisfies DecodedPicture;
    },
    encode: (_picture, w, h, type, quality) => {
      encoded.push([w, h, type, quality]);
      return `data:${type};base64,AAAA`;
    },
  };
  return { ports, encoded };
}

describe("background pictures", () => {
  it.each(["image/svg+xml", "image/bmp", "text/html", ""])("refuses a file of type %j", async (type) => {
    const { ports } = fakePorts(10, 10);
    expect(await backgroundFromPicture(new Blob(["x"], { type }), ports)).toEqual({
      error: "Could not use that picture: choose a PNG, JPEG, GIF or WebP picture",
    });
  });

  it("refuses a picture that cannot be decoded", async () => {
    const { ports } = fakePorts(10, 10, true);
    expect(await backgroundFromPicture(new Blob(["x"], { type: "image/png" }), ports)).toEqual({ error: "Could not use that picture: the picture could not be read" });
  });

  it("scales a large picture to 1600 pixels on its longer side, keeping a small one as it is", () => {
    expect(storedPictureSize(4000, 3000)).toEqual({ width: 1600, height: 1200 });
    expect(storedPictureSize(900, 3200)).toEqual({ width: 450, height: 1600 });
    expect(storedPictureSize(800, 600)).toEqual({ width: 800, height: 600 });
  });

  it.each([
    ["image/png", "image/png", undefined],
    ["image/gif", "image/png", undefined],
    ["image/jpeg", "image/jpeg", 0.85],
    ["image/webp", "image/jpeg", 0.85],
  ])("stores a %s picture as %s with its natural size in points", async (type, stored, quality) => {
    const { ports, encoded } = fakePorts(4000, 2000);
    const result = await backgroundFromPicture(new Blob(["x"], { type }), ports);
    expect(encoded).toEqual([[1600, 800, stored, quality]]);
    expect(result).toEqual({ background: { kind: "image", image: `data:${stored};base64,AAAA`, imageW: 3000, imageH: 1500 } });
  });
});

/** A UI-setting store in memory, called as the bridge is. */
function settings(initial: Record<string, string | null> = {}) {
  const values = new Map(Object.entries(initial));
  const call = vi.fn(async (command: string, args: Record<string, unknown>) => {
    if (command === "ui_setting_get") return values.get(String(args.name)) ?? null;
    if (command === "ui_setting_set") return void values.set(String(args.name), (args.value as string | null) ?? null);
    throw new Error(`unexpected ${command}`);
  });
  return { call, values };
}

describe("saved charts and chart templates", () => {
  it("saves a chart and reads it back the same; saving again replaces the entry and moves it last", async () => {
    const store = settings({ [SAVED_CHARTS_SETTING]: JSON.stringify([{ id: "other", name: "Other", kind: "bowtie", rootId: 2, options: {} }]) });
    const id = viewerChartId("hourglass", null, 1_700_000_000_000);
    expect(id).toBe("hourglass-1700000000000");
    const options = { ...defaultChartOptions("hourglass"), generations: 6, lineColor: "#336699", fonts: { name: { bold: false } } };
    await saveChartDefinition(store.call, { id, name: "Hales", kind: "hourglass", rootId: 1, options });
    const list = await saveChartDefinition(store.call, { id, name: "Hales again", kind: "hourglass", rootId: 3, options: { ...options, generations: 7 } });
    expect(list.map((entry) => entry.name)).toEqual(["Other", "Hales again"]);
    const read = parseSavedCharts(store.values.get(SAVED_CHARTS_SETTING));
    expect(read).toEqual(list);
    expect(read[1]).toEqual({ id, name: "Hales again", kind: "hourglass", rootId: 3, options: { ...options, generations: 7 } });
    expect(viewerChartId("hourglass", read[1]!)).toBe(id);
  });

  it("names a saved chart by the typed name, the title option, the built title or the kind", () => {
    expect(savedChartName(" Mine ", "T", "Built", "bowtie")).toBe("Mine");
    expect(savedChartName("", "Title", "Built", "bowtie")).toBe("Title");
    expect(savedChartName("", " ", "Built", "bowtie")).toBe("Built");
    expect(savedChartName("", "", "", "bowtie")).toBe("Bow Tie Chart");
  });

  it("keeps a kind's settings without the title and relation-from person, and reads none before any are saved", async () => {
    const store = settings();
    expect(await loadChartTemplate(store.call, "relationship")).toBeNull();
    const options = { ...defaultChartOptions("relationship"), title: "Mine", relationFrom: 4, fontSize: 11, frameStyle: "ornate" };
    await saveChartTemplate(store.call, "relationship", options);
    await saveChartTemplate(store.call, "bowtie", defaultChartOptions("bowtie"));
    const template = await loadChartTemplate(store.call, "relationship");
    expect(template).toMatchObject({ fontSize: 11, frameStyle: "ornate" });
    expect(template).not.toHaveProperty("title");
    expect(template).not.toHaveProperty("relationFrom");
    expect(Object.keys(JSON.parse(store.values.get(CHART_TEMPLATES_SETTING)!))).toEqual(["relationship", "bowtie"]);
  });
});

describe("typed option numbers", () => {
  it.each([
    ["0.1", { min: 0.3, max: 2, step: 0.05 }, 0.3],
    ["0.62", { min: 0.3, max: 2, step: 0.05 }, 0.6],
    ["7.6", { min: 0, max: 15, integer: true }, 8],
    ["99", { min: 0, max: 15, integer: true }, 15],
    ["", { min: 0, max: 720 }, null],
    ["abc", { min: 0, max: 720 }, null],
  ])("reads %j as %s", (text, range, value) => {
    expect(clampTyped(text, range)).toBe(value);
  });
});

describe("the chart PDF document", () => {
  it("has one SVG block of the full page size per printed page, each after the first on a new page", () => {
    const chart = chartOf("hourglass", 1, { scale: 400, fontFamily: "serif" });
    expect(chart.pages.count).toBeGreaterThan(1);
    const document = chartPdfDocument(chart, chart.options, { portraits: new Map(), crop: false });
    expect(document.info).toEqual({ title: chart.title, creator: "Quorvel" });
    expect(document.pageSize).toEqual({ width: chart.pages.pageW, height: chart.pages.pageH });
    expect(document.pageMargins).toEqual([0, 0, 0, 0]);
    expect(document.defaultStyle).toEqual({ font: "NotoSerif" });
    expect(document.content).toHaveLength(chart.pages.count);
    document.content.forEach((block, index) => {
      expect(block).toMatchObject({ width: chart.pages.pageW, height: chart.pages.pageH });
      expect(block.pageBreak).toBe(index === 0 ? undefined : "before");
      expect(block.svg).toMatch(/^<svg /);
    });
  });

  it("refuses a chart over the limits with its message", () => {
    const chart = chartOf("hourglass", 1);
    expect(() => chartPdfDocument({ ...chart, tooLarge: true, message: "Too big." }, chart.options, { portraits: new Map(), crop: false })).toThrow("Too big.");
    expect(() => chartPdfDocument({ ...chart, pages: { ...chart.pages, count: 1001 } }, chart.options, { portraits: new Map(), crop: false })).toThrow(
      "This chart needs 1001 pages, more than 1000.",
    );
  });
});
