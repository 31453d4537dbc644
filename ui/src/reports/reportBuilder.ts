// What a report kind's builder is given and gives back. The builders know
// their kind only by its id, so they depend on this contract alone and the
// catalogue, which names a builder for each kind, sits above them.
import type { ReportBlock } from "./reportDocument";
import type { ReportDataset } from "./reportDataset";
import type { ReportData } from "./reportSnapshot";
import type { ReportOptions } from "./reportOptions";
import type { ResearchTask } from "../records/taskView";

export interface BuildInput {
  data: ReportData;
  dataset: ReportDataset;
  rootId: number | null;
  options: ReportOptions;
  tasks: readonly ResearchTask[];
  thisYear: number;
  /** The id of the kind being built, for the options that differ by kind. */
  kindId: string;
}

export interface BuiltContent {
  blocks: ReportBlock[];
  subtitle?: string;
  message?: string;
}

export type ReportBuilder = (input: BuildInput) => BuiltContent;
