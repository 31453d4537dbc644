// Rich report text set into lines of a given width: runs keep bold, italics
// and superscript, muted runs take the muted colour and small capitals are
// written upper-cased at a smaller size. Widths are estimates from the standard fonts' averages.
import type { Run, TextValue } from "../reports/richText";
import { estimateTextWidth, type PageOperation, type PdfColor, type StandardFont } from "./pdfWriter";

export type FontFamily = "Roboto" | "NotoSerif";

export interface TextLook {
  family: FontFamily;
  size: number;
  color: PdfColor;
  muted: PdfColor;
  bold?: boolean;
  italics?: boolean;
}

export function standardFont(family: FontFamily, bold = false, italics = false): StandardFont {
  if (family === "NotoSerif") return bold ? (italics ? "Times-BoldItalic" : "Times-Bold") : italics ? "Times-Italic" : "Times-Roman";
  return bold ? (italics ? "Helvetica-BoldOblique" : "Helvetica-Bold") : italics ? "Helvetica-Oblique" : "Helvetica";
}

interface Span {
  text: string;
  font: StandardFont;
  size: number;
  color: PdfColor;
  rise: number;
}

export interface SetLine {
  spans: (Span & { x: number })[];
  width: number;
}

function spansOf(value: TextValue, look: TextLook): Span[] {
  const runs: readonly Run[] = typeof value === "string" ? [value] : value;
  return runs.map((run) => {
    const styled = typeof run === "string" ? { text: run } : run;
    const size = styled.sup ? look.size * 0.7 : look.size;
    const bold = Boolean(look.bold || styled.bold);
    const italics = Boolean(look.italics || styled.italics);
    const color = styled.muted ? look.muted : look.color;
    if (styled.smallCaps) {
      const text = styled.text.replace(/(\p{L})([\p{L}']*)/gu, (_, first: string, rest: string) => first + rest.toUpperCase());
      return { text, font: standardFont(look.family, bold, italics), size: size * 0.8, color, rise: 0 };
    }
    return { text: styled.text, font: standardFont(look.family, bold, italics), size, color, rise: styled.sup ? look.size * 0.35 : 0 };
  });
}

/** The text broken into lines at blanks so that each fits the width (a word longer than the width stands alone). */
export function setText(value: TextValue, look: TextLook, width: number): SetLine[] {
  const lines: SetLine[] = [];
  let current: SetLine = { spans: [], width: 0 };
  const push = () => {
    lines.push(current);
    current = { spans: [], width: 0 };
  };
  for (const span of spansOf(value, look)) {
    const pieces = span.text.split("\n");
    pieces.forEach((piece, pieceIndex) => {
      if (pieceIndex > 0) push();
      for (const word of piece.split(/(?<= )/)) {
        if (word === "") continue;
        const wordWidth = estimateTextWidth(word, span.size, span.font);
        const visibleWidth = estimateTextWidth(word.trimEnd(), span.size, span.font);
        if (current.width > 0 && current.width + visibleWidth > width) push();
        if (current.width === 0 && word.trim() === "") continue;
        const last = current.spans.at(-1);
        if (last && last.font === span.font && last.size === span.size && last.color === span.color && last.rise === span.rise) {
          last.text += word;
        } else {
          current.spans.push({ ...span, text: word, x: current.width });
        }
        current.width += wordWidth;
      }
    });
  }
  if (current.spans.length > 0 || lines.length === 0) push();
  return lines;
}

/** The drawing of set lines with the first baseline at the top plus the size; returns the height taken. */
export function drawLines(
  lines: SetLine[],
  at: { x: number; y: number; width: number; align?: "left" | "center" | "right" },
  lineHeight: number,
  out: PageOperation[],
): number {
  lines.forEach((line, index) => {
    const shift = at.align === "right" ? at.width - line.width : at.align === "center" ? (at.width - line.width) / 2 : 0;
    const baseline = at.y + index * lineHeight + lineHeight * 0.8;
    for (const span of line.spans) {
      const text = index > 0 || span.x > 0 ? span.text : span.text.trimStart();
      out.push({
        kind: "text",
        x: at.x + shift + span.x,
        y: baseline - span.rise,
        size: span.size,
        font: span.font,
        color: span.color,
        text,
      });
    }
  });
  return lines.length * lineHeight;
}
