// What the chart viewer and its worker say to each other. The worker reads
// the tree's report snapshot itself and keeps it, so neither the snapshot's
// reading nor a large chart's layout ever holds up the page. A large answer
// comes in parts: the page unpacks each message in a task of its own, and a
// hundred thousand people or five thousand boxes unpacked at once would hold
// it up for a third of a second.

import type { DateFormatOptions } from "../../kit/dates";
import type { ChartKindId } from "../engine/chartKinds";
import type { ChartBox, ChartLine, ChartResult, ChartText } from "../engine/chartLayout";
import type { ChartOptions } from "../engine/chartOptions";
import type { ChartPersonChoice } from "./personLocator";

export interface ChartBuildRequest {
  kind: ChartKindId;
  /** Null lets the worker choose the first person the privacy flags show. */
  rootId: number | null;
  options: ChartOptions;
  preparer: readonly string[];
  /** The privacy of the people list the page already holds, so it is sent only when it changes. */
  peopleFor: string | null;
}

export interface ChartBuildAnswer {
  result: ChartResult;
  rootId: number | null;
  /** The choosable people, when the page's list is of other privacy flags. */
  people?: { privacy: string; list: ChartPersonChoice[] };
  /** The persons on the chart whose graph entry is not masked, for their portraits. */
  unmasked: number[];
}

interface PartItems {
  people: ChartPersonChoice;
  boxes: ChartBox;
  lines: ChartLine;
  texts: ChartText;
}

/** A slice of one of an answer's long lists, sent ahead of the answer itself. */
export type ChartAnswerPart = { [L in keyof PartItems]: { list: L; items: PartItems[L][] } }[keyof PartItems];

export type ToWorker =
  | { type: "load"; token: string; dates: DateFormatOptions }
  | ({ type: "build"; id: number } & ChartBuildRequest);

export type FromWorker =
  | { type: "loaded"; persons: number }
  | { type: "load-failed"; error: string }
  | ({ type: "part"; id: number } & ChartAnswerPart)
  | ({ type: "built"; id: number } & ChartBuildAnswer)
  | { type: "build-failed"; id: number; error: string };

/** The key of a pair of privacy flags. */
export function privacyKey(options: Pick<ChartOptions, "includePrivate" | "privatizeLiving">): string {
  return `${options.includePrivate ? "private" : "public"}|${options.privatizeLiving ? "privatized" : "living"}`;
}

/** How many items of a list one message carries: a few tens of milliseconds of unpacking on a slow machine. */
const ANSWER_PART_ITEMS = 1000;

const slices = <T>(items: readonly T[], size: number): T[][] =>
  Array.from({ length: Math.ceil(items.length / size) }, (_, index) => items.slice(index * size, (index + 1) * size));

/**
 * An answer as the parts of its long lists and the answer without them.
 * A book layout's boxes are also its pages' boxes, and the drawing relies
 * on their being the same objects, so a book keeps its layout in one piece.
 */
export function answerInParts(answer: ChartBuildAnswer, size = ANSWER_PART_ITEMS): { parts: ChartAnswerPart[]; rest: ChartBuildAnswer } {
  const parts: ChartAnswerPart[] = [];
  let rest = answer;
  if (answer.people && answer.people.list.length > size) {
    for (const items of slices(answer.people.list, size)) parts.push({ list: "people", items });
    rest = { ...rest, people: { ...answer.people, list: [] } };
  }
  const layout = answer.result.layout;
  if (layout.pages === undefined && layout.boxes.length + layout.lines.length + layout.texts.length > size) {
    for (const items of slices(layout.boxes, size)) parts.push({ list: "boxes", items });
    for (const items of slices(layout.lines, size)) parts.push({ list: "lines", items });
    for (const items of slices(layout.texts, size)) parts.push({ list: "texts", items });
    rest = { ...rest, result: { ...answer.result, layout: { ...layout, boxes: [], lines: [], texts: [] } } };
  }
  return { parts, rest };
}

/** The answer whole again: the lists of the parts, in the order they came, put back. */
export function joinAnswerParts(rest: ChartBuildAnswer, parts: readonly ChartAnswerPart[]): ChartBuildAnswer {
  if (parts.length === 0) return rest;
  const of = <L extends keyof PartItems>(list: L): PartItems[L][] => parts.flatMap((part) => (part.list === list ? (part.items as PartItems[L][]) : []));
  const layout = rest.result.layout;
  const joined: ChartBuildAnswer = parts.some((part) => part.list !== "people")
    ? { ...rest, result: { ...rest.result, layout: { ...layout, boxes: of("boxes"), lines: of("lines"), texts: of("texts") } } }
    : rest;
  return rest.people && parts.some((part) => part.list === "people") ? { ...joined, people: { ...rest.people, list: of("people") } } : joined;
}
