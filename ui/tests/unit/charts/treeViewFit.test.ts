import { describe, expect, it } from "vitest";
import { applyAvoidance, dragBegins, fitView, wheelFactor, zoomAround, type View } from "../../../src/charts/treeViewFit";
import type { Layout, LayoutNode } from "../../../src/charts/layoutTypes";

function box(key: string, x: number, y: number, w = 100, h = 40, id: number | null = 1): LayoutNode {
  return { key, kind: "box", id, label: key, sub: "", sex: "Unknown", x, y, w, h };
}

function layoutOf(nodes: LayoutNode[]): Layout {
  const ox = Math.min(...nodes.map((n) => n.x));
  const oy = Math.min(...nodes.map((n) => n.y));
  const width = Math.max(...nodes.map((n) => n.x + n.w)) - ox;
  const height = Math.max(...nodes.map((n) => n.y + n.h)) - oy;
  return { nodes, edges: [], ox, oy, width, height };
}

const screenRect = (layout: Layout, node: LayoutNode, view: View) => ({
  x: view.x + (node.x - layout.ox) * view.z,
  y: view.y + (node.y - layout.oy) * view.z,
  right: view.x + (node.x - layout.ox + node.w) * view.z,
  bottom: view.y + (node.y - layout.oy + node.h) * view.z,
});

describe("fitView", () => {
  const canvas = { width: 800, height: 420 };

  it("centres a small chart at no more than the interface's largest fit zoom", () => {
    const layout = layoutOf([box("p0:0", 0, 0, 200, 100)]);
    expect(fitView(layout, { canvas, ui: "modern", compact: false, mode: "pedigree" })).toEqual({ z: 1.15, x: 285, y: 152.5 });
    expect(fitView(layout, { canvas: null, ui: "classic", compact: false, mode: "pedigree" })).toEqual({ z: 1, x: 300, y: 160 });
  });

  it("shows a large classic tree at a readable zoom around its person rather than shrunk whole", () => {
    const layout = layoutOf([box("p0:0", 0, 0), box("p5:0", 3000, 1400)]);
    const view = fitView(layout, { canvas, ui: "classic", compact: false, mode: "pedigree" });
    expect(view.z).toBe(0.75);
    expect(view.x).toBe(28);
  });

  it("shows a wide modern pedigree at the comfortable zoom from the left margin", () => {
    const layout = layoutOf([box("p0:0", 0, 0), box("p5:0", 3000, 180)]);
    const view = fitView(layout, { canvas, ui: "modern", compact: false, mode: "pedigree" });
    expect(view.z).toBe(0.85);
    expect(view.x).toBe(24);
    // Vertically the chart fits at that zoom, so it is centred.
    expect(view.y).toBeCloseTo(24 + (372 - 220 * 0.85) / 2);
  });

  it("fits the people alone when only empty slots make the chart too large", () => {
    const layout = layoutOf([box("root", 0, 0, 300, 100), box("father", 2000, 0, 100, 100, null)]);
    const view = fitView(layout, { canvas, ui: "modern", compact: true, mode: "family" });
    expect(view.z).toBe(1);
    expect(view.x).toBe(24 + (752 - 300) / 2);
  });

  it("anchors the root at its fraction without showing space beyond the chart", () => {
    const layout = layoutOf([box("c0", -2000, 0), box("root", 0, 0), box("c1", 2000, 0)]);
    const view = fitView(layout, { canvas, ui: "modern", compact: false, mode: "family" });
    const root = screenRect(layout, layout.nodes[1]!, view);
    expect(view.z).toBe(0.85);
    expect((root.x + root.right) / 2).toBeCloseTo(24 + 0.5 * 752);
    // The root near the chart's start cannot sit at 42 %: the chart's edge stays at the margin.
    const edge = layoutOf([box("d0:0", 0, 0), box("d1:0", 4000, 0)]);
    expect(fitView(edge, { canvas, ui: "modern", compact: false, mode: "descendants" }).x).toBe(24);
  });
});

describe("applyAvoidance", () => {
  const canvas = { width: 800, height: 420 };
  const context = { canvas, ui: "modern" as const, compact: false, mode: "pedigree" as const, avoid: { width: 200, height: 150 } };

  it("shifts the chart the least needed to clear the panel", () => {
    // A box under the panel; moving up far enough would push the chart past the top margin.
    const layout = layoutOf([box("p0:0", 0, 0), box("p1:1", 450, 200)]);
    const view = applyAvoidance(layout, { z: 1, x: 150, y: 100 }, context);
    expect(screenRect(layout, layout.nodes[1]!, view).right).toBe(800 - 200 - 12);
    expect(view).toEqual({ z: 1, x: 38, y: 100 });
  });

  it("zooms out around the layout's centre when no shift at the proposed zoom clears the panel", () => {
    const layout = layoutOf([box("p0:0", 0, 0, 520, 210)]);
    const view = applyAvoidance(layout, { z: 1.15, x: 24, y: 24 }, context);
    expect(view.z).toBeCloseTo(1.15 * 0.94);
    const rect = screenRect(layout, layout.nodes[0]!, view);
    expect(rect.bottom).toBeCloseTo(258);
    expect(rect.x + rect.right).toBeCloseTo(2 * (24 + 260 * 1.15));
  });

  it("keeps the proposed view outside the modern interface or without a panel", () => {
    const layout = layoutOf([box("p0:0", 0, 0)]);
    const proposed: View = { z: 1, x: 700, y: 400 };
    expect(applyAvoidance(layout, proposed, { ...context, ui: "classic" })).toBe(proposed);
    expect(applyAvoidance(layout, proposed, { ...context, avoid: null })).toBe(proposed);
  });

  it("falls back to the proposed view when even the root cannot be cleared", () => {
    const layout = layoutOf([box("p0:0", 0, 0, 800, 420)]);
    const proposed: View = { z: 1, x: 0, y: 0 };
    expect(applyAvoidance(layout, proposed, context)).toBe(proposed);
  });
});

describe("zoom and pan", () => {
  it("zooms by the wheel around the cursor, within 0.15 and 3", () => {
    let view: View = { z: 1, x: 0, y: 0 };
    for (let step = 0; step < 3; step += 1) view = zoomAround(view, wheelFactor(-100), { x: 100, y: 50 });
    expect(view.z).toBeCloseTo(1.331);
    expect(view.x).toBeCloseTo(100 - 100 * 1.331);
    expect(zoomAround({ z: 2.9, x: 0, y: 0 }, 1.2, { x: 0, y: 0 }).z).toBe(3);
    expect(zoomAround({ z: 0.16, x: 0, y: 0 }, wheelFactor(10), { x: 0, y: 0 }).z).toBe(0.15);
  });

  it("starts a drag only after 5 pixels", () => {
    expect(dragBegins({ x: 0, y: 0 }, { x: 4, y: 0 })).toBe(false);
    expect(dragBegins({ x: 0, y: 0 }, { x: 3, y: 4 })).toBe(true);
  });
});
