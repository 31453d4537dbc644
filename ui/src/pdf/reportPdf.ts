// A report document made into a PDF: the page frame (Letter paper in the
// chosen orientation, margins, the running title on later pages, the footer
// with "Page n of m"), the title block, every block laid out and placed on
// pages, and the bytes. A document with a name index is made twice: the
// second time with the page on which each indexed entry landed.
import { blockAnchors, documentItemCount, type ReportDocument } from "../reports/reportDocument";
import type { ReportOptions } from "../reports/reportOptions";
import { footerLine, pageLabel } from "../reports/reportTitle";
import { blockPieces, type PlacedPicture } from "./blockPieces";
import { placePieces, type Piece } from "./pagination";
import { writePdf, type PageOperation, type PdfDocumentSpec, type PdfPicture } from "./pdfWriter";
import { cutText, pageGeometry, reportStyle } from "./reportStyle";
import { drawLines, setText, type TextLook } from "./textLayout";

export const PRODUCT_NAME = "Quorvel";
export const NOTHING_TO_REPORT = "Nothing to report.";

export type PdfOptions = Pick<
  ReportOptions,
  "margin" | "orientation" | "fontSize" | "fontFamily" | "printerFriendly" | "titleEveryPage" | "showFooter" | "footer" | "printDate" | "printTime" | "pageNumber"
> & { preparer?: string };

export interface ReportDefinition {
  spec: PdfDocumentSpec;
  /** Each anchor's distinct pages, ascending. */
  anchorPages: Map<string, number[]>;
}

export interface BuildChoices {
  /** The pictures by media id (decoded JPEGs). */
  pictures?: ReadonlyMap<number, PdfPicture>;
  maxBodyHeight?: number;
  anchorPrefix?: string;
  pageNumbers?: ReadonlyMap<string, number[]>;
}

export function buildReportDocument(document: ReportDocument, options: PdfOptions, now: Date, choices: BuildChoices = {}): ReportDefinition {
  const style = reportStyle(options);
  const geometry = pageGeometry(options, style);
  const { palette, sizes, scale } = style;
  const width = geometry.contentWidth;
  const anchorPrefix = choices.anchorPrefix ?? "";

  const footer = footerLine({ showFooter: options.showFooter, footer: options.footer || document.footer, printDate: options.printDate, printTime: options.printTime }, now);
  const footerSize = Math.min(10, sizes.footer);
  const leftLimit = Math.max(12, Math.floor((width * 0.4) / footerSize) * 2 - 8);
  const footerLeft = footer ? cutText(footer.left, leftLimit) : "";
  const footerLines = footer
    ? Math.max(1, ...[footerLeft, footer.right].map((text) => Math.ceil((text.length * footerSize * 0.5) / (width * 0.4))))
    : 0;
  const footerHeight = footer ? footerLines * footerSize * 1.3 + 12 : 0;

  const runningLimit = Math.max(12, Math.floor((width * (document.subtitle ? 0.6 : 0.95)) / (sizes.running * 0.5)));
  const runningTitle = cutText(document.title, runningLimit);
  const runningSubtitle = document.subtitle ? cutText(document.subtitle, Math.max(8, Math.floor((width * 0.35) / (sizes.running * 0.5)))) : "";

  const bodyHeight = Math.min(choices.maxBodyHeight ?? Infinity, geometry.height - geometry.topMargin - geometry.margin - footerHeight);

  const sans = (size: number, extra: Partial<TextLook> = {}): TextLook => ({ family: "Roboto", size, color: palette.ink, muted: palette.muted, ...extra });
  const pieces: Piece[] = [];
  const line = (value: string, look: TextLook, extra: Partial<Piece> = {}, lineHeight = 1.25): Piece => {
    const operations: PageOperation[] = [];
    const height = drawLines(setText(value, look, width), { x: 0, y: 0, width }, look.size * lineHeight, operations);
    return { height, operations, ...extra };
  };

  // The title block.
  const titleSize = Math.min(32, sizes.title);
  const title = line(document.title, sans(titleSize, { bold: true }), {}, 1.05);
  if (document.subtitle) {
    const sub = line(document.subtitle, sans(sizes.subtitle, { color: palette.muted }));
    for (const op of sub.operations) title.operations.push(op.kind === "line" ? op : { ...op, y: op.y + title.height + 2 });
    title.height += 2 + sub.height;
  }
  if (document.titleRule) {
    title.height += 5;
    title.operations.push({ kind: "line", x1: 0, y1: title.height, x2: width, y2: title.height, width: style.rules.heavy, color: palette.rule });
  }
  title.height += 12 * Math.min(1.4, scale);
  pieces.push(title);
  const firstPageReserve =
    Math.max(1, Math.ceil((document.title.length * titleSize * 0.55) / width)) * titleSize * 1.25 +
    (document.subtitle ? sizes.subtitle * 1.4 : 0) +
    style.rules.heavy +
    16;
  if (document.message) pieces.push(line(document.message, sans(sizes.value), { spaceAbove: 8 }));

  const known = new Set(document.blocks.flatMap(blockAnchors).map((id) => anchorPrefix + id));
  const claimed = new Set<string>();
  const claimAnchor = (id: string | undefined): string[] => {
    if (id === undefined) return [];
    const full = anchorPrefix + id;
    if (!known.has(full) || claimed.has(full)) return [];
    claimed.add(full);
    return [full];
  };

  const placedPictures = new Map<number, PlacedPicture>();
  const pictures: PdfPicture[] = [];
  for (const [mediaId, picture] of choices.pictures ?? []) {
    placedPictures.set(mediaId, { index: pictures.length, width: picture.width, height: picture.height });
    pictures.push(picture);
  }

  document.blocks.forEach((block, index) => {
    pieces.push(
      ...blockPieces(block, { style, width, bodyHeight, first: index === 0, firstPageReserve, pictures: placedPictures, claimAnchor, pageNumbers: choices.pageNumbers, anchorPrefix }),
    );
  });

  if (!document.message && documentItemCount(document) === 0) pieces.push(line(NOTHING_TO_REPORT, sans(sizes.value, { color: palette.muted }), { spaceAbove: 8 }));

  const preparer = (options.preparer ?? "").split("\n").map((text) => text.trim()).filter(Boolean);
  if (preparer.length > 0) {
    const prepared = line("Prepared by", sans(sizes.label + 0.5 * scale, { bold: true }), { spaceAbove: 18 * scale });
    for (const text of preparer) {
      const next = line(text, { ...sans(sizes.table), family: "NotoSerif" });
      for (const op of next.operations) prepared.operations.push(op.kind === "line" ? op : { ...op, y: op.y + prepared.height });
      prepared.height += next.height;
    }
    pieces.push(prepared);
  }
  if (footer && footerLeft !== footer.left) pieces.push(line(`Footer: ${footer.left}`, sans(sizes.value), { spaceAbove: 12 }));

  const placement = placePieces(pieces, { left: geometry.margin, top: geometry.topMargin, bodyHeight });
  const count = placement.pages.length;
  const pages = placement.pages.map((page, index) => {
    const operations = [...page.operations];
    if (options.titleEveryPage && index > 0) {
      const top = Math.max(6, geometry.topMargin - geometry.runningBandHeight - 8);
      const look = sans(geometry.runningSize, { color: palette.muted });
      drawLines(setText(runningTitle, look, Infinity), { x: geometry.margin, y: top, width }, geometry.runningSize * 1.3, operations);
      if (runningSubtitle) drawLines(setText(runningSubtitle, look, Infinity), { x: geometry.margin, y: top, width, align: "right" }, geometry.runningSize * 1.3, operations);
      const ruleY = top + geometry.runningSize * 1.3 + 2;
      operations.push({ kind: "line", x1: geometry.margin, y1: ruleY, x2: geometry.margin + width, y2: ruleY, width: style.rules.hair, color: palette.hair });
    }
    if (footer) {
      const top = geometry.height - geometry.margin - footerHeight + 6;
      operations.push({ kind: "line", x1: geometry.margin, y1: top, x2: geometry.margin + width, y2: top, width: style.rules.hair, color: palette.hair });
      const look = sans(footerSize, { color: palette.muted });
      const column = { y: top + 3, width: width * 0.4 };
      drawLines(setText(footerLeft, look, width * 0.4), { ...column, x: geometry.margin }, footerSize * 1.3, operations);
      if (options.pageNumber) drawLines(setText(pageLabel(index + 1, count), look, width * 0.2), { x: geometry.margin + width * 0.4, y: top + 3, width: width * 0.2, align: "center" }, footerSize * 1.3, operations);
      drawLines(setText(footer.right, look, width * 0.4), { ...column, x: geometry.margin + width * 0.6, align: "right" }, footerSize * 1.3, operations);
    }
    return { width: geometry.width, height: geometry.height, operations };
  });

  return { spec: { title: document.title, creator: PRODUCT_NAME, pages, pictures }, anchorPages: placement.anchorPages };
}

/** Builds and renders once; when page numbers are needed, builds again with the pages of the first build. */
export function makeWithPageNumbers<T>(
  build: (pageNumbers?: ReadonlyMap<string, number[]>) => ReportDefinition,
  render: (definition: ReportDefinition) => T,
  needsNumbers: boolean,
): T {
  const first = build();
  if (!needsNumbers) return render(first);
  return render(build(first.anchorPages));
}

/** The PDF bytes of a report document with its pictures already loaded. */
export function reportPdfBytes(document: ReportDocument, options: PdfOptions, now: Date, pictures?: ReadonlyMap<number, PdfPicture>): Uint8Array {
  const hasIndex = document.blocks.some((block) => block.type === "nameIndex");
  return makeWithPageNumbers(
    (pageNumbers) => buildReportDocument(document, options, now, { pictures, pageNumbers }),
    (definition) => writePdf(definition.spec),
    hasIndex,
  );
}
