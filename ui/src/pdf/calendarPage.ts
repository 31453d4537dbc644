// A month of a calendar report on its own page: the title, a row of weekday
// names on the band, and as many weeks as the month needs sharing the page's
// height, each day with its number and its entries (cut to two lines, with
// "+N more" when the day's box is full).
import type { CalendarMonthBlock } from "../reports/reportDocument";
import type { BlockContext } from "./blockPieces";
import type { Piece } from "./pagination";
import type { PageOperation } from "./pdfWriter";
import { drawLines, setText, type SetLine, type TextLook } from "./textLayout";

const lineText = (line: SetLine) => line.spans.map((span) => span.text).join("");

const WEEKDAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];

/** The month's weeks: the blank days before the first, the number of days and of rows. */
export function monthWeeks(year: number, month: number, weekStart: number): { lead: number; days: number; rows: number } {
  const first = new Date(Date.UTC(year, month, 1)).getUTCDay();
  const lead = (first - weekStart + 7) % 7;
  const days = new Date(Date.UTC(year, month + 1, 0)).getUTCDate();
  return { lead, days, rows: Math.ceil((lead + days) / 7) };
}

export function calendarPieces(block: CalendarMonthBlock, context: BlockContext): Piece[] {
  const { style, width } = context;
  const { palette, sizes } = style;
  const names = block.weekdays?.length === 7 ? block.weekdays : WEEKDAYS;
  const weekStart = Math.max(0, WEEKDAYS.indexOf(names[0]!));
  const { lead, days, rows } = monthWeeks(block.year, block.month, weekStart);
  const look = (size: number, extra: Partial<TextLook> = {}): TextLook => ({ family: "Roboto", size, color: palette.ink, muted: palette.muted, ...extra });
  const operations: PageOperation[] = [];

  let y = drawLines(setText(block.title, look(sizes.monthTitle, { family: "NotoSerif", bold: true }), width), { x: 0, y: 0, width, align: "center" }, sizes.monthTitle * 1.2, operations) + 6;
  const column = width / 7;
  const headerHeight = sizes.weekday * 1.6;
  if (palette.band) operations.push({ kind: "box", x: 0, y, width, height: headerHeight, fill: palette.band });
  names.forEach((name, index) => drawLines(setText(name, look(sizes.weekday, { bold: true }), column), { x: index * column, y: y + sizes.weekday * 0.25, width: column, align: "center" }, sizes.weekday * 1.2, operations));
  y += headerHeight;

  const captionHeight = block.caption ? sizes.caption * 2 : 0;
  const pageHeight = context.bodyHeight - (context.first ? context.firstPageReserve : 0);
  const rowHeight = Math.max(sizes.dayNumber * 2, (pageHeight - y - captionHeight - 2) / rows);
  const hair = { width: style.rules.hair, color: palette.hair };
  const entryLook = look(sizes.calendarEntry);
  const entryLine = sizes.calendarEntry * 1.2;
  for (let cell = 0; cell < rows * 7; cell += 1) {
    const x = (cell % 7) * column;
    const top = y + Math.floor(cell / 7) * rowHeight;
    const day = cell - lead + 1;
    if (day < 1 || day > days) {
      if (palette.zebra) operations.push({ kind: "box", x, y: top, width: column, height: rowHeight, fill: palette.zebra });
      continue;
    }
    drawLines(setText(String(day), look(sizes.dayNumber, { bold: true }), column), { x: x + 3, y: top + 2, width: column - 6 }, sizes.dayNumber * 1.2, operations);
    let used = top + 2 + sizes.dayNumber * 1.3;
    const entries = block.entries.filter((entry) => entry.day === day);
    for (const [index, entry] of entries.entries()) {
      const all = setText(entry.text + (entry.muted ?? ""), entryLook, column - 12);
      const needed = Math.min(2, all.length) * entryLine;
      const roomForMore = index < entries.length - 1 ? entryLine : 0;
      if (used + needed + roomForMore > top + rowHeight) {
        drawLines(setText(`+${entries.length - index} more`, { ...entryLook, italics: true }, column - 6), { x: x + 3, y: used, width: column - 6 }, entryLine, operations);
        break;
      }
      const shown = all.length <= 2 ? all : setText(`${lineText(all[0]!)}${lineText(all[1]!).trimEnd().slice(0, -1)}…`, entryLook, column - 12).slice(0, 2);
      const marker = sizes.calendarEntry * 0.5;
      const markerTop = used + entryLine * 0.5 - marker / 2;
      if (entry.kind === "anniversary") {
        const middle = x + 3 + marker / 2;
        operations.push(
          { kind: "line", x1: middle, y1: markerTop, x2: middle + marker / 2, y2: markerTop + marker / 2, width: 0.8, color: palette.accent },
          { kind: "line", x1: middle + marker / 2, y1: markerTop + marker / 2, x2: middle, y2: markerTop + marker, width: 0.8, color: palette.accent },
          { kind: "line", x1: middle, y1: markerTop + marker, x2: middle - marker / 2, y2: markerTop + marker / 2, width: 0.8, color: palette.accent },
          { kind: "line", x1: middle - marker / 2, y1: markerTop + marker / 2, x2: middle, y2: markerTop, width: 0.8, color: palette.accent },
        );
      } else {
        operations.push({ kind: "box", x: x + 3, y: markerTop, width: marker, height: marker, fill: palette.accent });
      }
      used += drawLines(shown, { x: x + 9, y: used, width: column - 12 }, entryLine, operations);
    }
  }
  for (let row = 0; row <= rows; row += 1) operations.push({ kind: "line", x1: 0, y1: y + row * rowHeight, x2: width, y2: y + row * rowHeight, ...hair });
  for (let col = 0; col <= 7; col += 1) operations.push({ kind: "line", x1: col * column, y1: y, x2: col * column, y2: y + rows * rowHeight, ...hair });
  y += rows * rowHeight;
  if (block.caption) y += 4 + drawLines(setText(block.caption, look(sizes.caption, { color: palette.muted }), width), { x: 0, y: y + 4, width }, sizes.caption * 1.3, operations);
  return [{ height: y, operations, pageBreakBefore: !context.first }];
}
