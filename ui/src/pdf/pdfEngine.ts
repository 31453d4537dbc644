// pdfmake with this program's fonts registered, laying out a document
// definition into PDF bytes. The worker runs it; so does the page itself
// where no worker can be had. The fonts are read once per engine.
import { materializeDefinition, type AnchorPages, type PdfDefinition } from "./pdfDefinition";
import { FONT_LOAD_ERROR, PDF_FONTS, type FontFace } from "./pdfFonts";

interface PdfMake {
  virtualfs: { writeFileSync: (name: string, content: Uint8Array) => void };
  addFonts: (fonts: Record<string, Record<FontFace, string>>) => void;
  createPdf: (definition: Record<string, unknown>) => { getBuffer: () => Promise<Uint8Array> };
}

export interface PdfResult {
  bytes: Uint8Array;
  anchorPages: AnchorPages;
}

async function readFont(url: string): Promise<Uint8Array> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

async function registerFonts(pdfmake: PdfMake): Promise<void> {
  const fonts: Record<string, Record<FontFace, string>> = {};
  const reads = Object.entries(PDF_FONTS).flatMap(([family, faces]) => {
    fonts[family] = {} as Record<FontFace, string>;
    return Object.entries(faces).map(async ([face, url]) => {
      const file = `${family}-${face}.ttf`;
      pdfmake.virtualfs.writeFileSync(file, await readFont(url));
      fonts[family]![face as FontFace] = file;
    });
  });
  try {
    await Promise.all(reads);
  } catch {
    throw new Error(FONT_LOAD_ERROR);
  }
  pdfmake.addFonts(fonts);
}

let engine: Promise<PdfMake> | null = null;

/** pdfmake with the fonts, loaded once; a failure is forgotten so the next call tries again. */
export function loadPdfEngine(): Promise<PdfMake> {
  engine ??= import("pdfmake/build/pdfmake")
    .then(async (module) => {
      const pdfmake = ((module as { default?: unknown }).default ?? module) as PdfMake;
      await registerFonts(pdfmake);
      return pdfmake;
    })
    .catch((error: unknown) => {
      engine = null;
      throw error;
    });
  return engine;
}

export async function layoutPdf(definition: PdfDefinition): Promise<PdfResult> {
  const pdfmake = await loadPdfEngine();
  const { document, anchors } = materializeDefinition(definition);
  const buffer = await pdfmake.createPdf(document).getBuffer();
  return { bytes: new Uint8Array(buffer.buffer, buffer.byteOffset, buffer.byteLength), anchorPages: anchors };
}
