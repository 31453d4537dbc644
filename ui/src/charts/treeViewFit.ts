// Fitting a tree layout into the tree view's canvas. A small tree is shown
// whole; a large one is shown at a readable zoom around the person it is
// about (shrunk to fit, its names would be a few pixels high); and a
// floating panel in the canvas's bottom-right corner is kept clear of boxes
// where some shift or smaller zoom allows it.

import { boundsOf, type Layout, type LayoutNode, type Rect as Box } from "./layoutTypes";

export interface View {
  z: number;
  x: number;
  y: number;
}

export interface Size {
  width: number;
  height: number;
}

export type TreeViewMode = "pedigree" | "family" | "descendants" | "fan";

export interface FitContext {
  canvas: Size | null;
  ui: "modern" | "classic";
  compact: boolean;
  mode: TreeViewMode;
  avoid?: Size | null;
}

export const MIN_ZOOM = 0.15;
export const MAX_ZOOM = 3;
const DEFAULT_CANVAS: Size = { width: 800, height: 420 };
const PANEL_GAP = 12;
const ZOOM_STEP = 0.06;

interface Frame {
  margin: number;
  width: number;
  height: number;
  usableW: number;
  usableH: number;
}

function frameOf(canvas: Size | null, margin: number): Frame {
  const { width, height } = canvas && canvas.width > 0 && canvas.height > 0 ? canvas : DEFAULT_CANVAS;
  return { margin, width, height, usableW: Math.max(1, width - 2 * margin), usableH: Math.max(1, height - 2 * margin) };
}

// The smallest zoom a fitted view takes: the modern boxes' comfortable
// reading size, and for the classic boxes (12 and 11 pixel lines) the zoom
// that keeps their names at 9 pixels.
function comfortableZoom(compact: boolean, ui: FitContext["ui"]): number {
  if (ui === "classic") return 0.75;
  return compact ? 0.8 : 0.85;
}

export function isRootNode(node: LayoutNode): boolean {
  return node.key === "p0:0" || node.key === "root" || node.key.startsWith("d0:");
}

// The pan that centres a layout-space box in the usable area at zoom z.
function centred(box: Box, layout: Layout, z: number, frame: Frame): View {
  return {
    z,
    x: frame.margin + (frame.usableW - box.w * z) / 2 - (box.x - layout.ox) * z,
    y: frame.margin + (frame.usableH - box.h * z) / 2 - (box.y - layout.oy) * z,
  };
}

// One axis of the view around the root: centred when the chart fits, else
// the root at a fraction of the usable length without empty space beyond
// either edge of the chart.
function anchoredPan(length: number, rootCentre: number, fraction: number, z: number, margin: number, usable: number): number {
  if (length * z <= usable) return margin + (usable - length * z) / 2;
  const pan = margin + fraction * usable - rootCentre * z;
  return Math.min(margin, Math.max(margin + usable - length * z, pan));
}

/** The view that shows a layout in the canvas before the user moves it. */
export function fitView(layout: Layout, context: FitContext): View {
  const modern = context.ui === "modern";
  const frame = frameOf(context.canvas, modern ? 24 : 28);
  const comfortable = comfortableZoom(context.compact, context.ui);
  const fit = Math.max(
    MIN_ZOOM,
    Math.min(frame.usableW / layout.width, frame.usableH / layout.height, modern ? 1.15 : 1),
  );
  const whole: Box = { x: layout.ox, y: layout.oy, w: layout.width, h: layout.height };
  if (fit >= comfortable) return centred(whole, layout, fit, frame);

  const people = boundsOf(layout.nodes.filter((node) => node.id !== null));
  if (people !== null) {
    const peopleZoom = Math.min(frame.usableW / people.w, frame.usableH / people.h, 1);
    if (peopleZoom >= comfortable) return centred(people, layout, peopleZoom, frame);
  }

  const root = layout.nodes.find(isRootNode);
  if (root === undefined) return centred(whole, layout, comfortable, frame);
  const family = context.mode === "family";
  const rootX = root.x - layout.ox + root.w / 2;
  const rootY = root.y - layout.oy + root.h / 2;
  const x =
    context.mode === "pedigree"
      ? layout.width * comfortable <= frame.usableW
        ? frame.margin + (frame.usableW - layout.width * comfortable) / 2
        : frame.margin
      : anchoredPan(layout.width, rootX, family ? 0.5 : 0.42, comfortable, frame.margin, frame.usableW);
  const y = anchoredPan(layout.height, rootY, family ? 0.62 : 0.5, comfortable, frame.margin, frame.usableH);
  return { z: comfortable, x, y };
}

// Screen rectangles of layout boxes under a view.
function onScreen(nodes: readonly LayoutNode[], layout: Layout, view: View): Box[] {
  return nodes.map((node) => ({
    x: view.x + (node.x - layout.ox) * view.z,
    y: view.y + (node.y - layout.oy) * view.z,
    w: node.w * view.z,
    h: node.h * view.z,
  }));
}

// Shifts (all ≤ 0) along one axis worth trying: none, the most the first
// edge allows, and each one that brings a box's far edge just before the
// panel.
function shiftCandidates(starts: number[], ends: number[], margin: number, panelStart: number): number[] {
  const largest = Math.min(0, margin - Math.min(...starts));
  const shifts = new Set<number>([0, largest]);
  for (const end of ends) {
    const shift = panelStart - PANEL_GAP - end;
    if (shift >= largest && shift <= 0) shifts.add(shift);
  }
  return [...shifts];
}

function zoomsDownTo(proposed: number, floor: number): number[] {
  const zooms = [proposed];
  for (let step = 1; ; step += 1) {
    const z = proposed * (1 - step * ZOOM_STEP);
    if (z < floor - 1e-9 || z <= 0) break;
    zooms.push(z);
  }
  return zooms;
}

function searchClearView(
  layout: Layout,
  nodes: readonly LayoutNode[],
  proposed: View,
  zooms: number[],
  frame: Frame,
  panel: Box,
): View | null {
  // The layout's centre keeps its place on the screen while zooming.
  const centreX = proposed.x + (layout.width / 2) * proposed.z;
  const centreY = proposed.y + (layout.height / 2) * proposed.z;
  for (const z of zooms) {
    const base: View = { z, x: centreX - (layout.width / 2) * z, y: centreY - (layout.height / 2) * z };
    const boxes = onScreen(nodes, layout, base);
    const dxs = shiftCandidates(boxes.map((b) => b.x), boxes.map((b) => b.x + b.w), frame.margin, panel.x);
    const dys = shiftCandidates(boxes.map((b) => b.y), boxes.map((b) => b.y + b.h), frame.margin, panel.y);
    let best: { dx: number; dy: number; length: number } | null = null;
    for (const dx of dxs) {
      for (const dy of dys) {
        const clear = boxes.every(
          (b) => b.x + dx + b.w <= panel.x - PANEL_GAP || b.y + dy + b.h <= panel.y - PANEL_GAP,
        );
        const length = Math.hypot(dx, dy);
        if (clear && (best === null || length < best.length)) best = { dx, dy, length };
      }
    }
    if (best !== null) return { z, x: base.x + best.dx, y: base.y + best.dy };
  }
  return null;
}

/**
 * The view actually applied: in the modern interface with a floating panel,
 * the nearest view that keeps boxes clear of it; else the proposed view.
 */
export function applyAvoidance(layout: Layout, proposed: View, context: FitContext): View {
  const avoid = context.avoid;
  if (context.ui !== "modern" || !avoid || avoid.width <= 0 || avoid.height <= 0) return proposed;
  const margin = 24;
  const frame = frameOf(context.canvas, margin);
  const panel: Box = { x: frame.width - avoid.width, y: frame.height - avoid.height, w: avoid.width, h: avoid.height };
  const comfortable = comfortableZoom(context.compact, context.ui);

  const allZooms = proposed.z <= 1 ? [proposed.z] : zoomsDownTo(proposed.z, 1);
  const everyBox = searchClearView(layout, layout.nodes, proposed, allZooms, frame, panel);
  if (everyBox) return everyBox;
  const people = layout.nodes.filter((node) => node.id !== null);
  const peopleZooms = zoomsDownTo(proposed.z, Math.min(proposed.z, comfortable));
  const peopleOnly = searchClearView(layout, people, proposed, peopleZooms, frame, panel);
  if (peopleOnly) return peopleOnly;
  const root = layout.nodes.filter(isRootNode);
  const rootOnly = searchClearView(layout, root, proposed, [proposed.z], frameOf(context.canvas, margin / 2), panel);
  return rootOnly ?? proposed;
}

/** Zooms by a factor around a screen point, within the allowed zooms. */
export function zoomAround(view: View, factor: number, point: { x: number; y: number }): View {
  const z = Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, view.z * factor));
  const scale = z / view.z;
  return { z, x: point.x - (point.x - view.x) * scale, y: point.y - (point.y - view.y) * scale };
}

/** The factor of a wheel turn: 1.1 per step, zooming in when scrolling up. */
export function wheelFactor(deltaY: number): number {
  return deltaY < 0 ? 1.1 : 1 / 1.1;
}

export const BUTTON_ZOOM_FACTOR = 1.2;

/** The pointer must move this far from the press before a drag begins. */
const DRAG_THRESHOLD = 5;

export function dragBegins(from: { x: number; y: number }, to: { x: number; y: number }): boolean {
  return Math.hypot(to.x - from.x, to.y - from.y) >= DRAG_THRESHOLD;
}
