// The tree view's chart as it leaves the screen, printed or exported: the
// whole layout in white boxes with grey outlines and black text, without
// the empty slots that invite adding a relative (and the lines leading to
// them), every name whole (set smaller or on two lines where the box is
// narrow, never cut), private portraits left out and, in an export,
// persons presumed living shown as "Living" without dates or portrait.

import { escapeSvg, svgNumber } from "./drawing/svgText";
import { measureText } from "./engine/textMeasure";
import { pageStartsAvoiding } from "./engine/paginateChart";
import { boundsOf, type Layout, type LayoutNode, type Rect } from "./layoutTypes";
import { currentYear, presumedLiving } from "../reports/livingRule";
import type { AncestorNode, DescendantNode, PersonSummary } from "../persons/personTypes";

export const PRINT_BOX_FILL = "#ffffff";
export const PRINT_BOX_OUTLINE = "#808080";
const PRINT_LINE = "#808080";
const INK = "#000000";
/** The white border kept around the chart. */
const MARGIN = 12;
const PADDING = 6;
const NAME_SIZES = [12, 11, 10, 9, 8, 7, 6];
const LINE_GAP = 1.2;

export interface PrintedTree {
  /** The persons' bounding box. */
  bounds: Rect;
  nodes: LayoutNode[];
  edges: string[];
  /** The ids shown as "Living". */
  living: ReadonlySet<number>;
}

/** The persons of a loaded tree (ancestors with their spouses, or descendants), by id. */
export function treePersons(data: AncestorNode | DescendantNode | null, more: readonly PersonSummary[] = []): Map<number, PersonSummary> {
  const persons = new Map<number, PersonSummary>(more.map((person) => [person.id, person]));
  const stack: (AncestorNode | DescendantNode)[] = data ? [data] : [];
  while (stack.length > 0) {
    const node = stack.pop()!;
    persons.set(node.person.id, node.person);
    if ("parents" in node) {
      for (const spouse of node.spouses ?? []) persons.set(spouse.id, spouse);
      stack.push(...node.parents);
    } else stack.push(...node.children);
  }
  return persons;
}

/** The points an SVG path of the layouts passes through ("M x,y", "H x", "V y"). */
function pathPoints(path: string): [number, number][] {
  const points: [number, number][] = [];
  let [x, y] = [0, 0];
  for (const [, command, values] of path.matchAll(/([MHV])\s*([-\d.e]+(?:,[-\d.e]+)?)/g)) {
    const numbers = values!.split(",").map(Number);
    if (command === "M") [x, y] = [numbers[0]!, numbers[1]!];
    else if (command === "H") x = numbers[0]!;
    else y = numbers[0]!;
    points.push([x, y]);
  }
  return points;
}

const touches = (node: LayoutNode, [x, y]: [number, number]) => x >= node.x - 0.5 && x <= node.x + node.w + 0.5 && y >= node.y - 0.5 && y <= node.y + node.h + 0.5;

/**
 * The layout without its empty slots and the connectors that end at one;
 * with `maskLiving`, the persons presumed living (by the birth and death of
 * `persons`) are marked to be shown as "Living".
 */
export function printedTree(layout: Layout, persons: ReadonlyMap<number, PersonSummary>, maskLiving: boolean, year = currentYear()): PrintedTree {
  const slots = layout.nodes.filter((node) => node.id === null);
  const nodes = layout.nodes.filter((node) => node.id !== null);
  const edges = layout.edges.filter((edge) => {
    const points = pathPoints(edge);
    const ends = [points[0], points[points.length - 1]].filter((point): point is [number, number] => point !== undefined);
    return !slots.some((slot) => ends.some((point) => touches(slot, point)));
  });
  const living = maskLiving ? livingIds(nodes.map((node) => node.id!), persons, year) : new Set<number>();
  return { bounds: boundsOf(nodes) ?? { x: 0, y: 0, w: 0, h: 0 }, nodes, edges, living };
}

/** Of the ids, those of persons presumed living by their birth and death. */
export function livingIds(ids: readonly number[], persons: ReadonlyMap<number, PersonSummary>, year = currentYear()): Set<number> {
  const living = new Set<number>();
  for (const id of ids) {
    const person = persons.get(id);
    const facts = [...(person?.birth ? [{ tag: "BIRT", date_raw: person.birth }] : []), ...(person?.death ? [{ tag: "DEAT", date_raw: person.death }] : [])];
    if (presumedLiving(facts, year)) living.add(id);
  }
  return living;
}

/** In a copy of the fan chart, the slices of the living read "Living", without their tooltips. */
export function maskLivingSlices(copy: SVGSVGElement, living: ReadonlySet<number>): void {
  for (const slice of copy.querySelectorAll("[data-person]")) {
    if (!living.has(Number(slice.getAttribute("data-person")))) continue;
    // The name is the label of the slice's button, inside the slice.
    for (const named of slice.querySelectorAll("[aria-label]")) named.setAttribute("aria-label", "Living");
    slice.querySelector("title")?.remove();
    const label = slice.querySelector("text");
    if (label) label.textContent = "Living";
  }
}

const width = (text: string, size: number) => measureText(text, { size, bold: false, serif: false });

/** Words into lines of at most `room` at `size`; a word wider than the room stands alone. */
function wrap(text: string, room: number, size: number): string[] {
  const lines: string[] = [];
  for (const word of text.split(/\s+/).filter((each) => each !== "")) {
    const last = lines[lines.length - 1];
    if (last !== undefined && width(`${last} ${word}`, size) <= room) lines[lines.length - 1] = `${last} ${word}`;
    else lines.push(word);
  }
  return lines;
}

/** The largest name size at which the whole name fits the room in at most `maxLines` lines, and those lines. */
export function wholeName(name: string, room: number, height: number, maxLines: number): { size: number; lines: string[] } {
  for (const size of NAME_SIZES) {
    const lines = wrap(name, room, size);
    const fits = lines.length <= maxLines && lines.every((line) => width(line, size) <= room) && lines.length * size * LINE_GAP <= height;
    if (fits) return { size, lines };
  }
  const size = NAME_SIZES[NAME_SIZES.length - 1]!;
  // Still too long at the smallest size: every word is kept, the lines beyond the last joined onto it.
  const lines = wrap(name, room, size);
  return { size, lines: [...lines.slice(0, maxLines - 1), lines.slice(maxLines - 1).join(" ")].filter((line) => line !== "") };
}

export interface PrintedTreeInputs {
  /** Person id → portrait address, private portraits already left out. */
  portraits: ReadonlyMap<number, string>;
  crop: boolean;
}

function nodeSvg(node: LayoutNode, living: boolean, inputs: PrintedTreeInputs): string {
  const label = living ? "Living" : node.label;
  const sub = living ? "" : node.sub;
  const portrait = living ? undefined : inputs.portraits.get(node.id!);
  const parts = [`<rect width="${svgNumber(node.w)}" height="${svgNumber(node.h)}" rx="3" fill="${PRINT_BOX_FILL}" stroke="${PRINT_BOX_OUTLINE}" stroke-width="1"/>`];
  const subSize = (size: number) => Math.max(6, Math.round(size * 0.85));
  const text = (x: number, y: number, size: number, anchor: string, content: string) =>
    `<text x="${svgNumber(x)}" y="${svgNumber(y)}" font-size="${svgNumber(size)}" text-anchor="${anchor}" fill="${INK}">${escapeSvg(content)}</text>`;

  if (node.kind === "minor") {
    const line = sub ? `${label}  ${sub}` : label;
    const { size, lines } = wholeName(line, node.w - 2 * PADDING, node.h, 1);
    parts.push(text(PADDING, node.h / 2 + size * 0.35, size, "start", lines.join(" ")));
  } else if (node.kind === "card") {
    const photo = portrait ? Math.min(44, 0.36 * node.h) : 0;
    if (portrait) parts.push(image(portrait, (node.w - photo) / 2, PADDING, photo, inputs.crop));
    const top = PADDING + (photo ? photo + 4 : 0);
    const room = node.h - top - PADDING - (sub ? 12 : 0);
    const { size, lines } = wholeName(label, node.w - 2 * PADDING, room, 3);
    lines.forEach((line, index) => parts.push(text(node.w / 2, top + size * (index * LINE_GAP + 1), size, "middle", line)));
    if (sub) parts.push(text(node.w / 2, node.h - PADDING, subSize(size), "middle", sub));
  } else {
    const photo = portrait ? Math.min(32, node.h - 2 * PADDING) : 0;
    if (portrait) parts.push(image(portrait, PADDING, (node.h - photo) / 2, photo, inputs.crop));
    const x = PADDING + (photo ? photo + PADDING : 0);
    const subRoom = sub ? subSize(12) * LINE_GAP : 0;
    const { size, lines } = wholeName(label, node.w - x - PADDING, node.h - 2 * PADDING - subRoom, 2);
    const block = lines.length * size * LINE_GAP + (sub ? subSize(size) * LINE_GAP : 0);
    const top = (node.h - block) / 2;
    lines.forEach((line, index) => parts.push(text(x, top + size * (index * LINE_GAP + 1), size, "start", line)));
    if (sub) parts.push(text(x, top + lines.length * size * LINE_GAP + subSize(size), subSize(size), "start", sub));
  }
  return `<g transform="translate(${svgNumber(node.x)},${svgNumber(node.y)})">${parts.join("")}</g>`;
}

function image(href: string, x: number, y: number, size: number, crop: boolean): string {
  const fit = crop ? "xMidYMin slice" : "xMidYMid meet";
  return `<image href="${escapeSvg(href)}" x="${svgNumber(x)}" y="${svgNumber(y)}" width="${svgNumber(size)}" height="${svgNumber(size)}" preserveAspectRatio="${fit}"/>`;
}

/** The size of the printed tree's SVG in its own units. */
export function printedTreeSize(tree: PrintedTree): { width: number; height: number } {
  return { width: Math.max(1, tree.bounds.w) + 2 * MARGIN, height: Math.max(1, tree.bounds.h) + 2 * MARGIN };
}

/** The printed tree's white ground, lines and the chosen boxes (all by default), in the coordinates of its SVG. */
function treeContent(tree: PrintedTree, inputs: PrintedTreeInputs, boxes = tree.nodes.map((node) => nodeSvg(node, tree.living.has(node.id!), inputs))): string {
  const { width: w, height: h } = printedTreeSize(tree);
  const shift = `translate(${svgNumber(MARGIN - tree.bounds.x)},${svgNumber(MARGIN - tree.bounds.y)})`;
  const edges = tree.edges.map((edge) => `<path d="${escapeSvg(edge)}" fill="none" stroke="${PRINT_LINE}" stroke-width="1.2"/>`).join("");
  return `<rect width="${svgNumber(w)}" height="${svgNumber(h)}" fill="#ffffff"/><g transform="${shift}">${edges}${boxes.join("")}</g>`;
}

const FONT_FAMILY = "Roboto, Helvetica, Arial, sans-serif";

/** The printed tree as a self-contained SVG document. */
export function printedTreeSvg(tree: PrintedTree, inputs: PrintedTreeInputs): string {
  const { width: w, height: h } = printedTreeSize(tree);
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${svgNumber(w)}" height="${svgNumber(h)}" viewBox="0 0 ${svgNumber(w)} ${svgNumber(h)}" font-family="${FONT_FAMILY}">${treeContent(tree, inputs)}</svg>`;
}

/** The room a printed sheet gives the chart, in the chart's own units at its own size. */
export interface PrintSheet {
  width: number;
  height: number;
}

/** The smallest scale at which the printed names (6 to 12 units at the chart's own size) stay readable. */
export const READABLE_SCALE = 0.75;
/** What a box keeps clear of the edge of a printed piece. */
const PIECE_GAP = 2;

/** How the printed tree fills a sheet: at what scale, and in pieces of one sheet each or whole. */
function printScale(size: { width: number; height: number }, sheet: PrintSheet, share: number): { scale: number; pieces: boolean } {
  const fit = Math.min(1, sheet.width / size.width, (sheet.height * share) / size.height);
  if (fit >= READABLE_SCALE) return { scale: fit, pieces: false };
  return { scale: Math.min(1, Math.max(READABLE_SCALE, sheet.width / size.width)), pieces: true };
}

/**
 * Which way a sheet turns for the printed tree: the way the tree is wider
 * when it fits one sheet readably; else the way that prints it in the fewer
 * pieces (the wider way when both take as many).
 */
export function printOrientation(tree: PrintedTree, sheets: { portrait: PrintSheet; landscape: PrintSheet }, share: number): "portrait" | "landscape" {
  const size = printedTreeSize(tree);
  const wider = size.width > size.height ? "landscape" : "portrait";
  const piecesOn = (orientation: "portrait" | "landscape") => {
    const sheet = sheets[orientation];
    const { scale, pieces } = printScale(size, sheet, share);
    return pieces ? Math.ceil((size.width * scale) / sheet.width) * Math.ceil((size.height * scale) / sheet.height) : 1;
  };
  const other = wider === "landscape" ? "portrait" : "landscape";
  return piecesOn(other) < piecesOn(wider) ? other : wider;
}

/**
 * The printed tree's sheets: one SVG made smaller to fit the sheet (within
 * `share` of its height) when that keeps the names readable; else the tree
 * at the sheet's width, or at the readable scale when that is larger (never
 * above its own size), cut into pieces of one sheet each, their edges moved
 * back to a box they would cut, in rows of pieces from the top left. A
 * piece draws the boxes it holds whole, and a box no piece holds whole on
 * each it meets; pieces that show neither a box nor a line are left out.
 */
export function printedTreeSheets(tree: PrintedTree, inputs: PrintedTreeInputs, sheet: PrintSheet, share: number): string[] {
  const size = printedTreeSize(tree);
  const { scale, pieces: cut } = printScale(size, sheet, share);
  if (!cut) return [printedTreeSvg(tree, inputs)];
  const [pitchX, pitchY] = [sheet.width / scale, sheet.height / scale];
  const placed = (x: number, y: number) => [x - tree.bounds.x + MARGIN, y - tree.bounds.y + MARGIN] as const;
  const boxes = tree.nodes.map((node) => {
    const [x, y] = placed(node.x, node.y);
    return { x, y, w: node.w, h: node.h, svg: nodeSvg(node, tree.living.has(node.id!), inputs) };
  });
  // The connectors' straight pieces, as thin rectangles.
  const lines = tree.edges.flatMap((edge) => {
    const points = pathPoints(edge).map(([x, y]) => placed(x, y));
    return points.slice(1).map(([x, y], index) => {
      const [fromX, fromY] = points[index]!;
      return { x: Math.min(x, fromX), y: Math.min(y, fromY), w: Math.abs(x - fromX), h: Math.abs(y - fromY) };
    });
  });
  const across = pageStartsAvoiding(boxes.map((box) => [box.x - PIECE_GAP, box.x + box.w + PIECE_GAP] as const), pitchX, size.width);
  const down = pageStartsAvoiding(boxes.map((box) => [box.y - PIECE_GAP, box.y + box.h + PIECE_GAP] as const), pitchY, size.height);
  const tiles = down.flatMap((top) => across.map((left) => ({ left, top })));
  const meets = (rect: Rect, tile: { left: number; top: number }) => rect.x <= tile.left + pitchX && rect.x + rect.w >= tile.left && rect.y <= tile.top + pitchY && rect.y + rect.h >= tile.top;
  const holds = (rect: Rect, tile: { left: number; top: number }) => rect.x >= tile.left && rect.x + rect.w <= tile.left + pitchX && rect.y >= tile.top && rect.y + rect.h <= tile.top + pitchY;
  const wholeSomewhere = boxes.map((box) => tiles.some((tile) => holds(box, tile)));
  const pieces: string[] = [];
  for (const tile of tiles) {
    const drawn = boxes.filter((box, index) => holds(box, tile) || (!wholeSomewhere[index] && meets(box, tile)));
    if (drawn.length === 0 && !lines.some((line) => meets(line, tile))) continue;
    const view = [tile.left, tile.top, pitchX, pitchY].map(svgNumber).join(" ");
    pieces.push(
      `<svg xmlns="http://www.w3.org/2000/svg" class="tree-print-piece" width="${svgNumber(sheet.width)}" height="${svgNumber(sheet.height)}" viewBox="${view}" font-family="${FONT_FAMILY}">` +
        `${treeContent(tree, inputs, drawn.map((box) => box.svg))}</svg>`,
    );
  }
  return pieces;
}
