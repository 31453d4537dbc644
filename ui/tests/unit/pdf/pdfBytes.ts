// A small reader of the PDF files our writer makes, for the tests: the
// objects found through the cross-reference table, the page count and the
// strings drawn on each page.

export function latin1(bytes: Uint8Array): string {
  let text = "";
  for (const byte of bytes) text += String.fromCharCode(byte);
  return text;
}

export interface ReadPdf {
  text: string;
  /** Object number → the text from "N 0 obj" to its "endobj". */
  objects: Map<number, string>;
  pageCount: number;
  /** The strings shown on each page, unescaped, in drawing order. */
  pageStrings: string[][];
}

function unescape(literal: string): string {
  return literal.replace(/\\([()\\])/g, "$1");
}

export function readPdf(bytes: Uint8Array): ReadPdf {
  const text = latin1(bytes);
  const startxref = Number(/startxref\n(\d+)\n%%EOF\n$/.exec(text)?.[1]);
  const xref = text.slice(startxref);
  if (!xref.startsWith("xref\n")) throw new Error("startxref does not point at the cross-reference table");
  const [, first, count] = /^xref\n(\d+) (\d+)\n/.exec(xref)!;
  const entries = xref.split("\n").slice(2, 2 + Number(count));
  const objects = new Map<number, string>();
  entries.forEach((entry, index) => {
    if (!entry.endsWith(" n ")) return;
    const id = Number(first) + index;
    const offset = Number(entry.slice(0, 10));
    const header = `${id} 0 obj\n`;
    if (text.slice(offset, offset + header.length) !== header) throw new Error(`object ${id} is not at offset ${offset}`);
    objects.set(id, text.slice(offset, text.indexOf("endobj", offset)));
  });
  const pages = [...objects.values()].filter((object) => /\/Type \/Page\b(?!s)/.test(object));
  const pageStrings = pages.map((page) => {
    const contentId = Number(/\/Contents (\d+) 0 R/.exec(page)![1]);
    const content = objects.get(contentId)!;
    const length = Number(/\/Length (\d+)/.exec(content)![1]);
    const stream = content.slice(content.indexOf("stream\n") + 7, content.indexOf("stream\n") + 7 + length);
    return [...stream.matchAll(/\(((?:\\.|[^\\)])*)\) Tj/g)].map((match) => unescape(match[1]!));
  });
  const pageCount = Number(/\/Type \/Pages \/Kids \[[^\]]*\] \/Count (\d+)/.exec(text)![1]);
  return { text, objects, pageCount, pageStrings };
}
