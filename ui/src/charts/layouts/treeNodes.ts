// Turning ancestor trees and family groups into chart nodes (one box each)
// with their links, and into the placement nodes that decide where across
// the rows each box goes.

import { chartBox, type BoxSpec } from "../engine/boxContent";
import type { BoxMetrics } from "../engine/chartFonts";
import type { ChartBox } from "../engine/chartLayout";
import type { ChartGraph } from "../engine/chartGraph";
import type { ChartOptions } from "../engine/chartOptions";
import type { AncestorNode, Slot } from "./ancestorTree";
import { boxExtent, type ChartSpacing, type Orientation } from "./chartSpacing";
import type { FamilyGroup } from "./descendantFamilies";
import { placeNode, type PlaceNode } from "./placement";
import { largest, pushAll } from "./manyValues";

export interface ChartNode {
  key: string;
  personId: number | null;
  box: BoxSpec;
  row: number;
  /** Centre across. */
  c: number;
  /** Offset along the row, for a stacked child. */
  off: number | null;
  duplicate?: number;
  sex: string;
  empty: boolean;
  root: boolean;
}

export interface NodeLink {
  from: ChartNode[];
  to: ChartNode[];
  kind: "elbow" | "stack";
}

export interface TreeContext {
  graph: ChartGraph;
  options: ChartOptions;
  metrics: BoxMetrics;
  orientation: Orientation;
  spacing: ChartSpacing;
  duplicates: Map<number, number>;
  nodes: ChartNode[];
  links: NodeLink[];
  spouseLinks: [ChartNode, ChartNode][];
  keyPrefix: string;
  counter: { key: number; group: number };
}

export function treeContext(
  graph: ChartGraph,
  options: ChartOptions,
  metrics: BoxMetrics,
  orientation: Orientation,
  spacing: ChartSpacing,
  keyPrefix = "n",
): TreeContext {
  return { graph, options, metrics, orientation, spacing, duplicates: new Map(), nodes: [], links: [], spouseLinks: [], keyPrefix, counter: { key: 0, group: 0 } };
}

const newGroup = (context: TreeContext) => ++context.counter.group;

const across = (context: TreeContext, box: BoxSpec) => boxExtent(context.orientation, box).across;

export function chartNode(context: TreeContext, slot: Slot, row: number): ChartNode {
  const { graph, options, metrics } = context;
  const person = slot.id === null ? null : (graph.person(slot.id) ?? null);
  const duplicate = slot.id === null ? undefined : context.duplicates.get(slot.id);
  const marriage = slot.couple === undefined ? undefined : slot.couple === null ? { date: "", place: "" } : graph.marriage(slot.couple);
  const box = chartBox({ person, ...(duplicate ? { duplicate } : {}), ...(marriage ? { marriage } : {}) }, options, metrics);
  const node: ChartNode = {
    key: `${context.keyPrefix}${context.counter.key++}`,
    personId: person?.id ?? null,
    box,
    row,
    c: 0,
    off: null,
    ...(duplicate ? { duplicate } : {}),
    sex: person?.sex ?? "Unknown",
    empty: Boolean(slot.empty),
    root: Boolean(slot.root),
  };
  context.nodes.push(node);
  return node;
}

export interface AncestorPlacement {
  place: PlaceNode;
  /** The chart nodes of the tree, root first (absent when a stand-in took its place). */
  nodes: ChartNode[];
}

/**
 * The chart and placement nodes of an ancestor tree at rows sign × generation.
 * With stand-ins the root gets no box of its own: its links start at the
 * stand-in boxes, and its placement node keeps the first stand-in's extent.
 */
export function ancestorNodes(context: TreeContext, tree: AncestorNode, sign: number, standIns: ChartNode[] = []): AncestorPlacement {
  const nodes: ChartNode[] = [];
  const emptyExtent = across(context, chartBox({ person: null }, context.options, context.metrics));
  const build = (node: AncestorNode, group: number): { place: PlaceNode; chart: ChartNode | null } => {
    const standIn = node.gen === 0 && standIns.length > 0;
    const chart = standIn || node.slot.invisible ? null : chartNode(context, node.slot, sign * node.gen);
    if (chart) nodes.push(chart);
    const size = chart ? across(context, chart.box) : standIn ? across(context, standIns[0]!.box) : emptyExtent;
    const place = placeNode(size, group, (center) => {
      if (chart) chart.c = center;
    });
    const parentGroup = newGroup(context);
    const parents = node.parents.map((parent) => build(parent, parentGroup));
    place.kids = parents.map((parent) => parent.place);
    const visible = parents.flatMap((parent) => (parent.chart ? [parent.chart] : []));
    const from = standIn ? standIns : chart ? [chart] : [];
    if (from.length > 0 && visible.length > 0) context.links.push({ from, to: visible, kind: "elbow" });
    return { place, chart };
  };
  return { place: build(tree, 0).place, nodes };
}

interface PendingFamily {
  family: FamilyGroup;
  group: number;
  into: PlaceNode[];
}

/** The placement roots of a forest of families; each family's extras follow it in a group of their own. */
export function familyNodes(context: TreeContext, roots: readonly FamilyGroup[], rootId: number | null, separateRoots: boolean): PlaceNode[] {
  const placed: PlaceNode[] = [];
  const withExtras = (families: readonly FamilyGroup[], group: number) =>
    families.flatMap((family) => [{ family, group }, ...family.extras.map((extra) => ({ family: extra, group: newGroup(context) }))]);
  const stack: PendingFamily[] = withExtras(roots, 0)
    .map((entry, index) => ({ ...entry, group: separateRoots ? index : entry.group, into: placed }))
    .reverse();
  const membersOf = new Map<FamilyGroup, ChartNode[]>();
  while (stack.length > 0) {
    const { family, group, into } = stack.pop()!;
    const members = familyMembers(context, family, rootId);
    membersOf.set(family, members);
    const place = familyPlace(context, family, members, group);
    into.push(place);
    if (family.stacked) continue;
    const kids = family.groups.flatMap((childGroup) => childGroup.kids);
    pushAll(stack, withExtras(kids, newGroup(context)).map((entry) => ({ ...entry, into: place.kids })).reverse());
  }
  for (const [family, members] of membersOf) {
    if (family.stacked) continue;
    for (const childGroup of family.groups) {
      const from = childGroup.from === 0 ? [members[0]!] : [members[0]!, members[childGroup.from]!];
      context.links.push({ from, to: childGroup.kids.map((kid) => membersOf.get(kid)![0]!), kind: "elbow" });
    }
  }
  return placed;
}

function familyMembers(context: TreeContext, family: FamilyGroup, rootId: number | null): ChartNode[] {
  const members = family.members.map((member, index) => {
    const root = index === 0 && member.id === rootId && family.row === 0;
    return chartNode(context, { id: member.id, root, ...(member.couple === null ? {} : { couple: member.couple }) }, family.row);
  });
  for (let index = 1; index < members.length; index++) context.spouseLinks.push([members[index - 1]!, members[index]!]);
  return members;
}

// A stacked family's children are listed below the member they descend
// from instead of being placed across; the family is wide enough for them.
function familyPlace(context: TreeContext, family: FamilyGroup, members: ChartNode[], group: number): PlaceNode {
  const { spacing, metrics } = context;
  const extents = members.map((member) => across(context, member.box));
  const membersSize = extents.reduce((sum, extent) => sum + extent, 0) + spacing.spouse * (members.length - 1);
  const stacked = family.stacked
    ? family.groups.map((childGroup) => ({
        parent: members[childGroup.from]!,
        kids: childGroup.kids.map((kid) => chartNode(context, { id: kid.members[0]!.id }, kid.row)),
      }))
    : [];
  for (const entry of stacked) context.links.push({ from: [entry.parent], to: entry.kids, kind: "stack" });
  const widestKid = largest(stacked.flatMap((entry) => entry.kids.map((kid) => across(context, kid.box))), 0);
  const size = stacked.length > 0 ? Math.max(membersSize, widestKid + 4 * metrics.padding) : membersSize;
  return placeNode(size, group, (center) => {
    let left = center - membersSize / 2;
    members.forEach((member, index) => {
      member.c = left + extents[index]! / 2;
      left += extents[index]! + spacing.spouse;
    });
    for (const { parent, kids } of stacked) {
      const leading = parent.c - across(context, parent.box) / 2 + 3 * metrics.padding;
      let offset = 0;
      for (const kid of kids) {
        kid.c = leading + across(context, kid.box) / 2;
        kid.off = offset;
        offset += boxExtent(context.orientation, kid.box).along + metrics.padding;
      }
    }
  });
}

/** The chart box of a node centred on a page point. */
export function boxAt(node: ChartNode, cx: number, cy: number): ChartBox {
  const { w, h, lines, photo } = node.box;
  return {
    key: node.key,
    personId: node.personId,
    x: cx - w / 2,
    y: cy - h / 2,
    w,
    h,
    lines,
    photo,
    sex: node.sex,
    empty: node.empty,
    ...(node.duplicate ? { duplicate: node.duplicate } : {}),
    root: node.root,
    masked: false,
    gen: node.row,
  };
}
