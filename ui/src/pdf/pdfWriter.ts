// Our own writer of PDF files: a list of pages, each a list of drawing
// operations (text, lines, filled boxes, JPEG pictures) in points measured
// from the top-left corner, written as PDF objects with a cross-reference
// table of their byte offsets. Text uses the standard fonts every PDF reader
// carries, so no font file travels with the document; characters are
// written in the Windows ANSI encoding those fonts understand.

export type StandardFont =
  | "Helvetica"
  | "Helvetica-Bold"
  | "Helvetica-Oblique"
  | "Helvetica-BoldOblique"
  | "Times-Roman"
  | "Times-Bold"
  | "Times-Italic"
  | "Times-BoldItalic";

export const STANDARD_FONTS: readonly StandardFont[] = [
  "Helvetica",
  "Helvetica-Bold",
  "Helvetica-Oblique",
  "Helvetica-BoldOblique",
  "Times-Roman",
  "Times-Bold",
  "Times-Italic",
  "Times-BoldItalic",
];

/** A colour as "#RRGGBB". */
export type PdfColor = string;

export type PageOperation =
  | { kind: "text"; x: number; y: number; size: number; font: StandardFont; color: PdfColor; text: string }
  | { kind: "line"; x1: number; y1: number; x2: number; y2: number; width: number; color: PdfColor; dash?: readonly number[] }
  | { kind: "box"; x: number; y: number; width: number; height: number; fill: PdfColor }
  | { kind: "picture"; x: number; y: number; width: number; height: number; picture: number };

export interface PdfPicture {
  /** The JPEG file's bytes. */
  jpeg: Uint8Array;
  width: number;
  height: number;
}

export interface PdfPage {
  width: number;
  height: number;
  operations: PageOperation[];
}

export interface PdfDocumentSpec {
  title: string;
  creator: string;
  pages: PdfPage[];
  pictures: PdfPicture[];
}

// The characters of Windows ANSI above 127 that differ from Latin-1.
const WIN_ANSI_EXTRA: Record<string, number> = {
  "€": 0x80, "‚": 0x82, "ƒ": 0x83, "„": 0x84, "…": 0x85, "†": 0x86, "‡": 0x87, "ˆ": 0x88, "‰": 0x89,
  "Š": 0x8a, "‹": 0x8b, "Œ": 0x8c, "Ž": 0x8e, "‘": 0x91, "’": 0x92, "“": 0x93, "”": 0x94, "•": 0x95,
  "–": 0x96, "—": 0x97, "˜": 0x98, "™": 0x99, "š": 0x9a, "›": 0x9b, "œ": 0x9c, "ž": 0x9e, "Ÿ": 0x9f,
};

function winAnsiCode(character: string): number {
  const extra = WIN_ANSI_EXTRA[character];
  if (extra !== undefined) return extra;
  const code = character.codePointAt(0) ?? 63;
  if ((code >= 32 && code < 127) || (code >= 0xa0 && code <= 0xff)) return code;
  return 63; // "?" for what the standard fonts cannot show
}

// The report glyphs the standard fonts lack, written with characters they have.
const STAND_INS: Record<string, string> = { "★": "*", "☆": "*", "☐": "[ ]", "☑": "[x]", "●": "•", "○": "o", "■": "•", "◆": "*", "▲": "^" };

/** A PDF literal string: the text in Windows ANSI with "(", ")" and "\" escaped. */
export function pdfString(text: string): string {
  let out = "(";
  for (const character of [...text].map((each) => STAND_INS[each] ?? each).join("")) {
    const code = winAnsiCode(character);
    if (code === 0x28 || code === 0x29 || code === 0x5c) out += `\\${String.fromCharCode(code)}`;
    else out += String.fromCharCode(code);
  }
  return `${out})`;
}

const number = (value: number) => {
  const rounded = Math.round(value * 1000) / 1000;
  return Object.is(rounded, -0) ? "0" : String(rounded);
};

function rgb(color: PdfColor): string {
  const hex = /^#([0-9a-f]{6})$/i.exec(color)?.[1] ?? "000000";
  return [0, 2, 4].map((at) => number(parseInt(hex.slice(at, at + 2), 16) / 255)).join(" ");
}

function pageContent(page: PdfPage, fontName: (font: StandardFont) => string): string {
  const flip = (y: number) => page.height - y;
  const lines: string[] = [];
  for (const op of page.operations) {
    switch (op.kind) {
      case "text":
        lines.push(`BT /${fontName(op.font)} ${number(op.size)} Tf ${rgb(op.color)} rg ${number(op.x)} ${number(flip(op.y))} Td ${pdfString(op.text)} Tj ET`);
        break;
      case "line":
        lines.push(
          `${rgb(op.color)} RG ${number(op.width)} w [${(op.dash ?? []).map(number).join(" ")}] 0 d ${number(op.x1)} ${number(flip(op.y1))} m ${number(op.x2)} ${number(flip(op.y2))} l S`,
        );
        break;
      case "box":
        lines.push(`${rgb(op.fill)} rg ${number(op.x)} ${number(flip(op.y + op.height))} ${number(op.width)} ${number(op.height)} re f`);
        break;
      case "picture":
        lines.push(`q ${number(op.width)} 0 0 ${number(op.height)} ${number(op.x)} ${number(flip(op.y + op.height))} cm /Im${op.picture} Do Q`);
        break;
    }
  }
  return lines.join("\n");
}

/** An estimated width of a text in a standard font (the average glyph widths of each family). */
export function estimateTextWidth(text: string, size: number, font: StandardFont): number {
  const bold = font.includes("Bold");
  const serif = font.startsWith("Times");
  const average = serif ? (bold ? 0.52 : 0.48) : bold ? 0.56 : 0.52;
  let width = 0;
  for (const character of text) width += character === " " ? 0.28 : /[A-Z]/.test(character) ? average * 1.25 : average;
  return width * size;
}

class ByteWriter {
  private readonly chunks: Uint8Array[] = [];
  length = 0;

  /** Text whose every character is one byte (0–255). */
  text(value: string): void {
    const bytes = new Uint8Array(value.length);
    for (let at = 0; at < value.length; at += 1) bytes[at] = value.charCodeAt(at) & 0xff;
    this.bytes(bytes);
  }

  bytes(value: Uint8Array): void {
    this.chunks.push(value);
    this.length += value.length;
  }

  result(): Uint8Array {
    const out = new Uint8Array(this.length);
    let at = 0;
    for (const chunk of this.chunks) {
      out.set(chunk, at);
      at += chunk.length;
    }
    return out;
  }
}

/** The PDF file of a document: header, objects, cross-reference table and trailer. */
export function writePdf(spec: PdfDocumentSpec): Uint8Array {
  // Object numbers: 1 catalog, 2 page tree, 3 info, then fonts, pictures, and a page and its content per page.
  const fontBase = 4;
  const pictureBase = fontBase + STANDARD_FONTS.length;
  const pageBase = pictureBase + spec.pictures.length;
  const objectCount = pageBase + 2 * spec.pages.length - 1;
  const fontName = (font: StandardFont) => `F${STANDARD_FONTS.indexOf(font) + 1}`;

  const out = new ByteWriter();
  const offsets: number[] = [];
  const begin = (id: number) => {
    offsets[id] = out.length;
    out.text(`${id} 0 obj\n`);
  };
  out.text("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");

  const pageIds = spec.pages.map((_, index) => pageBase + 2 * index);
  begin(1);
  out.text("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  begin(2);
  out.text(`<< /Type /Pages /Kids [${pageIds.map((id) => `${id} 0 R`).join(" ")}] /Count ${spec.pages.length} >>\nendobj\n`);
  begin(3);
  out.text(`<< /Title ${pdfString(spec.title)} /Creator ${pdfString(spec.creator)} /Producer ${pdfString(spec.creator)} >>\nendobj\n`);

  STANDARD_FONTS.forEach((font, index) => {
    begin(fontBase + index);
    out.text(`<< /Type /Font /Subtype /Type1 /BaseFont /${font} /Encoding /WinAnsiEncoding >>\nendobj\n`);
  });

  spec.pictures.forEach((picture, index) => {
    begin(pictureBase + index);
    out.text(
      `<< /Type /XObject /Subtype /Image /Width ${picture.width} /Height ${picture.height} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ${picture.jpeg.length} >>\nstream\n`,
    );
    out.bytes(picture.jpeg);
    out.text("\nendstream\nendobj\n");
  });

  const fontResources = STANDARD_FONTS.map((font) => `/${fontName(font)} ${fontBase + STANDARD_FONTS.indexOf(font)} 0 R`).join(" ");
  const pictureResources = spec.pictures.map((_, index) => `/Im${index} ${pictureBase + index} 0 R`).join(" ");
  spec.pages.forEach((page, index) => {
    const pageId = pageIds[index]!;
    const content = pageContent(page, fontName);
    begin(pageId);
    out.text(
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${number(page.width)} ${number(page.height)}] /Resources << /Font << ${fontResources} >> /XObject << ${pictureResources} >> >> /Contents ${pageId + 1} 0 R >>\nendobj\n`,
    );
    begin(pageId + 1);
    out.text(`<< /Length ${content.length} >>\nstream\n${content}\nendstream\nendobj\n`);
  });

  const xrefAt = out.length;
  out.text(`xref\n0 ${objectCount + 1}\n0000000000 65535 f \n`);
  for (let id = 1; id <= objectCount; id += 1) out.text(`${String(offsets[id]).padStart(10, "0")} 00000 n \n`);
  out.text(`trailer\n<< /Size ${objectCount + 1} /Root 1 0 R /Info 3 0 R >>\nstartxref\n${xrefAt}\n%%EOF\n`);
  return out.result();
}
