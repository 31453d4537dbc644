// The look of a printed report, made from the report options: the palette,
// the fonts, the sizes of every kind of text and the page geometry (Letter
// paper, margins, the band a repeated title needs at the top).
import type { ReportOptions } from "../reports/reportOptions";

interface ReportPalette {
  ink: string;
  muted: string;
  rule: string;
  hair: string;
  band: string | null;
  zebra: string | null;
  head: string | null;
  headText: string;
  accent: string;
}

const SIZES_AT_SCALE_ONE = {
  title: 20,
  subtitle: 9,
  running: 8,
  generation: 13,
  sectionBar: 9,
  groupHeader: 9.5,
  tableHeader: 8,
  table: 9,
  label: 7.5,
  value: 9.5,
  roleName: 11,
  narrative: 10.5,
  notes: 9.5,
  endnote: 8.5,
  index: 8.5,
  footer: 7.5,
  caption: 7,
  monthTitle: 28,
  weekday: 10,
  dayNumber: 12,
  calendarEntry: 7,
} as const;

type SizeName = keyof typeof SIZES_AT_SCALE_ONE;

export interface ReportStyle {
  scale: number;
  palette: ReportPalette;
  fonts: { sans: "Roboto"; serif: "NotoSerif"; body: "Roboto" | "NotoSerif" };
  sizes: Record<SizeName, number>;
  rules: { heavy: number; medium: number; form: number; hair: number };
  gaps: { paragraph: number; narrative: number; sectionAbove: number; sectionBelow: number };
  tableLineHeight: number;
}

const roundTwo = (value: number) => Math.round(value * 100) / 100;

export function reportStyle(options: Pick<ReportOptions, "fontSize" | "fontFamily" | "printerFriendly">): ReportStyle {
  const scale = Math.min(18, Math.max(6, options.fontSize)) / 9;
  const plain = options.printerFriendly;
  const sizes = Object.fromEntries(
    Object.entries(SIZES_AT_SCALE_ONE).map(([name, size]) => [name, roundTwo(size * scale)]),
  ) as Record<SizeName, number>;
  return {
    scale,
    palette: {
      ink: "#1E2227",
      muted: "#5E6672",
      rule: "#1E2227",
      hair: "#B9C0C8",
      band: plain ? null : "#E8ECF0",
      zebra: plain ? null : "#F5F7F9",
      head: plain ? null : "#2F3B48",
      headText: plain ? "#1E2227" : "#FFFFFF",
      accent: "#2F3B48",
    },
    fonts: { sans: "Roboto", serif: "NotoSerif", body: options.fontFamily === "serif" ? "NotoSerif" : "Roboto" },
    sizes,
    rules: { heavy: 1.5, medium: 0.75, form: 1, hair: 0.4 },
    gaps: { paragraph: 4 * scale, narrative: 6 * scale, sectionAbove: 12 * scale, sectionBelow: 4 * scale },
    tableLineHeight: 1.15,
  };
}

export interface PageGeometry {
  width: number;
  height: number;
  margin: number;
  topMargin: number;
  contentWidth: number;
  runningSize: number;
  runningBandHeight: number;
}

export function pageGeometry(
  options: Pick<ReportOptions, "margin" | "orientation" | "titleEveryPage">,
  style: ReportStyle,
): PageGeometry {
  const portrait = options.orientation !== "landscape";
  const width = portrait ? 612 : 792;
  const height = portrait ? 792 : 612;
  const margin = options.margin * 72;
  const runningSize = Math.min(10, style.sizes.running);
  const runningBandHeight = style.sizes.running * 1.3 + 5;
  const topMargin = options.titleEveryPage ? Math.max(margin, runningBandHeight + 14) : margin;
  return { width, height, margin, topMargin, contentWidth: width - 2 * margin, runningSize, runningBandHeight };
}

// Letters a page's estimates count twice: Chinese, Japanese and Korean
// letters and full-width signs are one em wide, twice the half em the
// estimates give a letter.
const WIDE = /[\p{scx=Han}\p{scx=Hiragana}\p{scx=Katakana}\p{scx=Hangul}\p{scx=Bopomofo}\u3000-\u303F\u3200-\u33FF\uFE30-\uFE4F\uFF00-\uFF60\uFFE0-\uFFE6]/u;
const unitsOf = (character: string) => (WIDE.test(character) ? 2 : character.length);

/** A text's length in the letters a page's estimates count, a wide letter counting two. */
export function textUnits(text: string): number {
  if (!/[\u1100-\uFFEF]/.test(text)) return text.length;
  let units = 0;
  for (const character of text) units += unitsOf(character);
  return units;
}

/** A text cut to a number of letters (a wide one counting two), a cut text ending with "…". */
export function cutText(text: string, limit: number): string {
  if (textUnits(text) <= limit) return text;
  let [units, end] = [0, 0];
  for (const character of text) {
    if (units + unitsOf(character) > limit - 1) break;
    units += unitsOf(character);
    end += character.length;
  }
  return `${text.slice(0, end).trimEnd()}…`;
}
