// A chart as SVG text: one printed page for the preview and printing, or
// the whole chart for the SVG and PNG files. Poster pages show their tile of
// the poster; book pages each draw their own layout.

import type { ChartLayout, PageSetup } from "../engine/chartLayout";
import type { ChartOptions } from "../engine/chartOptions";
import { pageDrawsBox, pageTile } from "../engine/paginateChart";
import { boxSvg } from "./drawBox";
import { drawContext, type DrawContext, type DrawInputs } from "./drawContext";
import { decorationSvg } from "./decoration";
import { lineSvg, textSvg } from "./drawItems";
import { pageBuckets, type PageBucket } from "./pageBuckets";
import { escapeSvg, fontFamilyOf, svgNumber as n, svgScale, translate, uniqueSvgId } from "./svgText";

function svgRoot(W: number, H: number, context: DrawContext, body: string): string {
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="${n(W)}" height="${n(H)}" viewBox="0 0 ${n(W)} ${n(H)}"` +
    ` font-family="${fontFamilyOf(context.metrics.serif)}" fill="#000000"><rect x="0" y="0" width="${n(W)}" height="${n(H)}" fill="#ffffff"/>${body}</svg>`
  );
}

function itemsSvg(layout: ChartLayout, context: DrawContext, bucket?: PageBucket): string {
  const pick = <T>(items: readonly T[], indices: readonly number[] | undefined) => (indices ? indices.map((index) => items[index]!) : items);
  return [
    ...pick(layout.lines, bucket?.lines).map((line) => lineSvg(line, context)),
    ...pick(layout.boxes, bucket?.boxes).map((box) => boxSvg(box, context)),
    ...pick(layout.texts, bucket?.texts).map((text) => textSvg(text, context)),
  ].join("");
}

const placed = (x: number, y: number, scale: number, body: string) => `<g transform="${translate(x, y)} scale(${svgScale(scale)})">${body}</g>`;

function pageNumberSvg(index: number, setup: PageSetup, context: DrawContext, top = 0): string {
  const size = Math.max(7, context.options.fontSize - 1);
  const text = escapeSvg(`Page ${index + 1} of ${setup.count}`);
  return `<text x="${n(setup.margin)}" y="${n(top + setup.pageH - setup.margin / 2)}" font-size="${n(size)}">${text}</text>`;
}

// One book page: its own decoration over the printable area, then its layout.
function bookPageSvg(index: number, setup: PageSetup, context: DrawContext): string {
  const page = setup.book![index]!;
  const inner = decorationSvg(setup, setup.pw, setup.ph, context) + placed(page.x0, page.y0, setup.scale, itemsSvg(page.layout, context));
  return `<g transform="${translate(setup.margin, setup.margin)}">${inner}</g>`;
}

function clipped(setup: PageSetup, body: string): string {
  const id = uniqueSvgId("chart-clip-");
  return `<defs><clipPath id="${id}"><rect x="${n(setup.margin)}" y="${n(setup.margin)}" width="${n(setup.pw)}" height="${n(setup.ph)}"/></clipPath></defs><g clip-path="url(#${id})">${body}</g>`;
}

export function renderPageSvg(layout: ChartLayout, setup: PageSetup, options: ChartOptions, pageIndex: number, inputs: DrawInputs): string {
  const context = drawContext(setup, options, inputs);
  let body: string;
  if (setup.book) {
    body = clipped(setup, bookPageSvg(pageIndex, setup, context));
  } else {
    const tile = pageTile(setup, pageIndex);
    const all = pageBuckets(layout, setup, context.options.fontSize)[pageIndex];
    // Where pages overlap, a box is drawn only on the pages that hold it whole.
    const bucket = all && { ...all, boxes: all.boxes.filter((index) => pageDrawsBox(layout.boxes[index]!, setup, pageIndex)) };
    const poster = decorationSvg(setup, setup.posterW, setup.posterH, context) + placed(setup.x0, setup.y0, setup.scale, itemsSvg(layout, context, bucket));
    body = clipped(setup, `<g transform="${translate(setup.margin - tile.left, setup.margin - tile.top)}">${poster}</g>`);
  }
  const numbered = context.options.pageNumbers || setup.book !== undefined;
  return svgRoot(setup.pageW, setup.pageH, context, body + (numbered ? pageNumberSvg(pageIndex, setup, context) : ""));
}

export function renderPosterSvg(layout: ChartLayout, setup: PageSetup, options: ChartOptions, inputs: Omit<DrawInputs, "highlight">): string {
  const context = drawContext(setup, options, { ...inputs, highlight: null });
  if (!setup.book) {
    const body = decorationSvg(setup, setup.posterW, setup.posterH, context) + placed(setup.x0, setup.y0, setup.scale, itemsSvg(layout, context));
    return svgRoot(setup.posterW, setup.posterH, context, body);
  }
  const pages = setup.book.map((_, index) => {
    const top = index * setup.pageH;
    return `<g transform="${translate(0, top)}">${bookPageSvg(index, setup, context)}</g>${pageNumberSvg(index, setup, context, top)}`;
  });
  return svgRoot(setup.pageW, setup.count * setup.pageH, context, pages.join(""));
}

/** The width and height of the whole-chart SVG, in points. */
export function posterSize(setup: PageSetup): { width: number; height: number } {
  return setup.book ? { width: setup.pageW, height: setup.count * setup.pageH } : { width: setup.posterW, height: setup.posterH };
}
