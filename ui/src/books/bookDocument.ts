// A book as one PDF document definition. The items the privacy options let
// through are built (saved reports and charts with the book's privacy
// flags), each starts a new page under its heading, and every heading is an
// entry of the book's tables of contents. The contents carry the pages the
// headings landed on in a first layout, so a book with contents (or a
// report with a name index) is laid out twice. Everything here is plain
// data made from what the composer loaded; nothing waits on the back end.
import { buildChart, chartNames } from "../charts/engine/buildChart";
import { buildChartGraph, type ChartGraph, type ChartSnapshot } from "../charts/engine/chartGraph";
import { chartKind } from "../charts/engine/chartKinds";
import type { ChartResult } from "../charts/engine/chartLayout";
import { renderPageSvg } from "../charts/drawing/chartSvg";
import { layoutChart } from "../charts/layouts/layoutChart";
import type { DateFormatOptions } from "../kit/dates";
import type { AnchorPages, PdfDefinition, PdfNode } from "../pdf/pdfDefinition";
import { buildReportDocument, PRODUCT_NAME } from "../pdf/reportDefinition";
import { personNameForms } from "../reports/nameForms";
import { buildReport } from "../reports/reportBuild";
import { reportKind } from "../reports/reportCatalogue";
import type { ReportDocument } from "../reports/reportDocument";
import type { ReportData } from "../reports/reportSnapshot";
import type { ResearchTask } from "../records/taskView";
import { DEFAULT_BOOK_NAME, DEFAULT_DECORATION, type Book, type BookDecoration, type BookItem } from "./book";
import { markupContent, plainMarkup } from "./bookMarkup";
import type { ReportDataset } from "../reports/reportDataset";
import { bookDataset, bookMasking, withheldItems, type BookMasking, type MaskedText } from "./bookPrivacy";

export const NO_VISIBLE_ITEMS = "This book has no visible items.";
const MEDIA_UNAVAILABLE = "Inserted file unavailable (missing file or unsupported format).";
const RESERVED_PAGE = "Reserved page";
const UNTITLED = "Untitled";

export interface PageImage {
  url: string;
  width: number;
  height: number;
}

/** What the composer loaded for the book before it is laid out. */
export interface BookAssets {
  /** Report pictures by media id (JPEG data URLs). */
  pictures: ReadonlyMap<number, string>;
  /** The page images of each media item, by media id. */
  mediaPages: ReadonlyMap<number, readonly PageImage[]>;
  portraits: ReadonlyMap<number, string>;
  background: PageImage | null;
  crop: boolean;
}

export const NO_ASSETS: BookAssets = { pictures: new Map(), mediaPages: new Map(), portraits: new Map(), background: null, crop: false };

/** The reports and charts of a book, built once per composition and shared by both layouts. */
export interface BuiltItems {
  reports: Map<string, ReportDocument>;
  charts: Map<string, { result?: ChartResult; error?: string }>;
  shownNames: string[];
  /** Every person id the charts show unmasked, for their portraits. */
  chartPersons: number[];
}

export interface BookDefinition {
  definition: PdfDefinition;
  title: string;
  masked: MaskedText[];
  needsPageNumbers: boolean;
}

const withBookPrivacy = <T extends { includePrivate: boolean; privatizeLiving: boolean }>(options: T, book: Book): T => ({
  ...options,
  includePrivate: book.options.includePrivate,
  privatizeLiving: book.options.privatizeLiving,
});

function automaticForm(item: BookItem, text: string, data: ReportData): boolean {
  if (item.type !== "report" && item.type !== "chart") return false;
  const label = item.type === "chart" ? chartKind(item.definition.kind).label : (reportKind(item.definition.kind)?.label ?? "");
  const prefix = `${label} for `;
  if (text === "" || !text.startsWith(prefix)) return text === "" || text === label;
  const root = data.people.find((person) => person.id === item.definition.rootId);
  const named = text.slice(prefix.length);
  return named === "Private" || named === "Living" || (root !== undefined && personNameForms(root).includes(named));
}

/** One saved report or chart built with the book's privacy flags. */
export interface BuiltItem {
  report?: ReportDocument;
  chart?: { result?: ChartResult; error?: string };
  shownNames: string[];
  chartPersons: number[];
}

/**
 * Builds one report or chart item (null for a report of a kind no longer
 * known); `graphOf` gives the people graph of the book's privacy flags,
 * made once for all its charts.
 */
export function buildBookItem(
  book: Book,
  data: ReportData,
  item: Extract<BookItem, { type: "report" | "chart" }>,
  tasks: readonly ResearchTask[],
  thisYear: number,
  graphOf: () => ChartGraph,
): BuiltItem | null {
  if (item.type === "report") {
    const kind = reportKind(item.definition.kind);
    if (!kind) return null;
    const report = buildReport({ kind, data, rootId: item.definition.rootId, options: withBookPrivacy(item.definition.options, book), tasks, thisYear });
    return { report, shownNames: report.shownNames?.() ?? [], chartPersons: [] };
  }
  try {
    const graph = graphOf();
    const options = { ...withBookPrivacy(item.definition.options, book), pageNumbers: false };
    const result = buildChart(item.definition.kind, graph, item.definition.rootId, options, { preparer: [], layout: layoutChart });
    const chartPersons = options.pictures
      ? result.layout.boxes.flatMap((box) => (box.personId !== null && graph.person(box.personId)?.masked === false ? [box.personId] : []))
      : [];
    return { chart: { result }, shownNames: chartNames(graph, result.layout), chartPersons };
  } catch (error) {
    return { chart: { error: error instanceof Error ? error.message : String(error) }, shownNames: [], chartPersons: [] };
  }
}

/** The people graph of a book's charts, under the book's privacy flags. */
export const bookChartGraph = (book: Book, data: ReportData, thisYear: number, dates?: DateFormatOptions): ChartGraph =>
  buildChartGraph(data as unknown as ChartSnapshot, { includePrivate: book.options.includePrivate, privatizeLiving: book.options.privatizeLiving }, thisYear, dates);

export const noBuiltItems = (): BuiltItems => ({ reports: new Map(), charts: new Map(), shownNames: [], chartPersons: [] });

/** Adds one built item to a composition's. */
export function addBuiltItem(built: BuiltItems, itemId: string, one: BuiltItem): void {
  if (one.report) built.reports.set(itemId, one.report);
  if (one.chart) built.charts.set(itemId, one.chart);
  // An index names tens of thousands: spread as arguments they would overrun a worker's stack.
  for (const name of one.shownNames) built.shownNames.push(name);
  built.chartPersons = [...new Set([...built.chartPersons, ...one.chartPersons])];
}

const longDate = (now: Date) => now.toLocaleDateString("en-US", { month: "long", day: "numeric", year: "numeric" });

function pageDecoration(decoration: BookDecoration, margins: readonly number[], pageW: number, pageH: number, background: PageImage | null): PdfNode | undefined {
  if (decoration.border === "none" && !background) return undefined;
  const d = Math.max(10, Math.min(...margins) / 2);
  const [w, h] = [pageW - 2 * d, pageH - 2 * d];
  const nodes: PdfNode[] = [];
  if (background) {
    const scale = Math.min(w / background.width, h / background.height);
    const [bw, bh] = [background.width * scale, background.height * scale];
    nodes.push({ image: "book-background", width: bw, height: bh, opacity: decoration.backgroundOpacity, absolutePosition: { x: d + (w - bw) / 2, y: d + (h - bh) / 2 } });
  }
  const rect = (inset: number, lineWidth: number) => ({ type: "rect", x: d + inset, y: d + inset, w: w - 2 * inset, h: h - 2 * inset, lineWidth, lineColor: "#555555" });
  const lines: Record<string, unknown>[] = [];
  if (decoration.border === "single") lines.push(rect(0, 1));
  if (decoration.border === "double") lines.push(rect(0, 1.5), rect(4, 0.5));
  if (decoration.border === "corners") {
    const arm = 0.08 * Math.min(w, h);
    const corner = (inset: number, length: number, lineWidth: number) =>
      [
        [d + inset, d + inset, 1, 1],
        [pageW - d - inset, d + inset, -1, 1],
        [d + inset, pageH - d - inset, 1, -1],
        [pageW - d - inset, pageH - d - inset, -1, -1],
      ].map(([x, y, dx, dy]) => ({
        type: "polyline",
        points: [
          { x: x!, y: y! + dy! * length },
          { x: x!, y: y! },
          { x: x! + dx! * length, y: y! },
        ],
        lineWidth,
        lineColor: "#555555",
      }));
    lines.push(...corner(0, arm, 1.5), ...corner(4, arm * 0.6, 0.5));
  }
  if (lines.length > 0) nodes.push({ canvas: lines, absolutePosition: { x: 0, y: 0 } });
  return { stack: nodes };
}

const headingId = (item: BookItem) => `book-heading-${item.id}`;

/**
 * What both layouts of one composition share: the items the privacy
 * options leave out and the masking of the free texts. On a large tree
 * each takes a while, so a composition makes them once.
 */
export interface BookPreparation {
  withheld: ReadonlySet<string>;
  masking: BookMasking;
}

export function prepareBook(
  book: Book,
  data: ReportData,
  built: BuiltItems,
  dataset: ReportDataset,
  withheld: ReadonlySet<string> = new Set(withheldItems(book, data, dataset).map((entry) => entry.item.id)),
): BookPreparation {
  const masking = bookMasking(book, dataset, built.shownNames, (item, text) => automaticForm(item, text, data));
  return { withheld, masking };
}

export function bookDefinition(
  book: Book,
  data: ReportData,
  now: Date,
  built: BuiltItems,
  assets: BookAssets,
  pageNumbers?: AnchorPages,
  prepared: BookPreparation = prepareBook(book, data, built, bookDataset(book, data, now.getFullYear())),
): BookDefinition {
  const items = book.items.filter((item) => !prepared.withheld.has(item.id));
  const automatic = (item: BookItem, text: string) => automaticForm(item, text, data);
  const { mask, masked } = prepared.masking;
  const bookName = mask(plainMarkup(book.name)).trim();
  const title = bookName || DEFAULT_BOOK_NAME;
  const footer = book.options.footer.trim() === "" ? undefined : mask(book.options.footer);

  const base = buildReportDocument(
    { title, titleRule: true, blocks: [], rootTitle: false, ...(footer !== undefined ? { footer } : {}) },
    book.options,
    now,
  );
  const landscape = book.options.orientation === "landscape";
  const [pageW, pageH] = landscape ? [792, 612] : [612, 792];
  const [left, top, right, bottom] = base.pageMargins;
  const width = pageW - left - right;
  const height = pageH - top - bottom;
  const fontSize = Math.min(18, Math.max(6, book.options.fontSize));
  const pictureLimit = height - 3 * 1.6 * fontSize - 12;
  const images: Record<string, string> = {};
  const content: PdfNode[] = [];

  if (book.options.titleEveryPage && base.frame?.running && base.frame.running.title !== title)
    content.push({ text: title, bold: true, fontSize: 1.6 * fontSize, margin: [0, 0, 0, 12] });

  const headings = new Map<string, string>();
  const tocEntries: { id: string; text: string; level: number }[] = [];
  const headingOf = (item: BookItem): string => {
    const own = mask(plainMarkup(item.title)).trim();
    if (item.type === "report") {
      const document = built.reports.get(item.id);
      if (automatic(item, item.title) && document) return document.title;
      return own || document?.title || UNTITLED;
    }
    if (item.type === "chart") {
      const result = built.charts.get(item.id)?.result;
      if (automatic(item, item.title) && result) return result.title;
      return own || result?.title || UNTITLED;
    }
    return own || UNTITLED;
  };
  for (const item of items) {
    // Blank pages print nothing, not even a heading to list.
    if (item.type === "toc" || item.type === "blank") continue;
    const text = headingOf(item);
    headings.set(item.id, text);
    tocEntries.push({ id: headingId(item), text, level: 1 });
    if (item.type === "story")
      item.sections.forEach((section, index) => {
        if (section.title.trim() !== "") tocEntries.push({ id: `${headingId(item)}-${index}`, text: mask(plainMarkup(section.title)).trim(), level: 2 });
      });
  }

  const heading = (item: BookItem, extra: Record<string, unknown> = {}): PdfNode => ({
    text: headings.get(item.id) ?? UNTITLED,
    id: headingId(item),
    bold: true,
    fontSize: 1.6 * fontSize,
    margin: [0, 0, 0, 12],
    ...extra,
  });
  const pageOf = (id: string) => {
    const page = pageNumbers?.get(id)?.[0];
    return page === undefined ? "" : String(page);
  };

  let needsPageNumbers = false;
  for (const item of items) {
    const itemContent: PdfNode[] = [];
    switch (item.type) {
      case "toc": {
        needsPageNumbers = true;
        itemContent.push({ text: mask(plainMarkup(item.title)).trim() || "Contents", bold: true, fontSize: 1.6 * fontSize, margin: [0, 0, 0, 12] });
        if (tocEntries.length > 0)
          itemContent.push({
            table: {
              widths: ["*", 40],
              body: tocEntries.map((entry) => [
                { text: entry.text, margin: [entry.level === 1 ? 0 : 14, 1, 0, 1], ...(entry.level === 1 ? {} : { fontSize: fontSize * 0.92 }) },
                { text: pageOf(entry.id), alignment: "right", margin: [0, 1, 0, 1] },
              ]),
            },
            layout: { padding: [0, 4, 1, 1] },
            id: `contents-${item.id}`,
          });
        break;
      }
      case "blank":
        itemContent.push({ text: " " });
        break;
      case "title": {
        itemContent.push(heading(item, { fontSize: 2.6 * fontSize, alignment: "center", margin: [0, 0.22 * height, 0, 18] }));
        itemContent.push(...markupContent(mask(item.text), fontSize, "center"));
        const preparer = book.preparer;
        if (preparer?.show) {
          const lines = [preparer.name, ...preparer.address.split(/\r?\n/), preparer.phone, preparer.email].map((line) => mask(line.trim())).filter((line) => line !== "");
          if (lines.length > 0)
            itemContent.push({
              stack: [{ text: "Prepared by", italics: true }, ...lines.map((line) => ({ text: line })), { text: longDate(now), margin: [0, 6, 0, 0] }],
              alignment: "center",
              margin: [0, Math.max(24, 0.2 * height), 0, 0],
              unbreakable: true,
            });
        }
        break;
      }
      case "text":
      case "placeholder":
        itemContent.push(heading(item));
        if (item.type === "placeholder") itemContent.push({ text: RESERVED_PAGE, italics: true, margin: [0, 0, 0, 8] });
        itemContent.push(...markupContent(mask(item.text), fontSize));
        break;
      case "story":
        itemContent.push(heading(item));
        item.sections.forEach((section, index) => {
          const sectionTitle = mask(plainMarkup(section.title)).trim();
          if (sectionTitle !== "")
            itemContent.push({ text: sectionTitle, id: `${headingId(item)}-${index}`, bold: true, fontSize: 1.25 * fontSize, margin: [0, 6, 0, 6], headlineLevel: 1 });
          itemContent.push(...markupContent(mask(section.text), fontSize));
        });
        break;
      case "media": {
        itemContent.push(heading(item));
        const pages = assets.mediaPages.get(item.mediaId) ?? [];
        const caption = mask(item.caption);
        const captionLines = caption.trim() === "" ? 0 : caption.split(/\r?\n/).length;
        const limit = Math.max(16, pictureLimit - 1.5 * fontSize * captionLines - 8);
        if (pages.length === 0) itemContent.push({ text: MEDIA_UNAVAILABLE, italics: true, margin: [0, 0, 0, 8] });
        pages.forEach((page, index) => {
          const name = `book-media-${item.mediaId}-${index}`;
          images[name] = page.url;
          const scale = Math.min(width / page.width, limit / page.height);
          itemContent.push({ image: name, width: page.width * scale, height: page.height * scale, alignment: "center", margin: [0, 0, 0, 8], ...(index > 0 ? { pageBreak: "before" } : {}) });
        });
        if (captionLines > 0) itemContent.push(...markupContent(caption, fontSize));
        break;
      }
      case "report": {
        itemContent.push(heading(item));
        const document = built.reports.get(item.id);
        if (!document) break;
        if (document.blocks.some((block) => block.type === "nameIndex")) needsPageNumbers = true;
        const options = {
          ...withBookPrivacy(item.definition.options, book),
          orientation: book.options.orientation,
          margin: book.options.margin,
          titleEveryPage: false,
          showFooter: false,
        };
        // Laid out for the book's page body, which its running footer shortens.
        const report = buildReportDocument(document, options, now, { pictures: assets.pictures, anchorPrefix: `${item.id}-`, maxBodyHeight: height, ...(pageNumbers ? { pageNumbers } : {}) });
        Object.assign(images, report.images ?? {});
        itemContent.push({ stack: report.content.slice(1), ...report.defaultStyle });
        break;
      }
      case "chart": {
        itemContent.push(heading(item));
        const { result, error } = built.charts.get(item.id) ?? {};
        const headingText = headings.get(item.id) ?? UNTITLED;
        const notIncluded = (reason: string): PdfNode[] => [
          { text: `Chart not included: ${headingText}`, bold: true, margin: [0, 0, 0, 6] },
          { text: reason, margin: [0, 0, 0, 6] },
          { text: "Open the saved chart, change its options, save it and add it to the book again.", italics: true },
        ];
        if (!result) {
          itemContent.push(...notIncluded(`This chart could not be drawn (${error || "unknown error"}).`));
          break;
        }
        if (result.tooLarge || result.message) {
          itemContent.push(...notIncluded(result.message ?? "This chart is too large to include."));
          break;
        }
        const { pages, layout } = result;
        const scale = Math.min(width / pages.pageW, Math.max(16, pictureLimit) / pages.pageH);
        for (let index = 0; index < pages.count; index++) {
          const svg = renderPageSvg(layout, pages, result.options, index, { portraits: assets.portraits, crop: assets.crop, highlight: null });
          itemContent.push({ svg, width: pages.pageW * scale, height: pages.pageH * scale, ...(index > 0 ? { pageBreak: "before" } : {}) });
        }
        break;
      }
    }
    const first = itemContent[0];
    // The break goes on a wrapper: pdfmake asks the headline rule (which records
    // where the heading landed) only about nodes without a break of their own.
    if (content.length > 0 && first) itemContent[0] = { stack: [first], pageBreak: "before" };
    for (const node of itemContent) content.push(node);
  }
  if (items.length === 0) content.push({ text: NO_VISIBLE_ITEMS, italics: true });
  for (const node of base.content)
    if (typeof node === "object" && !Array.isArray(node) && typeof node.text === "string" && node.text.startsWith("Footer: ")) content.push(node);

  if (assets.background) images["book-background"] = assets.background.url;
  const decoration = pageDecoration(book.decoration ?? DEFAULT_DECORATION, base.pageMargins, pageW, pageH, assets.background);
  const definition: PdfDefinition = {
    ...base,
    info: { title, creator: PRODUCT_NAME },
    content,
    ...(Object.keys(images).length > 0 ? { images } : {}),
    ...(decoration ? { background: decoration } : {}),
  };
  if (!definition.images) delete definition.images;
  return { definition, title, masked, needsPageNumbers };
}
