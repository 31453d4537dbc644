// Every text of a document pdfmake is about to lay out, cut into the runs
// it is drawn in (textRuns.ts): a run of letters the primary fonts lack
// names the fallback family of its script beside the font it inherits, and
// right-to-left text comes in visual order. pdfmake measures each run with
// the font that draws it. The text of SVG drawings (charts) gets the same
// runs as <tspan> elements. What the document needs is collected, so that
// only those fallback faces are loaded.
import { fallbackFamily, type FallbackScript } from "./fallbackFonts";
import type { PdfFontFamily } from "./pdfFonts";
import { textRuns, type TextRun } from "./textRuns";

/** A fallback face a document uses: beside which primary family, for which script, in which weight. */
export interface FallbackUse {
  primary: PdfFontFamily;
  script: FallbackScript;
  bold: boolean;
}

interface Inherited {
  font: PdfFontFamily;
  bold: boolean;
}

type Node = { [key: string]: unknown };

const primaryOf = (font: unknown, inherited: PdfFontFamily): PdfFontFamily =>
  font === "Roboto" || font === "NotoSerif" ? font : inherited;

/** Collects the faces a document uses, one entry per primary family, script and weight. */
class FallbackUses {
  readonly #uses = new Map<string, FallbackUse>();

  add(use: FallbackUse): void {
    this.#uses.set(`${use.primary}|${use.script}|${use.bold}`, use);
  }

  get list(): FallbackUse[] {
    return [...this.#uses.values()];
  }
}

function inlines(runs: readonly TextRun[], inherited: Inherited, uses: FallbackUses): (string | Node)[] {
  return runs.map((run) => {
    if (!run.script) return run.text;
    uses.add({ primary: inherited.font, script: run.script, bold: inherited.bold });
    return { text: run.text, font: fallbackFamily(inherited.font, run.script) };
  });
}

function printedString(text: string, inherited: Inherited, uses: FallbackUses): string | (string | Node)[] {
  const runs = textRuns(text);
  return runs ? inlines(runs, inherited, uses) : text;
}

// A node with its `text` (a string or inlines) and its children's texts
// printed; a node whose texts need nothing is returned as it is, so the
// caller's definition is never changed.
function printNode(node: unknown, inherited: Inherited, uses: FallbackUses): unknown {
  if (typeof node === "string") {
    const printed = printedString(node, inherited, uses);
    return typeof printed === "string" ? printed : { text: printed };
  }
  if (Array.isArray(node)) {
    const printed = node.map((item) => printNode(item, inherited, uses));
    return printed.every((item, index) => item === node[index]) ? node : printed;
  }
  if (!node || typeof node !== "object") return node;
  const object = node as Node;
  const own: Inherited = {
    font: primaryOf(object.font, inherited.font),
    bold: typeof object.bold === "boolean" ? object.bold : inherited.bold,
  };
  let changed: Node | null = null;
  const set = (key: string, value: unknown) => {
    if (value !== object[key]) (changed ??= { ...object })[key] = value;
  };
  for (const [key, value] of Object.entries(object)) {
    if (key === "text") set(key, typeof value === "string" ? printedString(value, own, uses) : printNode(value, own, uses));
    else if (key === "svg" && typeof value === "string") set(key, printedSvg(value, own, uses));
    else if (key === "table" && value && typeof value === "object") {
      const table = value as Node;
      const body = printNode(table.body, own, uses);
      if (body !== table.body) set(key, { ...table, body });
    } else if (["stack", "columns", "ul", "ol"].includes(key)) set(key, printNode(value, own, uses));
  }
  return changed ?? object;
}

const ENTITIES: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'" };

function unescapeXml(text: string): string {
  return text.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|[a-z]+);/g, (entity, name: string) => {
    if (name.startsWith("#x")) return String.fromCodePoint(parseInt(name.slice(2), 16));
    if (name.startsWith("#")) return String.fromCodePoint(parseInt(name.slice(1), 10));
    return ENTITIES[name] ?? entity;
  });
}

const escapeXml = (text: string) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

const attribute = (tag: string, name: string) => new RegExp(`\\s${name}="([^"]*)"`).exec(tag)?.[1];

// An SVG element's font: the first primary family its font-family list
// names, and bold only as "bold" (the only weight the SVG drawing maps).
function svgInherited(tag: string, inherited: Inherited): Inherited {
  const families = attribute(tag, "font-family")?.split(",").map((family) => family.trim().replace(/['"]/g, ""));
  const weight = attribute(tag, "font-weight");
  return {
    font: families?.find((family) => family === "Roboto" || family === "NotoSerif") as PdfFontFamily | undefined ?? inherited.font,
    bold: weight === undefined ? inherited.bold : weight === "bold",
  };
}

const TEXT_ELEMENTS = new Set(["text", "tspan", "textPath"]);

/** An SVG drawing whose text runs that need a fallback or reordering are written as <tspan> runs of their own. */
function printedSvg(svg: string, root: Inherited, uses: FallbackUses): string {
  if (!/[^\x00-\x7F]|&#/.test(svg)) return svg;
  const open: { inherited: Inherited; text: boolean }[] = [];
  const current = () => open[open.length - 1] ?? { inherited: root, text: false };
  return svg.replace(/<[^>]*>|[^<]+/g, (token) => {
    if (token.startsWith("<")) {
      if (token.startsWith("</")) open.pop();
      else if (!token.startsWith("<?") && !token.startsWith("<!") && !token.endsWith("/>")) {
        const name = /^<([\w:-]+)/.exec(token)?.[1] ?? "";
        open.push({ inherited: svgInherited(token, current().inherited), text: current().text || TEXT_ELEMENTS.has(name) });
      }
      return token;
    }
    const { inherited, text } = current();
    if (!text) return token;
    const runs = textRuns(unescapeXml(token));
    if (!runs) return token;
    return runs
      .map((run) => {
        if (!run.script) return `<tspan>${escapeXml(run.text)}</tspan>`;
        uses.add({ primary: inherited.font, script: run.script, bold: inherited.bold });
        return `<tspan font-family="${fallbackFamily(inherited.font, run.script)}">${escapeXml(run.text)}</tspan>`;
      })
      .join("");
  });
}

/**
 * Puts the printed runs into a pdfmake document about to be laid out: its
 * content, background, header and footer (the last two at each page); the
 * nodes it shares with the definition are not changed. Returns the
 * fallback faces they use, header and footer included as their text stands.
 */
export function printDocumentText(document: Node): FallbackUse[] {
  const uses = new FallbackUses();
  const style = (document.defaultStyle ?? {}) as Node;
  const root: Inherited = { font: primaryOf(style.font, "Roboto"), bold: style.bold === true };
  document.content = printNode(document.content, root, uses);
  if (document.background && typeof document.background !== "function") document.background = printNode(document.background, root, uses);
  for (const key of ["header", "footer"] as const) {
    const frame = document[key];
    if (typeof frame !== "function") continue;
    const pageOf = frame as (...args: unknown[]) => unknown;
    document[key] = (...args: unknown[]) => printNode(pageOf(...args), root, new FallbackUses());
    // The frame's texts are the same on every page but for the page numbers.
    printNode(pageOf(2, 2, {}), root, uses);
  }
  return uses.list;
}
