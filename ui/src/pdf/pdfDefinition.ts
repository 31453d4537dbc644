// A PDF document definition kept as plain data, so that it can be handed to
// the layout worker: pdfmake's own definition minus its functions. What
// pdfmake wants as functions is described here as data and turned into
// functions on the side that lays the document out (`materializeDefinition`):
//
// - `frame`: the running title on every page after the first and the footer
//   with "Page n of m";
// - a table's `layout` as per-line widths, colours and dashes and per-row
//   fills (`PdfTableLayout`);
// - the headline rule (headlineRule.ts): a node with `headlineLevel: 1`
//   that would end its page, followed there only by headlines and nodes
//   with `headlineLevel: 2` (their own parts and spacers), starts on the
//   next page instead;
// - the pages every node with an `id` landed on, collected while pdfmake
//   checks the headline rule (the name index's second pass reads them).
//
// Charts and books build their definitions with the same types.

import { headlineRule, keepHeadlinesWithNext, markHeadlines, markPageFurniture } from "./headlineRule";

export type PdfNode = string | PdfNode[] | { [key: string]: unknown };

export interface PdfTableLayout {
  /** Width of each horizontal line, 0 to the number of rows; missing lines are 0. */
  hLines?: readonly number[];
  hColors?: readonly (string | null)[];
  /** Horizontal lines drawn dashed (1 on 2). */
  hDashed?: readonly boolean[];
  vLines?: readonly number[];
  vColor?: string;
  /** Fill of each row; null for none. */
  fills?: readonly (string | null)[];
  /** Cell padding: left, right, top, bottom. */
  padding?: readonly [number, number, number, number];
}

interface PdfRunningHeader {
  title: string;
  subtitle: string;
  font: string;
  size: number;
  color: string;
  hairColor: string;
  hairWidth: number;
  /** Distance of the header text from the top of the page. */
  top: number;
  side: number;
  width: number;
}

interface PdfFooter {
  left: string;
  right: string;
  pageNumber: boolean;
  /** Named as the page count instead of the pages laid out: "…" for the opening of a longer document. */
  pageCount?: string;
  font: string;
  size: number;
  color: string;
  hairColor: string;
  hairWidth: number;
  side: number;
  width: number;
}

interface PdfFrame {
  running?: PdfRunningHeader;
  footer?: PdfFooter;
}

export interface PdfDefinition {
  info: { title: string; creator: string; producer?: string };
  pageSize: string | { width: number; height: number };
  pageOrientation: "portrait" | "landscape";
  pageMargins: [number, number, number, number];
  defaultStyle: Record<string, unknown>;
  content: PdfNode[];
  images?: Record<string, string>;
  frame?: PdfFrame;
  /** Drawn under every page (a book's border and background picture). */
  background?: PdfNode;
}

/** Each anchor's distinct pages, ascending. */
export type AnchorPages = Map<string, number[]>;

const layoutFunctions = (layout: PdfTableLayout) => ({
  hLineWidth: (index: number) => layout.hLines?.[index] ?? 0,
  hLineColor: (index: number) => layout.hColors?.[index] ?? "#000000",
  hLineStyle: (index: number) => (layout.hDashed?.[index] ? { dash: { length: 1, space: 2 } } : null),
  vLineWidth: (index: number) => layout.vLines?.[index] ?? 0,
  vLineColor: () => layout.vColor ?? "#000000",
  fillColor: (row: number) => layout.fills?.[row] ?? null,
  paddingLeft: () => layout.padding?.[0] ?? 2,
  paddingRight: () => layout.padding?.[1] ?? 2,
  paddingTop: () => layout.padding?.[2] ?? 1,
  paddingBottom: () => layout.padding?.[3] ?? 1,
});

// Tables carry their layout as data; pdfmake wants functions.
function withLayoutFunctions(node: PdfNode): PdfNode {
  if (typeof node === "string") return node;
  if (Array.isArray(node)) return node.map(withLayoutFunctions);
  const out: { [key: string]: unknown } = { ...node };
  for (const key of ["stack", "columns", "content"]) {
    const value = out[key];
    if (Array.isArray(value)) out[key] = value.map(withLayoutFunctions);
  }
  const table = out.table as { body?: PdfNode[][] } | undefined;
  if (table?.body) {
    out.table = { ...table, body: table.body.map((row) => row.map(withLayoutFunctions)) };
    if (out.layout && typeof out.layout === "object") out.layout = layoutFunctions(out.layout as PdfTableLayout);
  }
  return out;
}

const hairLine = (width: number, lineWidth: number, color: string): PdfNode => ({
  canvas: [{ type: "line", x1: 0, y1: 0, x2: width, y2: 0, lineWidth, lineColor: color }],
});

function runningHeader(running: PdfRunningHeader) {
  return (page: number): PdfNode | null => {
    if (page === 1) return null;
    return markPageFurniture({
      margin: [running.side, running.top, running.side, 0],
      stack: [
        {
          columns: [
            { text: running.title, noWrap: true, width: "auto" },
            { text: running.subtitle, noWrap: true, alignment: "right", width: "*" },
          ],
          columnGap: 12,
          font: running.font,
          fontSize: running.size,
          color: running.color,
        },
        { ...(hairLine(running.width, running.hairWidth, running.hairColor) as object), margin: [0, 2, 0, 0] },
      ],
    }) as PdfNode;
  };
}

function pageFooter(footer: PdfFooter) {
  return (page: number, pages: number): PdfNode =>
    markPageFurniture({
    margin: [footer.side, 6, footer.side, 0],
    stack: [
      hairLine(footer.width, footer.hairWidth, footer.hairColor),
      {
        margin: [0, 3, 0, 0],
        columns: [
          { width: "40%", text: footer.left },
          { width: "20%", text: footer.pageNumber ? `Page ${page} of ${footer.pageCount ?? pages}` : "", alignment: "center" },
          { width: "40%", text: footer.right, alignment: "right" },
        ],
        columnGap: 0,
        font: footer.font,
        fontSize: footer.size,
        color: footer.color,
      },
    ],
  }) as PdfNode;
}

/** The definition pdfmake lays out, and where the pages of its anchors will be once it has. */
export function materializeDefinition(definition: PdfDefinition): { document: Record<string, unknown>; anchors: AnchorPages } {
  const anchors: AnchorPages = new Map();
  const { frame, content, ...rest } = definition;
  const laidOut = content.map(withLayoutFunctions);
  keepHeadlinesWithNext(laidOut);
  markHeadlines(laidOut);
  const document: Record<string, unknown> = {
    ...rest,
    content: laidOut,
    pageBreakBefore: headlineRule(anchors),
  };
  if (frame?.running) document.header = runningHeader(frame.running);
  if (frame?.footer) document.footer = pageFooter(frame.footer);
  return { document, anchors };
}

/** A definition from its UTF-8 JSON bytes, as a worker that made it sends it on. */
export function decodeDefinition(encoded: Uint8Array): PdfDefinition {
  return JSON.parse(new TextDecoder().decode(encoded)) as PdfDefinition;
}
