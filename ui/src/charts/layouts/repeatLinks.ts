// Dotted links between the boxes of a person drawn more than once in an
// extended family chart, so that a repeat (its name after "[1]") near the box
// it repeats leads to it and the families it joins read as one family. Each
// link leaves the bottom of the upper (or left) box near the side facing
// the other box, runs along a lane in the gap below the upper box's row,
// and enters the other box from that gap. Only boxes in one row or in
// neighbouring rows, within reach of each other, are linked, each link in
// a lane of its own: a line across many sheets, or one merged with
// another, would be harder to follow than the repeat's number.

import type { ChartBox, ChartLine } from "../engine/chartLayout";
import { largest } from "./manyValues";

/** Where across the gap the lanes lie, as fractions of the gap: clear of the middle, where the lines to children run. */
const LANE_FRACTIONS = [0.22, 0.78, 0.1, 0.9, 0.34, 0.66];
/** Lanes below the lowest row, which has no lines below it. */
const OPEN_LANE_STEP = 2.5;
/** How far in from a box's corner a link leaves it, at most. */
const LINK_INSET = 8;

interface Link {
  upper: ChartBox;
  lower: ChartBox;
  /** Where the link leaves the upper box and enters the lower one, across. */
  upperX: number;
  lowerX: number;
}

const centre = (box: ChartBox) => box.x + box.w / 2;

/** Where across a link towards another box leaves a box: near the corner facing it, clear of the lines at the box's middle. */
function leaveAt(box: ChartBox, toward: ChartBox): number {
  const inset = Math.min(LINK_INSET, box.w / 4);
  return centre(toward) >= centre(box) ? box.x + box.w - inset : box.x + inset;
}

/** The links of every repeated person, each box to the next one across; answers the dotted lines. */
export function repeatLinks(boxes: readonly ChartBox[], rowPositions: ReadonlyMap<number, number>, rowGap: number, reach: number): ChartLine[] {
  const byPerson = new Map<number, ChartBox[]>();
  for (const box of boxes) {
    if (!box.duplicate || box.personId === null) continue;
    const list = byPerson.get(box.personId);
    if (list) list.push(box);
    else byPerson.set(box.personId, [box]);
  }
  const links: Link[] = [];
  for (const list of byPerson.values()) {
    list.sort((a, b) => a.x - b.x || a.gen - b.gen);
    for (let index = 1; index < list.length; index++) {
      const [left, right] = [list[index - 1]!, list[index]!];
      const [upper, lower] = left.gen <= right.gen ? [left, right] : [right, left];
      const link = { upper, lower, upperX: leaveAt(upper, lower), lowerX: leaveAt(lower, upper) };
      if (lower.gen - upper.gen <= 1 && Math.abs(link.upperX - link.lowerX) <= reach) links.push(link);
    }
  }

  const depth = largest(boxes.map((box) => box.h), 0);
  const lowest = largest(rowPositions.keys(), 0);
  const laneEnds = new Map<number, number[]>();
  const lines: ChartLine[] = [];
  const span = (link: Link) => [Math.min(link.upperX, link.lowerX), Math.max(link.upperX, link.lowerX)] as const;
  for (const link of [...links].sort((a, b) => a.upper.gen - b.upper.gen || span(a)[0] - span(b)[0])) {
    const { upper, lower, upperX, lowerX } = link;
    const [from, to] = span(link);
    const top = rowPositions.get(upper.gen)! + depth / 2;
    const ends = laneEnds.get(upper.gen) ?? [];
    laneEnds.set(upper.gen, ends);
    const open = upper.gen === lowest;
    // The first lane free at this link's start, or a new one; with every lane taken the marker alone has to do.
    let lane = ends.findIndex((end) => end < from - LINK_INSET);
    if (lane < 0 && ends.length < LANE_FRACTIONS.length) lane = ends.length;
    if (lane < 0) continue;
    ends[lane] = to;
    const y = open ? top + OPEN_LANE_STEP * (lane + 1) : top + rowGap * LANE_FRACTIONS[lane]!;
    // A box in the same row is entered from below, as the link left the first; one further down from above.
    const lowerY = lower.gen === upper.gen ? lower.y + lower.h : lower.y;
    lines.push({
      points: [
        [upperX, upper.y + upper.h],
        [upperX, y],
        [lowerX, y],
        [lowerX, lowerY],
      ],
      dotted: true,
    });
  }
  return lines;
}
