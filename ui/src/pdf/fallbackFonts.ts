// The faces that draw the letters Roboto and Noto Serif lack: per script the
// Noto faces of Debian's fonts-noto-core and fonts-noto-cjk packages, which
// the program depends on. The program serves them read-only from the system
// under /system-fonts/ by file name (a fixed list on its side); they are
// fetched only when a document has a letter of their script, and the PDF
// keeps only the glyphs it uses.
import type { PdfFontFamily } from "./pdfFonts";

/** A script the primary fonts do not cover; CJK by the variant its ideographs are drawn in. */
export type FallbackScript = "Arabic" | "Hebrew" | "CJK-JP" | "CJK-KR" | "CJK-SC";

/** A font file of the system and, for a collection, the face in it. */
export interface FallbackFile {
  file: string;
  face?: string;
}

const SYSTEM_FONTS = "/system-fonts/";

type Weight = "Regular" | "Bold";

const CJK_FACE: Record<"CJK-JP" | "CJK-KR" | "CJK-SC", string> = { "CJK-JP": "jp", "CJK-KR": "kr", "CJK-SC": "sc" };

// Each primary family keeps its look: sans letters get Noto Sans faces,
// serif letters Noto Naskh (Arabic) and Noto Serif faces.
const SINGLE_FILES: Record<PdfFontFamily, Record<"Arabic" | "Hebrew", string>> = {
  Roboto: { Arabic: "NotoSansArabic", Hebrew: "NotoSansHebrew" },
  NotoSerif: { Arabic: "NotoNaskhArabic", Hebrew: "NotoSerifHebrew" },
};
const CJK_COLLECTION: Record<PdfFontFamily, string> = { Roboto: "NotoSansCJK", NotoSerif: "NotoSerifCJK" };

/** The pdfmake family name of a script's fallback beside a primary family. */
export const fallbackFamily = (primary: PdfFontFamily, script: FallbackScript) => `${primary}-${script}`;

/** The file of a fallback face; there are no italic faces, so italics use the upright ones. */
export function fallbackFile(primary: PdfFontFamily, script: FallbackScript, bold: boolean): FallbackFile {
  const weight: Weight = bold ? "Bold" : "Regular";
  if (script === "Arabic" || script === "Hebrew") return { file: `${SINGLE_FILES[primary][script]}-${weight}.ttf` };
  const collection = CJK_COLLECTION[primary];
  return { file: `${collection}-${weight}.ttc`, face: `${collection}${CJK_FACE[script]}-${weight}` };
}

/** Where the page fetches a system font file. */
export const fallbackUrl = (file: FallbackFile) => `${SYSTEM_FONTS}${file.file}`;

/** The name a fallback face is kept under in pdfmake's virtual file system. */
export const fallbackVfsName = (file: FallbackFile) => (file.face ? `${file.face}.otf` : file.file);

export const fallbackLoadError = (file: FallbackFile) =>
  `Could not load the system font ${file.file}; the fonts-noto-core and fonts-noto-cjk packages provide it.`;
