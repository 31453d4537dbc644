// The preview's grid of printed pages: each page its size in points at
// 96/72 pixels a point, 12 pixels apart, as many columns as the poster has,
// scaled to the scroll area's width or to a chosen percentage. Only the
// pages near the visible part of the area are drawn.

import type { PageSetup } from "../engine/chartLayout";

const PAGE_GAP = 12;
const PIXELS_PER_POINT = 96 / 72;
/** What the scroll area keeps beside the grid: its padding and a scroll bar. */
const FIT_ALLOWANCE = 38;
export const ZOOM_CHOICES = [25, 50, 75, 100, 150, 200] as const;

export interface PageGrid {
  cols: number;
  rows: number;
  count: number;
  /** One page, in unscaled pixels. */
  pageWidth: number;
  pageHeight: number;
  /** The whole grid, in unscaled pixels. */
  width: number;
  height: number;
}

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export function pageGrid(setup: Pick<PageSetup, "cols" | "count" | "pageW" | "pageH">): PageGrid {
  const cols = Math.max(1, Math.min(setup.cols, setup.count));
  const rows = Math.max(1, Math.ceil(setup.count / cols));
  const [pageWidth, pageHeight] = [setup.pageW * PIXELS_PER_POINT, setup.pageH * PIXELS_PER_POINT];
  return {
    cols,
    rows,
    count: setup.count,
    pageWidth,
    pageHeight,
    width: cols * pageWidth + (cols - 1) * PAGE_GAP,
    height: rows * pageHeight + (rows - 1) * PAGE_GAP,
  };
}

/** The scale that fits the grid into the area's width, never above 1 nor below 0.02. */
export function fitWidthScale(areaWidth: number, gridWidth: number): number {
  return Math.min(1, Math.max(0.02, (areaWidth - FIT_ALLOWANCE) / Math.max(1, gridWidth)));
}

/** The grid's scale for a zoom: 0 fits the width, else a percentage. */
export function gridScale(zoom: number, areaWidth: number, grid: PageGrid): number {
  return zoom === 0 ? fitWidthScale(areaWidth, grid.width) : zoom / 100;
}

/** Where a page sits in the scaled grid, from the grid's top-left corner. */
export function pageRect(grid: PageGrid, index: number, scale: number): Rect {
  const [col, row] = [index % grid.cols, Math.floor(index / grid.cols)];
  return {
    left: col * (grid.pageWidth + PAGE_GAP) * scale,
    top: row * (grid.pageHeight + PAGE_GAP) * scale,
    width: grid.pageWidth * scale,
    height: grid.pageHeight * scale,
  };
}

const meets = (a: Rect, b: Rect) => a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;

/**
 * The pages to draw for the visible part of the grid (in scaled pixels from
 * the grid's corner): those meeting it widened by half its size on every side.
 */
export function pagesInView(grid: PageGrid, scale: number, visible: Rect): number[] {
  const reach: Rect = {
    left: visible.left - visible.width / 2,
    top: visible.top - visible.height / 2,
    width: visible.width * 2,
    height: visible.height * 2,
  };
  const step = { x: (grid.pageWidth + PAGE_GAP) * scale, y: (grid.pageHeight + PAGE_GAP) * scale };
  const [firstCol, lastCol] = [Math.max(0, Math.floor(reach.left / step.x)), Math.min(grid.cols - 1, Math.floor((reach.left + reach.width) / step.x))];
  const [firstRow, lastRow] = [Math.max(0, Math.floor(reach.top / step.y)), Math.min(grid.rows - 1, Math.floor((reach.top + reach.height) / step.y))];
  const pages: number[] = [];
  for (let row = firstRow; row <= lastRow; row++)
    for (let col = firstCol; col <= lastCol; col++) {
      const index = row * grid.cols + col;
      if (index < grid.count && meets(pageRect(grid, index, scale), reach)) pages.push(index);
    }
  return pages;
}

/** The least scrolling that brings a rectangle into the visible part; its new left and top. */
export function scrollToShow(visible: Rect, target: Rect): { left: number; top: number } {
  const along = (start: number, size: number, targetStart: number, targetSize: number) => {
    if (targetStart < start || targetSize > size) return targetStart;
    if (targetStart + targetSize > start + size) return targetStart + targetSize - size;
    return start;
  };
  return { left: along(visible.left, visible.width, target.left, target.width), top: along(visible.top, visible.height, target.top, target.height) };
}
