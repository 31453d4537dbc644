// pdfmake with this program's fonts registered, laying out a document
// definition into PDF bytes. The worker runs it; so does the page itself
// where no worker can be had. The fonts are read once per engine; a
// fallback face (fallbackFonts.ts) is read the first time a document uses
// it.
import { fallbackFamily, fallbackFile, fallbackLoadError, fallbackUrl, fallbackVfsName, type FallbackFile } from "./fallbackFonts";
import { collectionFace } from "./fontCollection";
import { materializeDefinition, type AnchorPages, type PdfDefinition } from "./pdfDefinition";
import { FONT_LOAD_ERROR, PDF_FONTS, type FontFace } from "./pdfFonts";
import { printDocumentText, type FallbackUse } from "./printedText";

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

// The fallback faces in pdfmake's virtual file system, by name, each read
// once; a failed read is forgotten so the next document tries again.
const fallbackFaces = new Map<string, Promise<void>>();

function loadFallbackFace(pdfmake: PdfMake, file: FallbackFile, read: (url: string) => Promise<Uint8Array>): Promise<void> {
  const name = fallbackVfsName(file);
  let loading = fallbackFaces.get(name);
  if (!loading) {
    loading = read(fallbackUrl(file)).then((bytes) => {
      const face = file.face ? collectionFace(bytes, file.face) : bytes;
      if (!face) throw new Error(fallbackLoadError(file));
      pdfmake.virtualfs.writeFileSync(name, face);
    });
    fallbackFaces.set(name, loading);
    loading.catch(() => fallbackFaces.delete(name));
  }
  return loading;
}

// Loads the faces a document uses and registers their families; a face of
// the other weight stands in for one the document does not use.
async function loadFallbacks(pdfmake: PdfMake, uses: readonly FallbackUse[]): Promise<void> {
  if (uses.length === 0) return;
  // A collection holds the faces of several scripts: it is read once here.
  const reads = new Map<string, Promise<Uint8Array>>();
  const read = (url: string) => {
    if (!reads.has(url)) reads.set(url, readFont(url));
    return reads.get(url)!;
  };
  await Promise.all(
    uses.map((use) => {
      const file = fallbackFile(use.primary, use.script, use.bold);
      return loadFallbackFace(pdfmake, file, read).catch(() => {
        throw new Error(fallbackLoadError(file));
      });
    }),
  );
  for (const use of uses) {
    const [regular, bold] = [false, true].map((weight) => fallbackVfsName(fallbackFile(use.primary, use.script, weight)));
    const hasRegular = uses.some((other) => other.primary === use.primary && other.script === use.script && !other.bold);
    const hasBold = uses.some((other) => other.primary === use.primary && other.script === use.script && other.bold);
    const normal = hasRegular || !hasBold ? regular! : bold!;
    const heavy = hasBold || !hasRegular ? bold! : regular!;
    pdfmake.addFonts({ [fallbackFamily(use.primary, use.script)]: { normal, bold: heavy, italics: normal, bolditalics: heavy } });
  }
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
  await loadFallbacks(pdfmake, printDocumentText(document));
  const buffer = await pdfmake.createPdf(document).getBuffer();
  return { bytes: new Uint8Array(buffer.buffer, buffer.byteOffset, buffer.byteLength), anchorPages: anchors };
}
