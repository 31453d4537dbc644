// The faces that draw the letters Roboto and Noto Serif lack (they cover
// Latin, Greek and Cyrillic): per script the Noto faces of Debian's
// fonts-noto-core and fonts-noto-cjk packages, which
// the program depends on. The program serves them read-only from the system
// under /system-fonts/ by file name (a fixed list on its side); they are
// fetched only when a document has a letter of their script, and the PDF
// keeps only the glyphs it uses.
import type { PdfFontFamily } from "./pdfFonts";

// Each script the primary fonts lack, with the sans face that stands beside
// Roboto and the serif face that stands beside Noto Serif (file stems of
// fonts-noto-core; both in a regular and a bold weight).
const SCRIPT_FACES = {
  Arabic: ["NotoSansArabic", "NotoNaskhArabic"],
  Armenian: ["NotoSansArmenian", "NotoSerifArmenian"],
  Bengali: ["NotoSansBengali", "NotoSerifBengali"],
  Devanagari: ["NotoSansDevanagari", "NotoSerifDevanagari"],
  Ethiopic: ["NotoSansEthiopic", "NotoSerifEthiopic"],
  Georgian: ["NotoSansGeorgian", "NotoSerifGeorgian"],
  Gujarati: ["NotoSansGujarati", "NotoSerifGujarati"],
  Gurmukhi: ["NotoSansGurmukhi", "NotoSerifGurmukhi"],
  Hebrew: ["NotoSansHebrew", "NotoSerifHebrew"],
  Kannada: ["NotoSansKannada", "NotoSerifKannada"],
  Khmer: ["NotoSansKhmer", "NotoSerifKhmer"],
  Lao: ["NotoSansLao", "NotoSerifLao"],
  Malayalam: ["NotoSansMalayalam", "NotoSerifMalayalam"],
  Myanmar: ["NotoSansMyanmar", "NotoSerifMyanmar"],
  Sinhala: ["NotoSansSinhala", "NotoSerifSinhala"],
  Tamil: ["NotoSansTamil", "NotoSerifTamil"],
  Telugu: ["NotoSansTelugu", "NotoSerifTelugu"],
  Thai: ["NotoSansThai", "NotoSerifThai"],
} as const;

/** A script with a face of its own (its Unicode script name). */
export type FaceScript = keyof typeof SCRIPT_FACES;

export const FACE_SCRIPTS = Object.keys(SCRIPT_FACES) as FaceScript[];

/** A script the primary fonts do not cover; CJK by the variant its ideographs are drawn in. */
export type FallbackScript = FaceScript | "CJK-JP" | "CJK-KR" | "CJK-SC";

/** A font file of the system and, for a collection, the face in it. */
export interface FallbackFile {
  file: string;
  face?: string;
}

const SYSTEM_FONTS = "/system-fonts/";

type Weight = "Regular" | "Bold";

const CJK_FACE: Record<"CJK-JP" | "CJK-KR" | "CJK-SC", string> = { "CJK-JP": "jp", "CJK-KR": "kr", "CJK-SC": "sc" };

// The ideographs, kana and Hangul come from fonts-noto-cjk's collections.
const CJK_COLLECTION: Record<PdfFontFamily, string> = { Roboto: "NotoSansCJK", NotoSerif: "NotoSerifCJK" };

/** The pdfmake family name of a script's fallback beside a primary family. */
export const fallbackFamily = (primary: PdfFontFamily, script: FallbackScript) => `${primary}-${script}`;

/** The file of a fallback face; there are no italic faces, so italics use the upright ones. */
export function fallbackFile(primary: PdfFontFamily, script: FallbackScript, bold: boolean): FallbackFile {
  const weight: Weight = bold ? "Bold" : "Regular";
  if (script === "CJK-JP" || script === "CJK-KR" || script === "CJK-SC") {
    const collection = CJK_COLLECTION[primary];
    return { file: `${collection}-${weight}.ttc`, face: `${collection}${CJK_FACE[script]}-${weight}` };
  }
  return { file: `${SCRIPT_FACES[script][primary === "Roboto" ? 0 : 1]}-${weight}.ttf` };
}

/** Where the page fetches a system font file. */
export const fallbackUrl = (file: FallbackFile) => `${SYSTEM_FONTS}${file.file}`;

/** The name a fallback face is kept under in pdfmake's virtual file system. */
export const fallbackVfsName = (file: FallbackFile) => (file.face ? `${file.face}.otf` : file.file);

export const fallbackLoadError = (file: FallbackFile) =>
  `Could not load the system font ${file.file}; the fonts-noto-core and fonts-noto-cjk packages provide it.`;
