// Each block of a report document as pdfmake content: headings, section
// bars, label and fact grids, tables, outlines, groups, forms, narratives,
// outline trees, endnotes, the name index, calendar months and photo grids.
// Rows never split across pages and repeated header rows come from pdfmake
// itself; headings, section bars, labels and index titles are headlines
// (`headlineLevel` 1, their own parts 2), so none ends a page alone, and a
// table's group row is laid out with the row it heads. Symbols
// the text fonts lack (boxes, diamonds, stars, …) are drawn as vector shapes.
import { addToGroup } from "../reports/groups";
import type {
  CalendarMonthBlock,
  FactGridBlock,
  FormBlock,
  GroupsBlock,
  HeadingBlock,
  LabelGridBlock,
  NameIndexBlock,
  NarrativeBlock,
  OutlineBlock,
  OutlineTreeBlock,
  PhotoGridBlock,
  ReportBlock,
  ReportPicture,
  TableBlock,
  EndnotesBlock,
} from "../reports/reportDocument";
import { inCapitals } from "../reports/capitals";
import { plainText, type GLYPHS, type ReportCell, type TextValue } from "../reports/richText";
import type { AnchorPages, PdfNode, PdfTableLayout } from "./pdfDefinition";
import { cutText, textUnits, type ReportStyle } from "./reportStyle";

const IMAGE_UNAVAILABLE = "Image unavailable (missing file or unsupported format)";
const WEEKDAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];

export interface BlockContext {
  style: ReportStyle;
  width: number;
  bodyHeight: number;
  first: boolean;
  /** The height the title block takes on the first page. */
  firstPageReserve: number;
  /** The image names of the pictures ready for the PDF, by media id. */
  pictures: ReadonlyMap<number, string>;
  /** The anchor id to carry (prefixed), the first time it is asked for only. */
  claimAnchor: (id: string | undefined) => string | undefined;
  /** Page numbers by (prefixed) anchor, known on the second pass. */
  pageNumbers?: AnchorPages;
  anchorPrefix: string;
}

type Node = { [key: string]: unknown };

const r2 = (value: number) => Math.round(value * 100) / 100;

/** Rich text as pdfmake inlines: bold, italics, superscript, muted and small capitals. */
function inline(value: TextValue | null | undefined, style: ReportStyle, size: number): PdfNode[] {
  if (value === null || value === undefined) return [];
  if (typeof value === "string") return [value];
  return value.flatMap((run): PdfNode[] => {
    if (typeof run === "string") return [run];
    const look: Node = {};
    if (run.bold) look.bold = true;
    if (run.italics) look.italics = true;
    if (run.muted) look.color = style.palette.muted;
    if (run.sup) look.sup = true;
    if (!run.smallCaps) return [{ text: run.text, ...look }];
    // Small capitals: each word keeps its first letter, the rest upper-cased and smaller.
    return run.text.split(/(\s+)/).flatMap((word): PdfNode[] => {
      if (word === "" || /^\s+$/.test(word)) return word ? [{ text: word, ...look }] : [];
      const rest = inCapitals(word.slice(1));
      return [
        { text: word[0]!, ...look },
        ...(rest ? [{ text: rest, ...look, fontSize: r2(size * 0.8), characterSpacing: 0.2 }] : []),
      ];
    });
  });
}

const text = (value: TextValue | null | undefined, context: BlockContext, size: number, extra: Node = {}): Node => ({
  text: inline(value, context.style, size),
  fontSize: size,
  ...extra,
});

const sans = (context: BlockContext): Node => ({ font: context.style.fonts.sans });

const rule = (width: number, lineWidth: number, color: string, extra: Node = {}): Node => ({
  canvas: [{ type: "line", x1: 0, y1: 0, x2: width, y2: 0, lineWidth, lineColor: color }],
  ...extra,
});

const withId = (node: Node, id: string | undefined): Node => (id ? { ...node, id } : node);

// A node that must start a page carries no anchor itself (pdfmake never
// reports where such a node landed): it wraps the content that does.
const onNewPage = (node: Node): Node => ({ stack: [node], pageBreak: "before" });

function picture(context: BlockContext, media: ReportPicture | { id: number }, width: number, height: number): Node {
  const name = context.pictures.get(media.id);
  if (!name) return text(IMAGE_UNAVAILABLE, context, context.style.sizes.caption, { ...sans(context), color: context.style.palette.muted, italics: true });
  return { image: name, fit: [r2(width), r2(height)], alignment: "center" };
}

// Vector symbols, drawn in a box of the text size.
function glyphShape(glyph: keyof typeof GLYPHS, size: number, color: string): Node[] {
  const s = size * 0.8;
  const mid = s / 2;
  switch (glyph) {
    case "dot":
      return [{ type: "ellipse", x: mid, y: mid, r1: s * 0.32, r2: s * 0.32, color }];
    case "circle":
      return [{ type: "ellipse", x: mid, y: mid, r1: s * 0.32, r2: s * 0.32, lineColor: color, lineWidth: 0.6 }];
    case "square":
      return [{ type: "rect", x: s * 0.18, y: s * 0.18, w: s * 0.64, h: s * 0.64, color }];
    case "diamond":
      return [{ type: "polyline", closePath: true, color, points: [{ x: mid, y: 0 }, { x: s, y: mid }, { x: mid, y: s }, { x: 0, y: mid }] }];
    case "triangle":
      return [{ type: "polyline", closePath: true, color, points: [{ x: mid, y: s * 0.05 }, { x: s, y: s * 0.9 }, { x: 0, y: s * 0.9 }] }];
    case "box":
      return [{ type: "rect", x: 0.5, y: 0.5, w: s - 1, h: s - 1, lineColor: color, lineWidth: 0.6 }];
    case "boxChecked":
      return [
        { type: "rect", x: 0.5, y: 0.5, w: s - 1, h: s - 1, lineColor: color, lineWidth: 0.6 },
        { type: "polyline", lineColor: color, lineWidth: 0.9, points: [{ x: s * 0.2, y: s * 0.5 }, { x: s * 0.42, y: s * 0.75 }, { x: s * 0.82, y: s * 0.2 }] },
      ];
    case "star":
      return [starShape(0, s, color)];
    case "plus":
      return [
        { type: "line", x1: mid, y1: s * 0.15, x2: mid, y2: s * 0.85, lineWidth: 0.8, lineColor: color },
        { type: "line", x1: s * 0.15, y1: mid, x2: s * 0.85, y2: mid, lineWidth: 0.8, lineColor: color },
      ];
  }
}

function starShape(x: number, s: number, color: string): Node {
  const points = Array.from({ length: 10 }, (_, index) => {
    const angle = -Math.PI / 2 + (index * Math.PI) / 5;
    const radius = index % 2 === 0 ? s / 2 : s / 4.6;
    return { x: r2(x + s / 2 + radius * Math.cos(angle)), y: r2(s / 2 + radius * Math.sin(angle)) };
  });
  return { type: "polyline", closePath: true, color, points };
}

/** Up to four stars side by side. */
function stars(count: number, size: number, color: string): Node {
  const s = size * 0.8;
  const shown = Math.min(4, Math.max(0, Math.floor(count)));
  return { canvas: Array.from({ length: shown }, (_, index) => starShape(index * (s + 1), s, color)), width: shown * (s + 1) };
}

function cell(value: ReportCell, context: BlockContext, size: number, extra: Node = {}): Node {
  if (typeof value === "string") return { text: value, fontSize: size, ...extra };
  const { palette } = context.style;
  const parts: Node[] = [];
  const symbols: Node[] = [];
  if (value.glyph) symbols.push({ canvas: glyphShape(value.glyph, size, palette.ink), width: size });
  if (value.stars) symbols.push(stars(value.stars, size, palette.ink));
  const words = inline(value.text, context.style, size);
  if (symbols.length > 0) parts.push({ columns: [...symbols, ...(words.length ? [{ text: words, width: "*" }] : [])], columnGap: 3 });
  else if (words.length) parts.push({ text: words });
  if (value.picture) parts.push(picture(context, value.picture, 48 * context.style.scale, 48 * context.style.scale));
  if (value.sub) parts.push({ text: inline(value.sub, context.style, size), color: palette.muted });
  return { stack: parts, fontSize: size, ...extra };
}

/** Column widths of a table: pixels, percentages, points, or shares of the rest. */
function columnWidths(columns: TableBlock["columns"], width: number): number[] {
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

/** The header size that lets the longest word of each label fit its column, from the table-header size down to 5.5. */
function headerFontSize(labels: readonly string[], widths: readonly number[], start: number): number {
  let size = start;
  const fits = (at: number) =>
    labels.every((label, index) => {
      const longest = Math.max(0, ...label.split(/\s+/).map(textUnits));
      return longest * at * 0.62 <= (widths[index] ?? 0) - 4;
    });
  while (size > 5.5 && !fits(size)) size = Math.max(5.5, r2(size - 0.25));
  return size;
}

// pdfmake's column widths leave out the cell padding: a table fills its
// width when the padding comes off each column.
const innerWidths = (widths: readonly number[], padding: number) => widths.map((width) => r2(Math.max(1, width - padding)));

const headerLabel = (label: string) => inCapitals(label.replace(/:\s*$/, ""));

function headingContent(block: HeadingBlock, context: BlockContext): Node[] {
  const { style } = context;
  const { sizes, scale, palette, fonts } = style;
  const level = block.level <= 1 ? 1 : block.level === 2 ? 2 : 3;
  const size = level === 1 ? sizes.generation : level === 2 ? sizes.roleName : r2(sizes.label + 0.5 * scale);
  const [above, below] = level === 1 ? [10, 6] : level === 2 ? [8, 4] : [6, 2];
  const main = level === 3 ? inCapitals(plainText(block.text)) : block.text;
  const runs: PdfNode[] = inline(main, style, size);
  if (block.sub && plainText(block.sub) !== "") runs.push("  ", { text: inline(block.sub, style, size * 0.82), color: palette.muted, fontSize: r2(size * 0.82) });
  const withRule = level === 2 || block.rule;
  const node: Node = {
    text: runs,
    bold: true,
    fontSize: size,
    font: level === 2 ? fonts.body : fonts.sans,
    margin: [0, context.first ? 0 : above * scale, 0, withRule ? 1.5 : below * scale],
    headlineLevel: 1,
    ...(level === 3 ? { color: palette.muted, characterSpacing: 0.4 } : {}),
  };
  const anchored = withId(node, context.claimAnchor(block.id));
  const parts: Node[] = [anchored];
  if (withRule) parts.push(rule(context.width, style.rules.hair, palette.hair, { margin: [0, 0, 0, below * scale], headlineLevel: 2 }));
  if (block.pageBreak && !context.first) return [onNewPage({ stack: parts })];
  return parts;
}

function sectionBar(bar: { text: string; count?: string; hint?: string }, context: BlockContext, first: boolean): Node {
  const { style } = context;
  const { palette, sizes, scale, rules } = style;
  const vertical = 3 * Math.min(1.3, scale);
  const right: Node = bar.count
    ? { text: bar.count, bold: true }
    : bar.hint
      ? { text: bar.hint, italics: true, fontSize: sizes.label }
      : { text: "" };
  const layout: PdfTableLayout = palette.band
    ? { hLines: [rules.hair, rules.hair], hColors: [palette.hair, palette.hair], fills: [palette.band], padding: [5, 5, vertical, vertical] }
    : { hLines: [0, rules.medium], hColors: [null, palette.rule], padding: [0, 0, vertical, vertical] };
  return {
    table: {
      widths: ["*", "auto"],
      body: [
        [
          { text: inCapitals(bar.text), bold: true, characterSpacing: 0.4, headlineLevel: 2 },
          { ...right, color: palette.muted, alignment: "right", headlineLevel: 2 },
        ],
      ],
    },
    layout,
    ...sans(context),
    fontSize: sizes.sectionBar,
    margin: [0, first ? 0 : style.gaps.sectionAbove, 0, style.gaps.sectionBelow],
    headlineLevel: 1,
  };
}

const TABLE_PADDING: [number, number, number, number] = [3, 3, 2, 2];

/** A table's rows and the lines (above each row and below the last) and fills of its layout. */
interface TableRows {
  body: PdfNode[][];
  hLines: number[];
  hColors: (string | null)[];
  hDashed: boolean[];
  fills: (string | null)[];
}

/**
 * Each run of group rows goes with the row after it: the run and that row
 * become one row of the table, holding them in a table of the same columns,
 * lines, fills and padding (the outer cell's padding taken back by its
 * margin). Rows are never split, so no page ends between a group row and
 * the row it heads.
 */
function groupsKeptWithNext(rows: TableRows, groups: ReadonlySet<number>, widths: readonly number[], padding: readonly [number, number, number, number]): TableRows {
  const { body, hLines, hColors, hDashed, fills } = rows;
  const out: TableRows = { body: [], hLines: [hLines[0] ?? 0], hColors: [hColors[0] ?? null], hDashed: [hDashed[0] ?? false], fills: [] };
  const below = (index: number) => {
    out.hLines.push(hLines[index + 1] ?? 0);
    out.hColors.push(hColors[index + 1] ?? null);
    out.hDashed.push(hDashed[index + 1] ?? false);
  };
  for (let index = 0; index < body.length; index++) {
    let last = index;
    while (groups.has(last) && last + 1 < body.length) last += 1;
    if (last === index || groups.has(last)) {
      out.body.push(body[index]!);
      out.fills.push(fills[index] ?? null);
      below(index);
      continue;
    }
    const inner = (values: readonly unknown[], fallback: unknown) => [fallback, ...values.slice(index + 1, last + 1), fallback];
    const together: Node = {
      table: { widths: [...widths], body: body.slice(index, last + 1), dontBreakRows: true },
      layout: { hLines: inner(hLines, 0), hColors: inner(hColors, null), hDashed: inner(hDashed, false), fills: fills.slice(index, last + 1), padding: [...padding] },
      colSpan: widths.length,
      margin: [-padding[0], -padding[2], -padding[1], -padding[3]],
    };
    out.body.push([together, ...Array.from({ length: widths.length - 1 }, () => ({}))]);
    out.fills.push(null);
    below(last);
    index = last;
  }
  return out;
}

function tableContent(block: TableBlock, context: BlockContext): Node[] {
  const { style, width } = context;
  const { palette, sizes, rules, scale } = style;
  const widths = columnWidths(block.columns, width);
  const columnCount = block.columns.length;
  const out: Node[] = [];
  if (block.heading) out.push({ text: block.heading, ...sans(context), bold: true, fontSize: sizes.generation, margin: [0, context.first ? 0 : 8 * scale, 0, 4], headlineLevel: 1 });
  const body: PdfNode[][] = [];
  const hLines: number[] = [0];
  const hColors: (string | null)[] = [null];
  const hDashed: boolean[] = [false];
  const fills: (string | null)[] = [];
  const showHeader = block.showHeader !== false;
  if (showHeader) {
    const labels = block.columns.map((column) => headerLabel(column.label));
    const size = headerFontSize(labels, widths, sizes.tableHeader);
    body.push(labels.map((label, index) => ({ text: label, bold: true, fontSize: size, color: palette.headText, ...sans(context), alignment: block.columns[index]?.align ?? (block.columns[index]?.numeric ? "right" : "left") })));
    fills.push(palette.head);
    hLines.push(palette.head ? 0 : rules.medium);
    hColors.push(palette.rule);
    hDashed.push(false);
  }
  const zebra = (block.zebra ?? !block.divider) && palette.zebra !== null;
  let stripe = 0;
  const dividerWidth = block.divider ? rules.hair : 0;
  const size = sizes.table;
  const groups = new Set<number>();
  for (const row of block.rows) {
    if (row.group) {
      const first = row.cells[0] ?? "";
      groups.add(body.length);
      body.push([cell(first, context, size, { bold: true, colSpan: columnCount }), ...Array.from({ length: columnCount - 1 }, () => ({}))]);
      fills.push(palette.band);
      stripe = 0;
    } else {
      const cells = block.columns.map((column, index) => {
        const value = row.cells[index] ?? "";
        const extra: Node = { alignment: column.align ?? (column.numeric ? "right" : "left") };
        if (row.totals) extra.bold = true;
        if (row.muted) extra.color = palette.muted;
        const made = cell(value, context, size, extra);
        if (index === 1 && row.details?.length) {
          const details = row.details.map((detail) => ({ text: [{ text: detail.label, color: palette.muted }, " ", detail.text], fontSize: sizes.endnote }));
          return { stack: [made, ...details], ...extra };
        }
        return made;
      });
      body.push(cells);
      fills.push(zebra && stripe % 2 === 1 ? palette.zebra : null);
      stripe += 1;
    }
    // The line above this row was pushed last; a totals row or a ruled row gets a medium rule.
    if (row.totals || row.ruleAbove) {
      hLines[hLines.length - 1] = rules.medium;
      hColors[hColors.length - 1] = palette.rule;
    }
    hLines.push(dividerWidth);
    hColors.push(palette.hair);
    hDashed.push(block.divider === "dotted");
  }
  // A table without rows prints nothing (the report then says "Nothing to report.").
  if (block.rows.length === 0) return out;
  hLines[hLines.length - 1] = 0;
  const kept = groupsKeptWithNext({ body, hLines, hColors, hDashed, fills }, groups, innerWidths(widths, 6), TABLE_PADDING);
  out.push({
    table: { headerRows: showHeader ? 1 : 0, keepWithHeaderRows: showHeader ? 1 : 0, dontBreakRows: true, widths: innerWidths(widths, 6), body: kept.body },
    layout: { hLines: kept.hLines, hColors: kept.hColors, hDashed: kept.hDashed, fills: kept.fills, padding: TABLE_PADDING },
    fontSize: size,
    lineHeight: style.tableLineHeight,
    margin: [0, 0, 0, 6 * scale],
  });
  return out;
}

function labelGridContent(block: LabelGridBlock, context: BlockContext): Node[] {
  const { style, width } = context;
  const { sizes, palette, scale } = style;
  // The block's label width is a percentage of the width.
  const labelWidth = Math.min(width * 0.45, (width * (block.labelWidth ?? 22)) / 100);
  const valueSize = block.compact ? sizes.table : sizes.value;
  const photoWidth = block.photo ? 80 * Math.min(1.4, scale) : 0;
  const body: PdfNode[][] = block.rows.map((row, index) => {
    const cells: PdfNode[] = [
      { text: row.label, ...sans(context), fontSize: sizes.label, color: palette.muted },
      text(row.value, context, valueSize, { font: style.fonts.body }),
    ];
    if (block.photo) {
      cells.push(
        index === 0
          ? { rowSpan: block.rows.length, stack: [picture(context, block.photo, photoWidth, photoWidth * 1.25), ...(block.photo.caption ? [{ text: block.photo.caption, fontSize: sizes.caption, alignment: "center", color: palette.muted }] : [])] }
          : {},
      );
    }
    return cells;
  });
  if (body.length === 0) return [];
  return [
    {
      table: { dontBreakRows: true, widths: block.photo ? [...innerWidths([labelWidth], 6), "*", ...innerWidths([photoWidth], 6)] : [...innerWidths([labelWidth], 6), "*"], body },
      layout: { padding: [0, 6, 1.2, 1.2] },
      margin: [0, 0, 0, 6 * scale],
    },
  ];
}

function factGridContent(block: FactGridBlock, context: BlockContext): Node[] {
  const { style } = context;
  const { sizes, palette, rules, scale } = style;
  const checkWidth = block.checkbox ? 14 * scale : 0;
  const rest = context.width - checkWidth;
  const withDescription = block.description !== false;
  const widths = [rest * 0.18, rest * 0.2, rest * (withDescription ? 0.42 : 0.62), ...(withDescription ? [rest * 0.2] : [])];
  if (block.checkbox) widths.unshift(checkWidth);
  const columns = widths.length;
  const header = block.header ?? {};
  const labels = [header.fact ?? "Fact", header.date ?? "Date", header.place ?? "Place", ...(withDescription ? [header.description ?? "Description"] : [])];
  const headerRow: PdfNode[] = labels.map((label) => ({ text: inCapitals(label), ...sans(context), fontSize: sizes.tableHeader, bold: true, color: palette.muted, characterSpacing: 0.3 }));
  if (block.checkbox) headerRow.unshift("");
  const body: PdfNode[][] = [headerRow];
  const hLines = [0, rules.medium];
  const hColors: (string | null)[] = [null, palette.rule];
  const fills: (string | null)[] = [null];
  block.rows.forEach((row) => {
    const date: PdfNode[] = inline(row.date, style, sizes.table);
    if (row.age && plainText(row.age) !== "") date.push({ text: ` (${plainText(row.age)})`, color: palette.muted, fontSize: r2(sizes.table * 0.88) });
    const cells: PdfNode[] = [
      text(row.fact, context, sizes.endnote, { ...sans(context), color: palette.muted }),
      { text: date },
      text(row.place, context, sizes.table),
      ...(withDescription ? [text(row.description, context, sizes.table)] : []),
    ];
    if (block.checkbox) cells.unshift({ canvas: glyphShape(row.checked ? "boxChecked" : "box", sizes.table, palette.ink) });
    const fill = null;
    body.push(cells);
    fills.push(fill);
    hLines.push(rules.hair);
    hColors.push(palette.hair);
    (row.notes ?? []).forEach((note, noteIndex) => {
      const rated = row.noteStars?.[noteIndex];
      const noteCell: Node = rated
        ? { columns: [text(note, context, sizes.endnote, { width: "*" }), stars(rated, sizes.endnote, palette.muted)], columnGap: 6, colSpan: columns }
        : text(note, context, sizes.endnote, { colSpan: columns, color: palette.ink });
      body.push([noteCell, ...Array.from({ length: columns - 1 }, () => ({}))]);
      fills.push(fill);
      // The line between a fact and its notes stays blank.
      hLines[hLines.length - 1] = 0;
      hLines.push(rules.hair);
      hColors.push(palette.hair);
    });
  });
  hLines[hLines.length - 1] = 0;
  return [
    {
      table: { headerRows: 1, keepWithHeaderRows: 1, dontBreakRows: true, widths: innerWidths(widths, 6), body },
      layout: { hLines, hColors, fills, padding: [2, 4, 2, 2] },
      fontSize: sizes.table,
      lineHeight: style.tableLineHeight,
      margin: [0, 0, 0, 6 * scale],
    },
  ];
}

const INDENT_PREFIX = /^(.)\1*(\d+|\+)$/u;

function outlineContent(block: OutlineBlock, context: BlockContext): Node[] {
  const { style } = context;
  const { sizes, palette, scale } = style;
  const longest = Math.max(1, ...block.lines.map((line) => line.prefix.length));
  const step = Math.min(7 * scale, (context.width * 0.3) / longest);
  return block.lines.map((line) => {
    const match = INDENT_PREFIX.exec(line.prefix);
    if (!match) return text([line.prefix, line.prefix ? " " : "", ...inline(line.text, style, sizes.table)] as TextValue, context, sizes.table);
    const marker = match[2]!;
    const depth = line.prefix.length - marker.length;
    const head: PdfNode = marker === "+" ? { text: "+ ", color: palette.muted } : { text: `${marker} `, bold: true };
    return { text: [head, ...inline(line.text, style, sizes.table)], fontSize: sizes.table, margin: [depth * step, 0.5, 0, 0.5] };
  });
}

function groupsContent(block: GroupsBlock, context: BlockContext): Node[] {
  const { style, width } = context;
  const { sizes, palette, rules, scale } = style;
  const out: Node[] = [];
  block.groups.forEach((group, index) => {
    out.push({ text: group.heading, ...sans(context), fontSize: sizes.groupHeader, bold: true, margin: [0, index === 0 && context.first ? 0 : 8 * scale, 0, 1.5], headlineLevel: 1 });
    out.push(rule(width, rules.hair, palette.hair, { margin: [0, 0, 0, 3], headlineLevel: 2 }));
    if (group.picture) out.push({ ...picture(context, group.picture, 260 * scale, Math.min(190, context.bodyHeight - 24)), alignment: "left", margin: [0, 0, 0, 4] });
    const longest = Math.max(0, ...group.lines.map((line) => textUnits(line.label)));
    const labelWidth = Math.min(width * 0.22, Math.max(36, longest * sizes.endnote * 0.52 + 6));
    const rows = group.lines.map((line) => {
      const indent = Math.min(width * 0.4, 0.75 * ((line as { indent?: number }).indent ?? 0));
      const ownWidth = (line as { labelWidth?: number }).labelWidth ?? labelWidth;
      return {
        columns: [
          { text: line.label, ...sans(context), fontSize: sizes.endnote, color: palette.muted, width: r2(Math.max(12, ownWidth - indent)) },
          line.stars !== undefined ? stars(line.stars, sizes.table, palette.ink) : { text: line.text ?? "", fontSize: sizes.table, width: "*" },
        ],
        columnGap: 4,
        margin: [indent, 0.6, 0, 0.6],
      };
    });
    out.push({ stack: rows, margin: [0, 0, 0, 4] });
    if (block.divider) {
      out.push({
        canvas: [{ type: "line", x1: 0, y1: 0, x2: width, y2: 0, lineWidth: rules.hair, lineColor: palette.hair, ...(block.divider === "dotted" ? { dash: { length: 1, space: 2 } } : {}) }],
        margin: [0, 2, 0, 4],
      });
    }
  });
  return out;
}

function formContent(block: FormBlock, context: BlockContext): Node[] {
  const { style, width } = context;
  const { sizes, palette, rules, scale } = style;
  const r = Math.min(1.35, scale);
  const photo = block.photoColumn ? 72 * r : 0;
  const fixed = [22 * r, 70 * r, 92 * r];
  const place = Math.max(60, width - fixed.reduce((a, b) => a + b, 0) - photo);
  const widths = innerWidths([...fixed, place, ...(photo ? [photo] : [])], 6);
  const columns = widths.length;
  const blank = () => ({});
  const span = (node: Node, count: number): PdfNode[] => [{ ...node, colSpan: count }, ...Array.from({ length: count - 1 }, blank)];
  const grid = (lines: number[]): PdfTableLayout => ({
    hLines: lines,
    hColors: lines.map((_, index) => (index === 0 ? palette.rule : palette.hair)),
    vLines: Array.from({ length: columns + 1 }, (_, index) => (index === 0 || index === columns ? 0 : rules.hair)),
    vColor: palette.hair,
    padding: [3, 3, 2, 2],
  });
  const out: Node[] = [];
  // A bar or label goes into one unbreakable block with the child section
  // after it: pdfmake places a section that moves whole to the next page as
  // if it stayed, so the headline rule alone would leave the bar at the foot.
  let heads: Node[] = [];
  const flushHeads = () => {
    out.push(...heads);
    heads = [];
  };
  for (const section of block.sections) {
    if (section.kind !== "person" || !section.child) flushHeads();
    if (section.kind === "bar") {
      const label: PdfNode[] = [{ text: inCapitals(section.text), bold: true }];
      if (section.hint) label.push("  ", { text: section.hint, italics: true, color: palette.muted, bold: false });
      heads.push({
        table: { widths: ["*"], body: [[{ text: label, ...sans(context), fontSize: sizes.sectionBar, headlineLevel: 2 }]] },
        layout: { hLines: [rules.heavy, 0], hColors: [palette.rule], fills: [palette.band], padding: [5, 5, 3, 3] },
        margin: [0, 6 * scale, 0, 0],
        headlineLevel: 1,
      });
      continue;
    }
    if (section.kind === "label") {
      heads.push({ text: section.label, ...sans(context), bold: true, fontSize: sizes.label, margin: [0, 4, 0, 2], headlineLevel: 1 });
      continue;
    }
    const body: PdfNode[][] = [];
    const marks = [section.number, section.sex, section.mark].filter((value): value is string => Boolean(value));
    body.push([
      { text: marks.join("\n"), fontSize: sizes.label, ...sans(context), rowSpan: section.rows.length + 1, alignment: "center" },
      { text: inCapitals(section.role), ...sans(context), fontSize: sizes.label, bold: true, color: palette.muted },
      ...span(text(section.name, context, sizes.value, { bold: true }), photo ? 2 : 2),
      ...(photo ? [section.photo ? { ...picture(context, section.photo, photo - 6, (photo - 6) * 1.25), rowSpan: section.rows.length + 1 } : { text: "", rowSpan: section.rows.length + 1 }] : []),
    ]);
    for (const row of section.rows) {
      const cells: PdfNode[] = [{}, { text: row.label, ...sans(context), fontSize: sizes.label, color: palette.muted }];
      if (row.value !== undefined && row.date === undefined && row.place === undefined) cells.push(...span(text(row.value, context, sizes.table), 2));
      else cells.push({ text: row.date ?? "", fontSize: sizes.table }, { text: row.place ?? "", fontSize: sizes.table });
      if (photo) cells.push({});
      body.push(cells);
    }
    const lines = Array.from({ length: body.length + 1 }, (_, index) => (index === 0 ? (section.child ? rules.form : rules.heavy) : rules.hair));
    const table: Node = {
      table: { widths, body, dontBreakRows: true, ...(section.child ? {} : { headerRows: 1 }) },
      layout: grid(lines),
      margin: [0, 0, 0, 0],
    };
    const anchored = withId({ stack: [table] }, context.claimAnchor(section.id));
    if (section.child && heads.length > 0) out.push({ stack: [...heads, anchored], unbreakable: true });
    else out.push(section.child ? { ...anchored, unbreakable: true } : anchored);
    heads = [];
  }
  flushHeads();
  if (out.length > 0) out.push(rule(width, rules.hair, palette.hair, { margin: [0, 0, 0, 8 * scale] }));
  return out;
}

function narrativeContent(block: NarrativeBlock, context: BlockContext): Node[] {
  const { style, width } = context;
  const { sizes, palette, rules, scale, fonts } = style;
  const notes = block.style === "notes";
  const size = notes ? sizes.notes : sizes.narrative;
  const lineHeight = notes ? 1.3 : 1.35;
  const font = block.serif ? fonts.serif : fonts.body;
  const numberWidth = 30 * scale;
  const gap = 6 * scale;
  const out: Node[] = [];
  let generations = 0;
  for (const item of block.items) {
    switch (item.kind) {
      case "generation": {
        if (generations > 0) out.push(rule(width, rules.hair, palette.hair, { margin: [0, 10 * scale, 0, 0], headlineLevel: 2 }));
        const runs: PdfNode[] = [{ text: item.text, bold: true }];
        if (item.sub) runs.push({ text: ` — ${item.sub}`, color: palette.muted });
        out.push({ text: runs, ...sans(context), fontSize: sizes.generation, alignment: "center", margin: [0, generations === 0 && context.first ? 0 : 8 * scale, 0, 6 * scale], headlineLevel: 1 });
        generations += 1;
        break;
      }
      case "entry": {
        const indent = 14 * scale * (item.indent ?? 0);
        const body: Node = { text: inline(item.text, style, size), font, fontSize: size, lineHeight, width: "*" };
        const columns: Node[] = [
          // The number's line is as tall as the text's, so it never fits at a page foot the text's first line does not.
          { text: item.number ?? "", bold: true, alignment: "right", width: r2(numberWidth), fontSize: size, font, lineHeight },
          body,
        ];
        if (item.photo) {
          const side = 72 * Math.min(1.3, scale);
          columns.push({ width: r2(side), stack: [picture(context, item.photo, side, side * 1.25), ...(item.photo.caption ? [{ text: item.photo.caption, fontSize: sizes.caption, alignment: "center", color: palette.muted }] : [])] });
        }
        out.push(withId({ columns, columnGap: r2(gap), margin: [indent, 3 * scale, 0, style.gaps.narrative / 2] }, context.claimAnchor(item.id)));
        break;
      }
      case "paragraph": {
        // A hanging paragraph's indent is in points: its first line starts at
        // the text's edge and the lines after it are indented; otherwise the
        // indent counts levels, as an entry's does.
        const hanging = item.hanging ? r2((item.indent ?? 0) * scale) : 0;
        const indent = item.hanging ? hanging : 14 * scale * (item.indent ?? 0);
        out.push({
          text: inline(item.text, style, size),
          font,
          fontSize: item.style === "notes" ? sizes.notes : size,
          lineHeight,
          ...(hanging > 0 ? { leadingIndent: -hanging } : {}),
          margin: [r2(numberWidth + gap + indent), 0, 0, style.gaps.paragraph],
        });
        break;
      }
      case "label":
        out.push({ text: inCapitals(item.text), ...sans(context), fontSize: sizes.label, color: palette.muted, characterSpacing: 0.4, margin: [numberWidth + gap, 4, 0, 1], headlineLevel: 1 });
        break;
      case "childList": {
        const childSize = r2(size * 0.95);
        out.push({ text: inline(item.intro, style, childSize), font, fontSize: childSize, margin: [numberWidth + gap, 2, 0, 2] });
        const body = item.children.map((child) => [
          { text: child.marker ?? "", fontSize: childSize, color: palette.muted },
          { text: child.number ?? "", fontSize: childSize, bold: true, alignment: "right" },
          { text: child.sex ?? "", fontSize: childSize, color: palette.muted },
          { text: child.roman ? `${child.roman}.` : "", fontSize: childSize, alignment: "right" },
          withId({ text: [...inline(child.name, style, childSize).map((run) => (typeof run === "string" ? { text: run, bold: true } : run)), ...(child.text ? [" ", ...inline(child.text, style, childSize)] : [])], font, fontSize: childSize }, context.claimAnchor(child.id)),
        ]);
        if (body.length > 0)
          out.push({
            table: { dontBreakRows: true, widths: [10 * scale, 24 * scale, 10 * scale, 22 * scale, "*"].map((value) => (typeof value === "number" ? r2(value) : value)), body },
            layout: { padding: [1, 3, 0.8, 0.8] },
            margin: [numberWidth + gap, 0, 0, style.gaps.narrative],
          });
        break;
      }
    }
  }
  return out;
}

function outlineTreeContent(block: OutlineTreeBlock, context: BlockContext): Node[] {
  const { style, width } = context;
  const { sizes, palette, rules, scale } = style;
  if (block.lines.length === 0) return [];
  const deepest = Math.max(0, ...block.lines.map((line) => line.depth + (line.spouse ? 1 : 0)));
  const pair = Math.min(14 * scale, (width * 0.45) / (deepest + 2));
  const half = r2(pair / 2);
  const levels = deepest + 1;
  const widths: (number | string)[] = [...Array.from({ length: levels * 2 }, () => half), "*"];
  const depthOf = (index: number) => {
    const line = block.lines[index]!;
    return line.depth + (line.spouse ? 1 : 0);
  };
  // Whether a later line at this depth follows before the tree climbs above it.
  const continues = (from: number, depth: number) => {
    for (let next = from + 1; next < block.lines.length; next++) {
      const d = depthOf(next);
      if (d < depth) return false;
      if (d === depth) return true;
    }
    return false;
  };
  const lineHeight = sizes.table * 1.15 + 2;
  const body = block.lines.map((line, index) => {
    const depth = depthOf(index);
    const cells: PdfNode[] = [];
    // Two columns a level above the entry: the guide line runs on the border between them.
    for (let level = 0; level < depth; level++) {
      cells.push({ text: "" });
      if (level === depth - 1) {
        const more = continues(index, depth);
        cells.push({
          canvas: [
            { type: "line", x1: 0, y1: -2, x2: 0, y2: more ? lineHeight + 2 : lineHeight / 2, lineWidth: rules.hair, lineColor: palette.hair },
            { type: "line", x1: 0, y1: lineHeight / 2, x2: half, y2: lineHeight / 2, lineWidth: rules.hair, lineColor: palette.hair },
          ],
        });
      } else if (continues(index, level + 1)) {
        cells.push({ canvas: [{ type: "line", x1: 0, y1: -2, x2: 0, y2: lineHeight + 2, lineWidth: rules.hair, lineColor: palette.hair }] });
      } else {
        cells.push({ text: "" });
      }
    }
    const runs: PdfNode[] = [];
    if (line.spouse) runs.push({ text: "+ ", color: palette.muted });
    if (line.number) runs.push({ text: `${line.number} `, bold: true });
    runs.push(...inline(line.name, style, sizes.table).map((run) => (typeof run === "string" ? { text: run, bold: true } : run)));
    if (line.span) runs.push({ text: ` ${line.span}`, color: palette.muted });
    const main: Node = { stack: [{ text: runs }, ...(line.facts ? [{ text: line.facts, fontSize: sizes.endnote, color: palette.muted }] : [])], fontSize: sizes.table };
    const span = 2 * (levels - depth) + 1;
    cells.push(withId({ ...main, colSpan: span }, context.claimAnchor(line.id)), ...Array.from({ length: span - 1 }, () => ({})));
    return cells;
  });
  return [
    {
      table: { dontBreakRows: true, widths, body },
      layout: { padding: [0, 0, 1, 1] },
      margin: [0, 0, 0, 6 * scale],
    },
  ];
}

function endnotesContent(block: EndnotesBlock, context: BlockContext): Node[] {
  const { style } = context;
  const { sizes, palette, scale } = style;
  const bar = sectionBar({ text: block.title ?? "Sources" }, context, context.first);
  const row = (note: EndnotesBlock["notes"][number]) => [
    { text: `${note.number}.`, color: palette.muted, alignment: "right" },
    text(note.text, context, sizes.endnote, { lineHeight: 1.25 }),
  ];
  const table = (notes: EndnotesBlock["notes"]): Node => ({
    table: { dontBreakRows: true, widths: [r2(22 * scale), "*"], body: notes.map(row) },
    layout: { padding: [0, 5, 1, 1] },
    fontSize: sizes.endnote,
  });
  const last = block.notes.slice(-3);
  const earlier = block.notes.slice(0, -3);
  if (earlier.length === 0) return [{ stack: [bar, table(last)], unbreakable: true }];
  return [bar, table(earlier), { stack: [table(last)], unbreakable: true }];
}

const INDEX_COLUMNS = 2;
const INDEX_COLUMN_GAP = 18;

/** The first page of each referenced anchor, distinct and ascending; or the entry's own pages text. */
function entryPages(refs: readonly string[], own: string | undefined, context: Pick<BlockContext, "pageNumbers" | "anchorPrefix">): string {
  if (!context.pageNumbers) return own ?? "";
  const pages = new Set<number>();
  for (const ref of refs) {
    const first = context.pageNumbers.get(context.anchorPrefix + ref)?.[0];
    if (first !== undefined) pages.add(first);
  }
  return pages.size > 0 ? [...pages].sort((a, b) => a - b).join(", ") : (own ?? "");
}

function nameIndexContent(block: NameIndexBlock, context: BlockContext): Node[] {
  const { style, width } = context;
  const { sizes, palette, rules, scale } = style;
  const size = sizes.index;
  const lineHeight = size * 1.4;
  const columnWidth = (width - INDEX_COLUMN_GAP * (INDEX_COLUMNS - 1)) / INDEX_COLUMNS;
  const perLine = Math.max(8, Math.floor(columnWidth / (size * 0.5)));
  const headingSize = sizes.generation;
  const heading: Node = {
    stack: [
      { text: block.title ?? "Index of Names", ...sans(context), bold: true, fontSize: headingSize, margin: [0, 0, 0, 1.5], headlineLevel: 2 },
      rule(width, rules.hair, palette.hair, { margin: [0, 0, 0, 6], headlineLevel: 2 }),
    ],
    headlineLevel: 1,
  };
  const headingHeight = headingSize * 1.25 + 7.5;
  const sets: Node[][][] = [];
  let columns: Node[][] = [[]];
  let used = 0;
  let capacity = context.bodyHeight - headingHeight - (context.first ? context.firstPageReserve : context.bodyHeight * 0.3);
  const nextColumn = () => {
    used = 0;
    if (columns.length < INDEX_COLUMNS) {
      columns.push([]);
      return;
    }
    sets.push(columns);
    columns = [[]];
    capacity = context.bodyHeight;
  };
  const put = (node: Node, height: number) => {
    columns[columns.length - 1]!.push(node);
    used += height;
  };
  const groupHeading = (heading: string): Node => ({ text: inCapitals(heading), bold: true, ...sans(context), fontSize: size, lineHeight: 1.4 });
  for (const group of block.groups) {
    group.entries.forEach((entry, index) => {
      const pages = entryPages(entry.refs, entry.pages, context);
      const firstRef = entry.refs[0] ? context.anchorPrefix + entry.refs[0] : undefined;
      const runs: PdfNode[] = [entry.name];
      if (entry.span) runs.push(" ", { text: entry.span, color: palette.muted });
      if (pages) runs.push(` . . . ${pages}`);
      const chars = textUnits(entry.name) + textUnits(entry.span) + pages.length + 7;
      const height = Math.ceil(chars / perLine) * lineHeight;
      const node: Node = { text: runs, fontSize: size, lineHeight: 1.4, ...(firstRef ? { linkToDestination: firstRef } : {}) };
      const head = group.heading && index === 0 ? groupHeading(group.heading) : null;
      if (used > 0 && used + height + (head ? lineHeight : 0) > capacity) {
        nextColumn();
        if (group.heading && !head) put(groupHeading(`${group.heading} (continued)`), lineHeight);
      }
      if (head) put(head, lineHeight);
      put(node, height);
    });
  }
  if (columns.some((column) => column.length > 0)) sets.push(columns);
  const body: Node[] = sets.map((set, index) => {
    const node: Node = {
      columns: Array.from({ length: INDEX_COLUMNS }, (_, column) => ({ stack: set[column] ?? [], width: r2(columnWidth) })),
      columnGap: INDEX_COLUMN_GAP,
    };
    return index === 0 ? node : { ...node, pageBreak: "before" };
  });
  const all: Node = { stack: [heading, ...body], margin: [0, 0, 0, 6 * scale] };
  return [context.first ? all : onNewPage(all)];
}

/** The month's weeks: the blank days before the first, the number of days and of rows. */
export function monthWeeks(year: number, month: number, weekStart: number): { lead: number; days: number; rows: number } {
  const first = new Date(Date.UTC(year, month, 1)).getUTCDay();
  const lead = (first - weekStart + 7) % 7;
  const days = new Date(Date.UTC(year, month + 1, 0)).getUTCDate();
  return { lead, days, rows: Math.ceil((lead + days) / 7) };
}

function calendarContent(block: CalendarMonthBlock, context: BlockContext): Node[] {
  const { style, width } = context;
  const { sizes, palette, rules } = style;
  const names = block.weekdays?.length === 7 ? block.weekdays : WEEKDAYS;
  const weekStart = Math.max(0, WEEKDAYS.indexOf(names[0]!));
  const { lead, days, rows } = monthWeeks(block.year, block.month, weekStart);
  // Line boxes as the fonts set them (Noto Serif's are tall), and each row's padding and rule.
  const titleHeight = sizes.monthTitle * 1.6 + 8;
  const weekdayHeight = sizes.weekday * 1.4;
  const captionHeight = block.caption ? sizes.caption * 1.5 + 6 : 0;
  const rowExtra = 3 + rules.hair;
  const available = context.bodyHeight - titleHeight - weekdayHeight - rowExtra - captionHeight - (context.first ? context.firstPageReserve : 0) - 12;
  const rowHeight = Math.max(30, available / rows - rowExtra);
  const cellWidth = width / 7;
  const entrySize = sizes.calendarEntry;
  const perLine = Math.max(6, Math.floor((cellWidth - 12) / (entrySize * 0.5)));
  const entryHeight = entrySize * 1.4;
  const roomFor = Math.max(0, Math.floor((rowHeight - sizes.dayNumber * 1.4) / entryHeight));
  const byDay = new Map<number, CalendarMonthBlock["entries"]>();
  for (const entry of block.entries) addToGroup(byDay, entry.day, entry);
  const marker = (kind: string, muted?: string): keyof typeof GLYPHS => (kind === "anniversary" ? "diamond" : muted?.includes("death") ? "square" : kind === "birth" ? "dot" : "circle");
  const body: PdfNode[][] = [names.map((name) => ({ text: name, bold: true, alignment: "center", fontSize: sizes.weekday, ...sans(context) }))];
  const fills: (string | null)[] = [palette.band];
  for (let week = 0; week < rows; week++) {
    const cells: PdfNode[] = [];
    for (let column = 0; column < 7; column++) {
      const day = week * 7 + column - lead + 1;
      if (day < 1 || day > days) {
        cells.push({ text: "", fillColor: palette.zebra });
        continue;
      }
      const entries = byDay.get(day) ?? [];
      const lines: Node[] = [];
      let usedLines = 0;
      let shown = 0;
      for (const entry of entries) {
        const full = entry.text + (entry.muted ?? "");
        const need = Math.min(2, Math.ceil(textUnits(full) / perLine));
        if (usedLines + need > roomFor - (shown < entries.length - 1 ? 1 : 0)) break;
        const cut = cutText(entry.text, perLine * 2);
        lines.push({
          columns: [
            { canvas: glyphShape(marker(entry.kind, entry.muted), entrySize, palette.accent), width: entrySize },
            { text: [cut, ...(entry.muted && cut === entry.text ? [{ text: entry.muted, color: palette.muted }] : [])], width: "*" },
          ],
          columnGap: 2,
          fontSize: entrySize,
        });
        usedLines += need;
        shown += 1;
      }
      if (shown < entries.length) lines.push({ text: `+${entries.length - shown} more`, italics: true, fontSize: entrySize });
      cells.push({ stack: [{ text: String(day), bold: true, fontSize: sizes.dayNumber }, ...lines] });
    }
    body.push(cells);
    fills.push(null);
  }
  const all: Node = {
    stack: [
      { text: block.title, font: style.fonts.serif, fontSize: sizes.monthTitle, bold: true, alignment: "center", margin: [0, 0, 0, 8] },
      {
        table: { widths: Array.from({ length: 7 }, () => r2(cellWidth - 3.2)), heights: [weekdayHeight, ...Array.from({ length: rows }, () => r2(rowHeight))], body, dontBreakRows: true },
        layout: {
          hLines: Array.from({ length: rows + 2 }, () => rules.hair),
          hColors: Array.from({ length: rows + 2 }, () => palette.hair),
          vLines: Array.from({ length: 8 }, () => rules.hair),
          vColor: palette.hair,
          fills,
          padding: [2, 1, 2, 1],
        },
        ...sans(context),
      },
      ...(block.caption ? [{ text: block.caption, fontSize: sizes.caption, alignment: "center", color: palette.muted, margin: [0, 6, 0, 0] }] : []),
    ],
    unbreakable: true,
  };
  return [context.first ? all : onNewPage(all)];
}

function photoGridContent(block: PhotoGridBlock, context: BlockContext): Node[] {
  const { style, width } = context;
  const { sizes, palette, scale } = style;
  const out: Node[] = [];
  if (block.heading) out.push(...headingContent({ type: "heading", level: 2, text: block.heading, ...(block.id ? { id: block.id } : {}) }, context));
  else if (block.id) out.push(withId({ text: "" }, context.claimAnchor(block.id)));
  if (block.strip) out.push({ text: block.strip, fontSize: sizes.endnote, color: palette.muted, margin: [0, 0, 0, 4] });
  const perRow = Math.min(6, Math.max(1, block.perRow ?? 3));
  const gap = 10;
  const column = (width - gap * (perRow - 1)) / perRow;
  const height = Math.min(1.3 * column, context.bodyHeight * 0.6);
  for (let start = 0; start < block.items.length; start += perRow) {
    const items = block.items.slice(start, start + perRow);
    out.push({
      columns: Array.from({ length: perRow }, (_, index) => {
        const item = items[index];
        if (!item) return { text: "", width: r2(column) };
        return {
          width: r2(column),
          stack: [
            picture(context, item.picture, column, height),
            ...(item.caption ? [{ text: item.caption, fontSize: r2(8 * scale), alignment: "center", margin: [0, 3, 0, 0] }] : []),
            ...(item.date ? [{ text: item.date, fontSize: sizes.label, color: palette.muted, alignment: "center" }] : []),
          ],
        };
      }),
      columnGap: gap,
      unbreakable: true,
      margin: [0, 0, 0, 10],
    });
  }
  return out;
}

export function blockContent(block: ReportBlock, context: BlockContext): PdfNode[] {
  switch (block.type) {
    case "heading":
      return headingContent(block, context);
    case "sectionBar":
      return [sectionBar(block, context, context.first)];
    case "table":
      return tableContent(block, context);
    case "labelGrid":
      return labelGridContent(block, context);
    case "factGrid":
      return factGridContent(block, context);
    case "outline":
      return outlineContent(block, context);
    case "groups":
      return groupsContent(block, context);
    case "form":
      return formContent(block, context);
    case "narrative":
      return narrativeContent(block, context);
    case "outlineTree":
      return outlineTreeContent(block, context);
    case "endnotes":
      return endnotesContent(block, context);
    case "nameIndex":
      return nameIndexContent(block, context);
    case "calendarMonth":
      return calendarContent(block, context);
    case "photoGrid":
      return photoGridContent(block, context);
  }
}

/** Every text a definition prints, for checks that nothing hidden reaches it. */
export function definitionTexts(node: unknown, out: string[] = []): string[] {
  if (typeof node === "string") out.push(node);
  else if (Array.isArray(node)) for (const item of node) definitionTexts(item, out);
  else if (node && typeof node === "object") {
    for (const [key, value] of Object.entries(node)) if (key !== "images" && key !== "image") definitionTexts(value, out);
  }
  return out;
}
