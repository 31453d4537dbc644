// Building one report: the options are normalised, the dataset prepared
// with the primary person, the kind's builder makes the blocks and the title
// and footer are drawn by the common rule. What stops a build (no primary
// person, unreadable change dates) becomes the document's message, never an
// exception, so the viewer always has something to show.
import type { ReportDocument } from "./reportDocument";
import { daysInMonth } from "./reportDates";
import { prepareReportDataset } from "./reportDataset";
import type { ReportData, SnapshotPerson } from "./reportSnapshot";
import { normalizeReportOptions, type ReportOptions } from "./reportOptions";
import { reportTitle, NO_ROOT_MESSAGE } from "./reportTitle";
import { reportKindLabel, type ReportKind } from "./reportCatalogue";
import type { ResearchTask } from "../records/taskView";

export const CHANGE_DATES_MESSAGE = "Enter the From and Through dates as YYYY-MM-DD, for example 2026-01-31.";
export const CHANGE_ORDER_MESSAGE = "The From date is after the Through date.";


/** A typed change date as YYYY-MM-DD; "" for a blank text, null when it names no real day. */
export function changeDate(text: string): string | null {
  const trimmed = text.trim();
  if (trimmed === "") return "";
  const match = /^(\d{4})([-/.])(\d{1,2})\2(\d{1,2})$/.exec(trimmed);
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[3]), Number(match[4])];
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  return `${match[1]}-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`;
}

// The changes report reads its range from the options once they are checked here.
function checkedChangeRange(options: ReportOptions): { options: ReportOptions } | { message: string } {
  const from = changeDate(options.changesFrom);
  const to = changeDate(options.changesTo);
  if (from === null || to === null) return { message: CHANGE_DATES_MESSAGE };
  if (from !== "" && to !== "" && from > to) return { message: CHANGE_ORDER_MESSAGE };
  return { options: { ...options, changesFrom: from, changesTo: to } };
}

export interface BuildRequest {
  kind: ReportKind;
  data: ReportData;
  rootId: number | null;
  options: unknown;
  tasks?: readonly ResearchTask[];
  thisYear?: number;
  /** The primary person a custom title was written for, when another one is chosen now. */
  previousRoot?: SnapshotPerson | null;
}

export function buildReport(request: BuildRequest): ReportDocument {
  const { kind, data, rootId } = request;
  const thisYear = request.thisYear ?? new Date().getFullYear();
  let options = normalizeReportOptions(request.options, thisYear);
  if (kind.id === "index") options = { ...options, listType: "index" };
  const dataset = prepareReportDataset(
    data,
    rootId,
    { includePrivate: options.includePrivate, privatizeLiving: options.privatizeLiving, scope: options.scope, nameFilter: options.nameFilter },
    thisYear,
  );
  const label = reportKindLabel(kind, options);
  const heading = reportTitle({
    label,
    needsRoot: kind.needsRoot,
    title: options.title,
    footer: options.footer,
    dataset,
    rootId,
    previousRoot: request.previousRoot ?? null,
  });
  const document: ReportDocument = {
    title: heading.title,
    titleRule: kind.id !== "surname",
    blocks: [],
    rootTitle: heading.rootTitle,
    shownNames: () => [...dataset.people.values()].filter((person) => !person.masked).map((person) => person.name),
  };
  if (heading.footer !== undefined) document.footer = heading.footer;
  const hasRoot = rootId !== null && dataset.people.has(rootId);
  if (kind.needsRoot && !hasRoot) return { ...document, message: NO_ROOT_MESSAGE };
  if (kind.id === "changes") {
    const checked = checkedChangeRange(options);
    if ("message" in checked) return { ...document, message: checked.message };
    options = checked.options;
  }
  if (!kind.build) return document;
  const content = kind.build({ data, dataset, rootId, options, tasks: request.tasks ?? [], thisYear, kindId: kind.id });
  return {
    ...document,
    blocks: content.blocks,
    ...(content.subtitle ? { subtitle: content.subtitle } : {}),
    ...(content.message ? { message: content.message } : {}),
  };
}
