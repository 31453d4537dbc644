// Each block of a report document laid out as pieces for the pages:
// headings, section bars, label and fact grids, tables, outlines, groups,
// narratives, endnotes, the name index, photo grids, calendar months, and
// outline trees, and for forms their texts in reading order. Rows are single pieces so that they
// never split across pages.
import { blockTexts, type ReportBlock, type TableBlock } from "../reports/reportDocument";
import { cellText, plainText, type TextValue } from "../reports/richText";
import type { PageOperation, PdfColor } from "./pdfWriter";
import type { Piece } from "./pagination";
import { calendarPieces } from "./calendarPage";
import type { ReportStyle } from "./reportStyle";
import { drawLines, setText, type FontFamily, type TextLook } from "./textLayout";

export interface PlacedPicture {
  index: number;
  width: number;
  height: number;
}

export interface BlockContext {
  style: ReportStyle;
  width: number;
  bodyHeight: number;
  first: boolean;
  /** The height the title block takes on the first page. */
  firstPageReserve: number;
  /** The pictures ready for the PDF, by media id. */
  pictures: ReadonlyMap<number, PlacedPicture>;
  /** The anchor id to carry (prefixed), the first time it is asked for only. */
  claimAnchor: (id: string | undefined) => string[];
  /** Page numbers by (prefixed) anchor, known on the second pass. */
  pageNumbers?: ReadonlyMap<string, number[]>;
  anchorPrefix: string;
}

export const IMAGE_UNAVAILABLE = "Image unavailable (missing file or unsupported format)";

interface GridCell {
  x: number;
  width: number;
  value: TextValue;
  look: TextLook;
  align?: "left" | "center" | "right";
}

function look(context: BlockContext, size: number, extra: Partial<TextLook> = {}): TextLook {
  const { palette, fonts } = context.style;
  return { family: fonts.body, size, color: palette.ink, muted: palette.muted, ...extra };
}

function sansLook(context: BlockContext, size: number, extra: Partial<TextLook> = {}): TextLook {
  return look(context, size, { family: "Roboto" as FontFamily, ...extra });
}

/** One row of cells set side by side, with an optional fill behind it and a rule under it. */
function gridRow(
  cells: GridCell[],
  context: BlockContext,
  options: { padding?: number; fill?: PdfColor | null; ruleBelow?: { width: number; color: PdfColor; dash?: number[] }; ruleAbove?: { width: number; color: PdfColor } } = {},
): Piece {
  const padding = options.padding ?? 2;
  const body: PageOperation[] = [];
  let height = 0;
  for (const cell of cells) {
    const lines = setText(cell.value, cell.look, Math.max(1, cell.width - 4));
    height = Math.max(height, drawLines(lines, { x: cell.x + 2, y: padding, width: cell.width - 4, align: cell.align }, cell.look.size * context.style.tableLineHeight, body));
  }
  height += 2 * padding;
  const operations: PageOperation[] = [];
  if (options.fill) operations.push({ kind: "box", x: 0, y: 0, width: context.width, height, fill: options.fill });
  if (options.ruleAbove) operations.push({ kind: "line", x1: 0, y1: 0, x2: context.width, y2: 0, ...options.ruleAbove });
  operations.push(...body);
  if (options.ruleBelow) operations.push({ kind: "line", x1: 0, y1: height, x2: context.width, y2: height, ...options.ruleBelow });
  return { height, operations };
}

function textPiece(value: TextValue, textLook: TextLook, context: BlockContext, extra: Partial<Piece> & { align?: "left" | "center" | "right"; indent?: number; lineHeight?: number } = {}): Piece {
  const indent = extra.indent ?? 0;
  const operations: PageOperation[] = [];
  const lines = setText(value, textLook, context.width - indent);
  const height = drawLines(lines, { x: indent, y: 0, width: context.width - indent, align: extra.align }, textLook.size * (extra.lineHeight ?? 1.25), operations);
  const { align: _align, indent: _indent, lineHeight: _lineHeight, ...piece } = extra;
  return { height, operations, ...piece };
}

function headingPieces(block: Extract<ReportBlock, { type: "heading" }>, context: BlockContext): Piece[] {
  const { style } = context;
  const s = style.scale;
  const level = Math.min(3, Math.max(1, block.level));
  const size = level === 1 ? style.sizes.generation : level === 2 ? style.sizes.roleName : style.sizes.label + 0.5 * s;
  const family: FontFamily = level === 2 ? style.fonts.body : "Roboto";
  const main = level === 3 ? plainText(block.text).toUpperCase() : block.text;
  const runs: TextValue = block.sub ? [...(typeof main === "string" ? [main] : main), "  ", { text: plainText(block.sub), muted: true }] : main;
  const piece = textPiece(runs, look(context, size, { family, bold: true, color: level === 3 ? style.palette.muted : style.palette.ink }), context, {
    headline: true,
    spaceAbove: context.first ? 0 : [10, 8, 6][level - 1]! * s,
    pageBreakBefore: Boolean(block.pageBreak),
    anchors: context.claimAnchor(block.id),
  });
  const below = [6, 4, 2][level - 1]! * s;
  if (level === 2 || block.rule) {
    piece.operations.push({ kind: "line", x1: 0, y1: piece.height + 1.5, x2: context.width, y2: piece.height + 1.5, width: style.rules.hair, color: style.palette.hair });
    piece.height += 1.5;
  }
  piece.height += below;
  return [piece];
}

function sectionBarPiece(text: string, right: { count?: string; hint?: string }, context: BlockContext, first: boolean): Piece {
  const { style } = context;
  const padding = 3 * Math.min(1.3, style.scale);
  const size = style.sizes.sectionBar;
  const cells: GridCell[] = [{ x: 5, width: context.width * 0.7 - 5, value: text.toUpperCase(), look: sansLook(context, size, { bold: true }) }];
  if (right.count) cells.push({ x: context.width * 0.7, width: context.width * 0.3 - 5, value: right.count, look: sansLook(context, size, { bold: true, color: style.palette.muted }), align: "right" });
  else if (right.hint) cells.push({ x: context.width * 0.7, width: context.width * 0.3 - 5, value: right.hint, look: sansLook(context, style.sizes.label, { italics: true, color: style.palette.muted }), align: "right" });
  const hair = { width: style.rules.hair, color: style.palette.hair };
  const piece = style.palette.band
    ? gridRow(cells, context, { padding, fill: style.palette.band, ruleAbove: hair, ruleBelow: hair })
    : gridRow(cells, context, { padding, ruleBelow: { width: style.rules.medium, color: style.palette.rule } });
  return { ...piece, headline: true, spaceAbove: first ? 0 : style.gaps.sectionAbove, height: piece.height + style.gaps.sectionBelow };
}

/** Column widths from "30%", "54pt", "40px" or shares ("1fr", or none) of what is left. */
export function columnWidths(columns: TableBlock["columns"], width: number): number[] {
  const fixed = columns.map((column) => {
    const spec = column.width?.trim() ?? "";
    const amount = parseFloat(spec);
    if (spec.endsWith("%")) return (width * amount) / 100;
    if (spec.endsWith("pt")) return amount;
    if (spec.endsWith("px")) return amount * 0.75;
    return null;
  });
  const shares = columns.map((column, index) => (fixed[index] === null ? parseFloat(column.width ?? "") || 1 : 0));
  const rest = Math.max(0, width - fixed.reduce<number>((sum, value) => sum + (value ?? 0), 0));
  const totalShares = shares.reduce((sum, value) => sum + value, 0) || 1;
  return fixed.map((value, index) => value ?? (rest * shares[index]!) / totalShares);
}

function tablePieces(block: TableBlock, context: BlockContext): Piece[] {
  const { style } = context;
  const pieces: Piece[] = [];
  if (block.heading) pieces.push(textPiece(block.heading, sansLook(context, style.sizes.generation, { bold: true }), context, { headline: true }));
  const widths = columnWidths(block.columns, context.width);
  const starts = widths.map((_, index) => widths.slice(0, index).reduce((sum, value) => sum + value, 0));
  let header: Piece | undefined;
  if (block.showHeader !== false) {
    const headerCells = block.columns.map((column, index) => ({
      x: starts[index]!,
      width: widths[index]!,
      value: column.label.replace(/:$/, "").toUpperCase(),
      look: sansLook(context, style.sizes.tableHeader, { bold: true, color: style.palette.headText }),
      align: column.align,
    }));
    header = gridRow(headerCells, context, { fill: style.palette.head });
    pieces.push({ ...header, headline: true });
  }
  const zebra = block.zebra ?? !block.divider;
  let stripe = 0;
  for (const row of block.rows) {
    if (row.group) {
      stripe = 0;
      pieces.push({ ...gridRow([{ x: 0, width: context.width, value: cellText(row.cells[0] ?? ""), look: sansLook(context, style.sizes.table, { bold: true }) }], context, { fill: style.palette.band }), headline: true });
      continue;
    }
    const cellLook = look(context, style.sizes.table, { bold: Boolean(row.totals), ...(row.muted ? { color: style.palette.muted } : {}) });
    const cells = row.cells.map((cell, index) => ({ x: starts[index] ?? 0, width: widths[index] ?? 0, value: cellText(cell), look: cellLook, align: block.columns[index]?.align }));
    if (row.details?.length && cells[1]) {
      cells[1] = { ...cells[1], value: [plainText(cells[1].value), ...row.details.map((detail) => `${detail.label} ${detail.text}`)].join("\n") };
    }
    const fill = zebra && stripe % 2 === 1 ? style.palette.zebra : null;
    stripe += 1;
    const divider = block.divider ? { width: style.rules.hair, color: style.palette.hair, ...(block.divider === "dotted" ? { dash: [1, 2] } : {}) } : undefined;
    const ruleAbove = row.totals || row.ruleAbove ? { width: style.rules.medium, color: style.palette.rule } : undefined;
    pieces.push({ ...gridRow(cells, context, { fill, ruleBelow: divider, ruleAbove }), ...(header ? { repeatHeader: header } : {}) });
  }
  return pieces;
}

function labelGridPieces(block: Extract<ReportBlock, { type: "labelGrid" }>, context: BlockContext): Piece[] {
  const { style } = context;
  const labelWidth = Math.min(context.width * 0.45, block.labelWidth ?? context.width * 0.22);
  const valueSize = block.compact ? style.sizes.table : style.sizes.value;
  const pieces = block.rows.map((row) =>
    gridRow(
      [
        { x: 0, width: labelWidth, value: row.label, look: sansLook(context, style.sizes.label, { color: style.palette.muted }) },
        { x: labelWidth, width: context.width - labelWidth, value: row.value, look: look(context, valueSize) },
      ],
      context,
      { padding: 1.2 },
    ),
  );
  if (block.photo) pieces.unshift(picturePiece(block.photo.id, 80 * Math.min(1.4, style.scale), 100 * Math.min(1.4, style.scale), context, block.photo.caption));
  return pieces;
}

function picturePiece(mediaId: number, maxWidth: number, maxHeight: number, context: BlockContext, caption?: string): Piece {
  const picture = context.pictures.get(mediaId);
  if (!picture) return textPiece(IMAGE_UNAVAILABLE, sansLook(context, context.style.sizes.caption, { color: context.style.palette.muted }), context);
  const fit = Math.min(maxWidth / picture.width, maxHeight / picture.height);
  const width = picture.width * fit;
  const height = picture.height * fit;
  const operations: PageOperation[] = [{ kind: "picture", x: 0, y: 0, width, height, picture: picture.index }];
  let total = height;
  if (caption) {
    total += 2 + drawLines(setText(caption, sansLook(context, 8 * context.style.scale), width), { x: 0, y: height + 2, width, align: "center" }, 8 * context.style.scale * 1.2, operations);
  }
  return { height: total + 4, operations };
}

function factGridPieces(block: Extract<ReportBlock, { type: "factGrid" }>, context: BlockContext): Piece[] {
  const { style } = context;
  const box = block.checkbox ? 14 * style.scale : 0;
  const rest = context.width - box;
  const shares = block.description ? [0.18, 0.2, 0.42, 0.2] : [0.18, 0.2, 0.62];
  const widths = shares.map((share) => share * rest);
  const starts = widths.map((_, index) => box + widths.slice(0, index).reduce((sum, value) => sum + value, 0));
  const labels = [block.header?.fact ?? "Fact", block.header?.date ?? "Date", block.header?.place ?? "Place", block.header?.description ?? "Description"];
  const header = gridRow(
    widths.map((width, index) => ({ x: starts[index]!, width, value: labels[index]!.toUpperCase(), look: sansLook(context, style.sizes.tableHeader, { bold: true, color: style.palette.muted }) })),
    context,
    { ruleBelow: { width: style.rules.medium, color: style.palette.rule } },
  );
  const rows = block.rows.map((row) => {
    const values: TextValue[] = [row.fact, row.age ? [plainText(row.date), { text: ` (${plainText(row.age)})`, muted: true }] : row.date, row.place, row.description ?? ""];
    const cells = widths.map((width, index) => ({
      x: starts[index]!,
      width,
      value: values[index]!,
      look: index === 0 ? sansLook(context, style.sizes.endnote, { color: style.palette.muted }) : look(context, style.sizes.table),
    }));
    if (block.checkbox) cells.unshift({ x: 0, width: box, value: row.checked ? "[x]" : "[ ]", look: sansLook(context, style.sizes.table) });
    const piece = gridRow(cells, context, { ruleBelow: { width: style.rules.hair, color: style.palette.hair } });
    for (const note of row.notes ?? []) {
      const operations: PageOperation[] = [];
      const noteHeight = drawLines(setText(note, look(context, style.sizes.endnote, { color: style.palette.muted }), rest - widths[0]!), { x: starts[1]!, y: piece.height, width: rest - widths[0]! }, style.sizes.endnote * 1.25, operations);
      piece.operations.push(...operations);
      piece.height += noteHeight;
    }
    return { ...piece, repeatHeader: header };
  });
  return [{ ...header, headline: true }, ...rows];
}

function endnotePieces(block: Extract<ReportBlock, { type: "endnotes" }>, context: BlockContext): Piece[] {
  const { style } = context;
  const numberWidth = 22 * style.scale;
  const notes = block.notes.map((note) =>
    gridRow(
      [
        { x: 0, width: numberWidth, value: `${note.number}.`, look: look(context, style.sizes.endnote, { color: style.palette.muted }), align: "right" as const },
        { x: numberWidth, width: context.width - numberWidth, value: note.text, look: look(context, style.sizes.endnote) },
      ],
      context,
      { padding: 1 },
    ),
  );
  return [sectionBarPiece(block.title ?? "Sources", {}, context, context.first), ...notes];
}

const INDEX_COLUMNS = 2;
const INDEX_COLUMN_GAP = 18;

/**
 * The index in columns: entries fill a column, then the next; each full set
 * of columns is a page of its own, and a group that goes on in a new column
 * repeats its heading with " (continued)".
 */
function nameIndexPieces(block: Extract<ReportBlock, { type: "nameIndex" }>, context: BlockContext): Piece[] {
  const { style } = context;
  const heading = textPiece(block.title ?? "Index of Names", sansLook(context, style.sizes.generation, { bold: true }), context, { headline: true, pageBreakBefore: !context.first });
  heading.operations.push({ kind: "line", x1: 0, y1: heading.height + 1.5, x2: context.width, y2: heading.height + 1.5, width: style.rules.hair, color: style.palette.hair });
  heading.height += 6;
  const size = style.sizes.index;
  const columnWidth = (context.width - INDEX_COLUMN_GAP * (INDEX_COLUMNS - 1)) / INDEX_COLUMNS;
  const inColumn = { ...context, width: columnWidth };
  const groupHeading = (text: string) => textPiece(text.toUpperCase(), sansLook(context, size, { bold: true }), inColumn, { lineHeight: 1.4 });

  const sets: Piece[] = [];
  let setHeight = context.bodyHeight - heading.height - (context.first ? context.firstPageReserve : 0);
  let current: Piece = { height: 0, operations: [] };
  let column = 0;
  let used = 0;
  const nextColumn = () => {
    column += 1;
    used = 0;
    if (column < INDEX_COLUMNS) return;
    sets.push(current);
    current = { height: 0, operations: [], pageBreakBefore: true };
    column = 0;
    setHeight = context.bodyHeight;
  };
  const put = (piece: Piece) => {
    const dx = column * (columnWidth + INDEX_COLUMN_GAP);
    for (const operation of piece.operations) current.operations.push(operation.kind === "line" ? operation : { ...operation, x: operation.x + dx, y: operation.y + used });
    used += piece.height;
    current.height = Math.max(current.height, used);
  };
  for (const group of block.groups) {
    group.entries.forEach((entry, index) => {
      const pages = entryPages(entry.refs, entry.pages, context);
      const runs: TextValue = [entry.name, ...(entry.span ? [" ", { text: entry.span, muted: true }] : []), ...(pages ? [` . . . ${pages}`] : [])];
      const piece = textPiece(runs, look(context, size), inColumn, { lineHeight: 1.4 });
      const head = group.heading && index === 0 ? groupHeading(group.heading) : null;
      if (used > 0 && used + piece.height + (head?.height ?? 0) > setHeight) {
        nextColumn();
        if (group.heading && !head) put(groupHeading(`${group.heading} (continued)`));
      }
      if (head) put(head);
      put(piece);
    });
  }
  if (current.operations.length > 0) sets.push(current);
  return [heading, ...sets];
}

/** The first page of each referenced anchor, distinct and ascending; or the entry's own pages text. */
function entryPages(refs: readonly string[], own: string | undefined, context: BlockContext): string {
  if (!context.pageNumbers) return own ?? "";
  const pages = new Set<number>();
  for (const ref of refs) {
    const first = context.pageNumbers.get(context.anchorPrefix + ref)?.[0];
    if (first !== undefined) pages.add(first);
  }
  return pages.size > 0 ? [...pages].sort((a, b) => a - b).join(", ") : (own ?? "");
}

function photoGridPieces(block: Extract<ReportBlock, { type: "photoGrid" }>, context: BlockContext): Piece[] {
  const { style } = context;
  const pieces: Piece[] = [];
  if (block.heading) pieces.push(textPiece(block.heading, look(context, style.sizes.roleName, { bold: true }), context, { headline: true, anchors: context.claimAnchor(block.id) }));
  if (block.strip) pieces.push(textPiece(block.strip, look(context, style.sizes.endnote, { color: style.palette.muted }), context));
  const perRow = Math.min(6, Math.max(1, block.perRow ?? 3));
  const column = (context.width - 10 * (perRow - 1)) / perRow;
  for (let at = 0; at < block.items.length; at += perRow) {
    const operations: PageOperation[] = [];
    let height = 0;
    block.items.slice(at, at + perRow).forEach((item, index) => {
      const inner = { ...context, width: column };
      const picture = picturePiece(item.picture.id, column, Math.min(1.3 * column, 0.6 * context.bodyHeight), inner, [item.caption, item.date].filter(Boolean).join(" — ") || undefined);
      for (const operation of picture.operations) operations.push(operation.kind === "line" ? operation : { ...operation, x: operation.x + index * (column + 10) });
      height = Math.max(height, picture.height);
    });
    pieces.push({ height: height + 6, operations });
  }
  return pieces;
}

function outlinePieces(block: Extract<ReportBlock, { type: "outline" }>, context: BlockContext): Piece[] {
  const { style } = context;
  const longest = Math.max(1, ...block.lines.map((line) => line.prefix.length));
  const step = Math.min(7 * style.scale, (context.width * 0.3) / longest);
  return block.lines.map((line) => {
    const match = /^(.)\1*(\d+|\+)$/u.exec(line.prefix.trim());
    const depth = match ? line.prefix.trim().length - match[2]!.length : 0;
    const marker: TextValue = match ? [{ text: `${match[2]} `, bold: match[2] !== "+", muted: match[2] === "+" }] : line.prefix ? [`${line.prefix} `] : [];
    const runs = [...marker, ...(typeof line.text === "string" ? [line.text] : line.text)];
    return textPiece(runs, look(context, style.sizes.table), context, { indent: depth * step, lineHeight: style.tableLineHeight });
  });
}

function groupsPieces(block: Extract<ReportBlock, { type: "groups" }>, context: BlockContext): Piece[] {
  const { style } = context;
  const longest = Math.max(0, ...block.groups.flatMap((group) => group.lines.map((line) => line.label.length)));
  const labelWidth = Math.min(context.width * 0.22, Math.max(36, longest * style.sizes.endnote * 0.52 + 6));
  return block.groups.flatMap((group) => {
    const heading = textPiece(group.heading, sansLook(context, style.sizes.groupHeader, { bold: true }), context, { headline: true, spaceAbove: 6 * style.scale });
    heading.operations.push({ kind: "line", x1: 0, y1: heading.height + 1, x2: context.width, y2: heading.height + 1, width: style.rules.hair, color: style.palette.hair });
    heading.height += 3;
    const pieces: Piece[] = [heading];
    if (group.picture) pieces.push(picturePiece(group.picture.id, 260 * style.scale, Math.min(190, context.bodyHeight - 24), context, group.picture.caption));
    for (const line of group.lines) {
      pieces.push(
        gridRow(
          [
            { x: 0, width: labelWidth, value: line.label, look: sansLook(context, style.sizes.endnote, { color: style.palette.muted }) },
            { x: labelWidth, width: context.width - labelWidth, value: line.stars ? "★".repeat(Math.min(4, line.stars)) : (line.text ?? ""), look: look(context, style.sizes.table) },
          ],
          context,
          { padding: 1 },
        ),
      );
    }
    return pieces;
  });
}

function narrativePieces(block: Extract<ReportBlock, { type: "narrative" }>, context: BlockContext): Piece[] {
  const { style } = context;
  const notes = block.style === "notes";
  const size = notes ? style.sizes.notes : style.sizes.narrative;
  const family: FontFamily = block.serif ? "NotoSerif" : style.fonts.body;
  const lineHeight = notes ? 1.3 : 1.35;
  const indentStep = 14 * style.scale;
  return block.items.flatMap((item, index): Piece[] => {
    switch (item.kind) {
      case "generation":
        return [textPiece([{ text: item.text, bold: true }, ...(item.sub ? [{ text: ` — ${item.sub}`, muted: true }] : [])], sansLook(context, style.sizes.generation), context, { align: "center", headline: true, spaceAbove: index > 0 ? 10 * style.scale : 0 })];
      case "label":
        return [textPiece(item.text.toUpperCase(), sansLook(context, style.sizes.label, { color: style.palette.muted }), context, { headline: true, spaceAbove: style.gaps.paragraph })];
      case "entry": {
        const runs: TextValue = [...(item.number ? [{ text: `${item.number}  `, bold: true }] : []), ...(typeof item.text === "string" ? [item.text] : item.text)];
        const pieces = [textPiece(runs, look(context, size, { family }), context, { indent: (item.indent ?? 0) * indentStep, lineHeight, spaceAbove: style.gaps.narrative, anchors: context.claimAnchor(item.id) })];
        if (item.photo) pieces.push(picturePiece(item.photo.id, 72 * Math.min(1.3, style.scale), 90 * Math.min(1.3, style.scale), context, item.photo.caption));
        return pieces;
      }
      case "paragraph":
        return [textPiece(item.text, look(context, size, { family }), context, { indent: (item.indent ?? 0) * indentStep, lineHeight, spaceAbove: style.gaps.paragraph })];
      case "childList":
        return [
          textPiece(item.intro, look(context, size, { family }), context, { lineHeight, spaceAbove: style.gaps.paragraph }),
          ...item.children.map((child) => {
            const runs: TextValue = [[child.marker, child.number, child.sex, child.roman ? `${child.roman}.` : undefined].filter(Boolean).join(" ") + " ", { text: plainText(child.name), bold: true }, ...(child.text ? [" ", plainText(child.text)] : [])];
            return textPiece(runs, look(context, size * 0.95, { family }), context, { indent: indentStep, lineHeight, anchors: context.claimAnchor(child.id) });
          }),
        ];
    }
  });
}

/** Each entry indented by its depth (spouses one level deeper), the facts line under it. */
function outlineTreePieces(block: Extract<ReportBlock, { type: "outlineTree" }>, context: BlockContext): Piece[] {
  const { style } = context;
  const deepest = Math.max(0, ...block.lines.map((line) => line.depth + (line.spouse ? 1 : 0)));
  const step = Math.min(14 * style.scale, (context.width * 0.45) / (deepest + 2));
  return block.lines.map((line) => {
    const indent = (line.depth + (line.spouse ? 1 : 0)) * step;
    const runs: TextValue = [
      ...(line.spouse ? [{ text: "+ ", muted: true }] : []),
      ...(line.number ? [{ text: `${line.number} `, bold: true }] : []),
      { text: plainText(line.name), bold: true },
      ...(line.span ? [" ", { text: line.span, muted: true }] : []),
    ];
    const piece = textPiece(runs, look(context, style.sizes.table), context, { indent, lineHeight: style.tableLineHeight, anchors: context.claimAnchor(line.id) });
    if (line.facts) {
      const facts = textPiece(line.facts, look(context, style.sizes.endnote, { color: style.palette.muted }), context, { indent: indent + step, lineHeight: style.tableLineHeight });
      for (const operation of facts.operations) piece.operations.push(operation.kind === "line" ? operation : { ...operation, y: operation.y + piece.height });
      piece.height += facts.height;
    }
    return piece;
  });
}

/** The texts of a form in reading order, each its own piece. */
function formPieces(block: Extract<ReportBlock, { type: "form" }>, context: BlockContext): Piece[] {
  const anchors = block.sections.map((section) => (section.kind === "person" ? section.id : undefined)).flatMap(context.claimAnchor);
  const pieces = blockTexts(block).map((text) => textPiece(text, look(context, context.style.sizes.table), context, { lineHeight: context.style.tableLineHeight }));
  if (pieces[0]) pieces[0].anchors = anchors;
  return pieces;
}

export function blockPieces(block: ReportBlock, context: BlockContext): Piece[] {
  switch (block.type) {
    case "heading":
      return headingPieces(block, context);
    case "sectionBar":
      return [sectionBarPiece(block.text, block, context, context.first)];
    case "table":
      return tablePieces(block, context);
    case "labelGrid":
      return labelGridPieces(block, context);
    case "factGrid":
      return factGridPieces(block, context);
    case "endnotes":
      return endnotePieces(block, context);
    case "nameIndex":
      return nameIndexPieces(block, context);
    case "photoGrid":
      return photoGridPieces(block, context);
    case "outline":
      return outlinePieces(block, context);
    case "groups":
      return groupsPieces(block, context);
    case "narrative":
      return narrativePieces(block, context);
    case "calendarMonth":
      return calendarPieces(block, context);
    case "form":
      return formPieces(block, context);
    case "outlineTree":
      return outlineTreePieces(block, context);
  }
}
