// One report made ready for printing from the tree's data: the document the
// kind's builder makes, encoded for the layout worker, and the little the
// window needs of it (title, footer, message, whether it has table rows,
// the pictures to load and the hidden names a typed title or footer
// mentions). The report worker runs it; the window itself only where no
// worker can be had.
import { encodePrintedDocument, type PrintedDocument } from "./reportDefinition";
import type { ResearchTask } from "../records/taskView";
import { mentionedMaskedNames } from "../reports/nameMasker";
import { openingPart } from "../reports/openingPages";
import { buildReport } from "../reports/reportBuild";
import { reportKind } from "../reports/reportCatalogue";
import { reportCsv } from "../reports/reportCsv";
import { prepareReportDataset } from "../reports/reportDataset";
import { blockPictures, type ReportDocument } from "../reports/reportDocument";
import type { ReportOptions } from "../reports/reportOptions";
import type { ReportData } from "../reports/reportSnapshot";
import type { CellPicture } from "../reports/richText";

export interface ReportBuildRequest {
  kindId: string;
  rootId: number | null;
  options: ReportOptions;
  thisYear: number;
}

export interface ReportSummary {
  title: string;
  footer?: string;
  message?: string;
  hasTableRows: boolean;
  pictures: CellPicture[];
  /** The names hidden by the privacy options that the typed title or footer mentions. */
  hiddenNamesTyped: string[];
}

export interface PrintableReport {
  summary: ReportSummary;
  /** The printed document as UTF-8 JSON (encodePrintedDocument). */
  document: Uint8Array;
  /** The opening of a long document, the same way, to be shown while the whole is laid out. */
  opening?: Uint8Array;
}

/** The tree's data a report worker holds, with the last document it made (for Export CSV). */
export interface ReportSource {
  data: ReportData;
  tasks: readonly ResearchTask[];
  last?: ReportDocument;
}

function hiddenNamesTyped(source: ReportSource, document: ReportDocument, request: ReportBuildRequest): string[] {
  const { options } = request;
  const typedTitle = options.title.trim();
  const typedFooter = options.showFooter ? options.footer.trim() : "";
  const titleDiffers = typedTitle !== "" && document.title !== typedTitle;
  const footerDiffers = typedFooter !== "" && (document.footer ?? "") !== typedFooter;
  if (!titleDiffers && !footerDiffers) return [];
  const choices = { includePrivate: options.includePrivate, privatizeLiving: options.privatizeLiving, scope: "all" as const, nameFilter: "" };
  const dataset = prepareReportDataset(source.data, request.rootId, choices, request.thisYear);
  const mentioned = mentionedMaskedNames([...dataset.people.values()].map((person) => person.source), (row) => {
    const person = dataset.people.get(row.id);
    return person?.masked ? person.name : null;
  });
  return [...new Set([...mentioned(typedTitle), ...mentioned(typedFooter)])];
}

export function printableReport(source: ReportSource, request: ReportBuildRequest): PrintableReport {
  const kind = reportKind(request.kindId);
  if (!kind) throw new Error(`Unknown report kind ${request.kindId}`);
  const document = buildReport({ kind, data: source.data, rootId: request.rootId, options: request.options, tasks: source.tasks, thisYear: request.thisYear });
  source.last = document;
  const { title, subtitle, footer, titleRule, blocks, message, rootTitle } = document;
  const printed: PrintedDocument = { title, titleRule, blocks, rootTitle, ...(subtitle ? { subtitle } : {}), ...(footer ? { footer } : {}), ...(message ? { message } : {}) };
  const summary: ReportSummary = {
    title,
    hasTableRows: blocks.some((block) => block.type === "table" && block.rows.length > 0),
    pictures: blocks.flatMap(blockPictures),
    hiddenNamesTyped: hiddenNamesTyped(source, document, request),
    ...(footer ? { footer } : {}),
    ...(message ? { message } : {}),
  };
  const opening = openingPart(printed);
  return { summary, document: encodePrintedDocument(printed), ...(opening ? { opening: encodePrintedDocument(opening) } : {}) };
}

/** The CSV of the last document made. */
export function lastReportCsv(source: ReportSource): string {
  return source.last ? reportCsv(source.last) : "";
}
