// Notes that other programs wrote as HTML ("<p style=…>&nbsp;…</p>") and
// that arrive as plain text: their text for print, paragraphs apart, line
// breaks and list items as line ends, every other tag left out and the
// character references read. A note without such tags is left as it is, so
// "a < b" or "Tom & Ann" stay what they say.

const HTML_TAG = /<\/?(?:p|br|div|span|font|b|i|u|em|strong|sup|sub|li|ul|ol|h[1-6]|table|tr|td|th|blockquote|pre|a|html|body)\b[^<>]*>/i;
const PARAGRAPH_TAG = /<\/?(?:p|div|ul|ol|h[1-6]|table|blockquote|pre)\b[^<>]*>/gi;
const LINE_TAG = /<(?:br|li|tr)\b[^<>]*>/gi;
const ANY_TAG = /<\/?[a-z][^<>]*>|<!--[\s\S]*?-->/gi;
const NAMED_REFERENCES: Readonly<Record<string, string>> = { nbsp: " ", amp: "&", lt: "<", gt: ">", quot: '"', apos: "'" };

/** Whether a plain note holds HTML markup. */
export function looksLikeHtml(text: string): boolean {
  return HTML_TAG.test(text);
}

function characterReference(reference: string, body: string): string {
  const numeric = /^#(x[0-9a-f]+|\d+)$/i.exec(body);
  if (numeric) {
    const code = numeric[1]!.startsWith("x") || numeric[1]!.startsWith("X") ? parseInt(numeric[1]!.slice(1), 16) : Number(numeric[1]);
    return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : reference;
  }
  return NAMED_REFERENCES[body.toLowerCase()] ?? reference;
}

/** The text of an HTML note: paragraphs apart by one blank line, a line for each break, list item and table row. */
export function htmlNoteText(text: string): string {
  return text
    .replace(/\r?\n/g, " ")
    .replace(PARAGRAPH_TAG, "\n\n")
    .replace(LINE_TAG, "\n")
    .replace(ANY_TAG, "")
    .replace(/&(#x[0-9a-f]+|#\d+|[a-z]+);/gi, characterReference)
    .split("\n")
    .map((line) => line.replace(/[ \t\u00a0]+/g, " ").trim())
    .join("\n")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}
