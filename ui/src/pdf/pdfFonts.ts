// The fonts every PDF of this program embeds, as asset URLs: pdfmake's own
// Roboto and the full Noto Serif faces (Latin, Greek and Cyrillic, so every
// name prints as itself in both families). The Noto Serif files come from
// the system's fonts-noto-core package through the "@noto-fonts" alias of
// the build; they are fetched only when the first PDF is made.
import robotoRegular from "pdfmake/build/fonts/Roboto/Roboto-Regular.ttf?url";
import robotoMedium from "pdfmake/build/fonts/Roboto/Roboto-Medium.ttf?url";
import robotoItalic from "pdfmake/build/fonts/Roboto/Roboto-Italic.ttf?url";
import robotoMediumItalic from "pdfmake/build/fonts/Roboto/Roboto-MediumItalic.ttf?url";
import notoSerifRegular from "@noto-fonts/NotoSerif-Regular.ttf?url";
import notoSerifBold from "@noto-fonts/NotoSerif-Bold.ttf?url";
import notoSerifItalic from "@noto-fonts/NotoSerif-Italic.ttf?url";
import notoSerifBoldItalic from "@noto-fonts/NotoSerif-BoldItalic.ttf?url";

export type FontFace = "normal" | "bold" | "italics" | "bolditalics";
export type PdfFontFamily = "Roboto" | "NotoSerif";

export const PDF_FONTS: Readonly<Record<PdfFontFamily, Readonly<Record<FontFace, string>>>> = {
  Roboto: { normal: robotoRegular, bold: robotoMedium, italics: robotoItalic, bolditalics: robotoMediumItalic },
  NotoSerif: { normal: notoSerifRegular, bold: notoSerifBold, italics: notoSerifItalic, bolditalics: notoSerifBoldItalic },
};

export const FONT_LOAD_ERROR = "Could not load the bundled report font";
