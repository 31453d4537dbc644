// What the chart viewer and its worker say to each other. The worker reads
// the tree's report snapshot itself and keeps it, so neither the snapshot's
// reading nor a large chart's layout ever holds up the page.

import type { DateFormatOptions } from "../../kit/dates";
import type { ChartKindId } from "../engine/chartKinds";
import type { ChartResult } from "../engine/chartLayout";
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

export type ToWorker =
  | { type: "load"; token: string; dates: DateFormatOptions }
  | ({ type: "build"; id: number } & ChartBuildRequest);

export type FromWorker =
  | { type: "loaded"; persons: number }
  | { type: "load-failed"; error: string }
  | ({ type: "built"; id: number } & ChartBuildAnswer)
  | { type: "build-failed"; id: number; error: string };

/** The key of a pair of privacy flags. */
export function privacyKey(options: Pick<ChartOptions, "includePrivate" | "privatizeLiving">): string {
  return `${options.includePrivate ? "private" : "public"}|${options.privatizeLiving ? "privatized" : "living"}`;
}
