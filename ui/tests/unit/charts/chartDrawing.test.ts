import { describe, expect, it } from "vitest";
import type { ChartBox, ChartLayout, PageSetup } from "../../../src/charts/engine/chartLayout";
import { defaultChartOptions, type ChartOptions } from "../../../src/charts/engine/chartOptions";
import { renderPageSvg, renderPosterSvg } from "../../../src/charts/drawing/chartSvg";
import { svgNumber, svgScale } from "../../../src/charts/drawing/svgText";

const box = (changes: Partial<ChartBox> = {}): ChartBox => ({
  key: "n0",
  personId: 1,
  x: 10,
  y: 10,
  w: 100,
  h: 40,
  lines: [{ text: "Ann <Fry> & Co", size: 7, bold: true, el: "name" }],
  photo: false,
  sex: "Female",
  empty: false,
  root: false,
  masked: false,
  gen: 0,
  ...changes,
});
const layoutOf = (boxes: ChartBox[]): ChartLayout => ({ boxes, lines: [], texts: [], width: 600, height: 400, duplicates: [] });
// A poster of cols × rows pages of 100 × 100 printable points with 10-point margins.
const setupOf = (cols = 1, rows = 1, changes: Partial<PageSetup> = {}): PageSetup => ({
  pageW: 120,
  pageH: 120,
  margin: 10,
  pw: 100,
  ph: 100,
  cols,
  rows,
  scale: 1,
  x0: 0,
  y0: 0,
  posterW: cols * 100,
  posterH: rows * 100,
  title: "Tree of <Fry> & \"Co\"",
  titleSize: 9,
  titleStyle: "poster",
  count: cols * rows,
  ...changes,
});
const options = (changes: Partial<ChartOptions> = {}): ChartOptions => ({ ...defaultChartOptions("familyTree"), ...changes });
const page = (boxes: ChartBox[], changes: Partial<ChartOptions> = {}, index = 0, setup = setupOf(), highlight: string | null = null) =>
  renderPageSvg(layoutOf(boxes), setup, options(changes), index, { portraits: new Map(), highlight, crop: false });
const rectOf = (svg: string) => /<g data-person="1" data-key="n0"><rect ([^>]*)\/>/.exec(svg)?.[1] ?? "";

describe("chart SVG", () => {
  it("writes numbers in their shortest form and the scale in six significant digits", () => {
    expect([12.5, 3, -0.25, 1.005, -0.001, 2.499].map(svgNumber)).toEqual(["12.5", "3", "-0.25", "1", "0", "2.5"]);
    expect(svgScale(0.123456789)).toBe("0.123457");
    expect(svgScale(1e-30)).toBe("1e-30");
  });

  it("escapes names, labels, titles and page numbers wherever they are written", () => {
    const svg = page([box({ label: "Aunt <of> & \"him\"" })], { pageNumbers: true });
    expect(svg).toContain("Ann &lt;Fry&gt; &amp; Co");
    expect(svg).toContain("Aunt &lt;of&gt; &amp; &quot;him&quot;");
    expect(svg).toContain("Tree of &lt;Fry&gt; &amp; &quot;Co&quot;");
    expect(svg).toContain(">Page 1 of 1</text>");
    expect(svg).not.toMatch(/<Fry>|& Co/);
  });

  it("draws a duplicate box dashed, and the highlighted one solid in the highlight colour", () => {
    const duplicate = box({ duplicate: 2 });
    expect(rectOf(page([duplicate]))).toContain('stroke="#000000" stroke-width="1" stroke-dasharray="2 1.5"');
    const highlighted = rectOf(page([duplicate], { boxBorder: 0.5 }, 0, setupOf(), "n0"));
    expect(highlighted).toContain('stroke="#1f6fd1" stroke-width="2"');
    expect(highlighted).not.toContain("stroke-dasharray");
    expect(rectOf(page([box()], { boxStyles: { female: { borderStyle: "none", fill: "#123456", shape: "blob" } } }))).toBe(
      'x="10" y="10" width="100" height="40" fill="#123456"',
    );
  });

  it("draws a box across a page border on both pages of the poster", () => {
    const across = box({ x: 150, y: 30, w: 100 });
    const setup = setupOf(3, 2);
    const drawn = Array.from({ length: 6 }, (_, index) => page([across], {}, index, setup).includes('data-key="n0"'));
    expect(drawn).toEqual([false, true, true, false, false, false]);
    expect(page([across], {}, 1, setup)).toContain('transform="translate(-90,10)"');
  });

  it("gives the gradients of two pages different ids and draws a picture background only from a data URL", () => {
    const gradient = { ...options().background, kind: "gradient", direction: "diagonal" };
    const ids = [0, 1].map((index) => /linearGradient id="([^"]+)" x1="0" y1="0" x2="1" y2="1"/.exec(page([], { background: gradient }, index, setupOf(2, 1)))![1]);
    expect(ids[0]).toMatch(/^chart-bg-\d+$/);
    expect(ids[0]).not.toBe(ids[1]);
    const picture = { ...options().background, kind: "image", fit: "stretch", opacity: 1 };
    expect(page([], { background: { ...picture, image: "https://example.invalid/a.png" } })).not.toContain("<image");
    const drawn = page([], { background: { ...picture, image: "data:image/png;base64,AAAA" } });
    expect(drawn).toContain('preserveAspectRatio="none" href="data:image/png;base64,AAAA"/>');
    expect(drawn).not.toContain("opacity=");
  });

  it("leaves the picture area empty without silhouettes yet keeps the text beside it, and draws a portrait only of an unmasked person", () => {
    const pictured = box({ photo: true });
    const bare = page([pictured], { pictures: true, pictureWidth: 0.5, useSilhouettes: false, content: "full" });
    expect(bare).not.toMatch(/<image|#e3e3e3/);
    // One padding (3.15), the 36-point picture and one more padding.
    expect(bare).toContain('<text x="52.3" y="19.66" font-size="7" font-weight="bold">Ann');
    const withPortrait = (masked: boolean) =>
      renderPageSvg(layoutOf([{ ...pictured, masked }]), setupOf(), options({ pictures: true }), 0, { portraits: new Map([[1, "blob:p1"]]), crop: true });
    expect(withPortrait(false)).toContain('preserveAspectRatio="xMidYMin slice" href="blob:p1" xlink:href="blob:p1"');
    expect(withPortrait(true)).not.toContain("blob:p1");
  });

  it("draws the whole poster at its size, and a book as its pages one under another", () => {
    const poster = renderPosterSvg(layoutOf([box()]), setupOf(3, 2), options(), { portraits: new Map(), crop: false });
    expect(poster).toMatch(/^<svg [^>]*width="300" height="200" viewBox="0 0 300 200"/);
    const bookPage = { layout: layoutOf([box()]), x0: 0, y0: 0 };
    const book = renderPosterSvg(layoutOf([]), setupOf(1, 1, { count: 2, book: [bookPage, bookPage] }), options(), { portraits: new Map(), crop: false });
    expect(book).toMatch(/^<svg [^>]*width="120" height="240"/);
    expect(book.match(/>Page \d of 2</g)).toEqual([">Page 1 of 2<", ">Page 2 of 2<"]);
  });
});
