// The seven chart kinds and the paper sizes a chart is printed on. Kind ids
// are stored in saved charts and books, so they never change.

export type ChartKindId =
  | "verticalPedigree"
  | "hourglass"
  | "horizontalHourglass"
  | "bowtie"
  | "relationship"
  | "familyTree"
  | "extendedFamily";

type Orientation = "portrait" | "landscape";

export interface ChartKind {
  id: ChartKindId;
  label: string;
  /** Whether the viewer offers a descendant generation count. */
  descendants: boolean;
  orientation: Orientation;
  /** Whether the "book" layout (generations per page) is offered. */
  generationsPerPage: boolean;
}

export const CHART_KINDS: readonly ChartKind[] = [
  { id: "verticalPedigree", label: "Vertical Pedigree Chart", descendants: false, orientation: "landscape", generationsPerPage: true },
  { id: "hourglass", label: "Hourglass Chart", descendants: true, orientation: "landscape", generationsPerPage: false },
  { id: "horizontalHourglass", label: "Horizontal Hourglass Chart", descendants: true, orientation: "portrait", generationsPerPage: false },
  { id: "bowtie", label: "Bow Tie Chart", descendants: false, orientation: "landscape", generationsPerPage: false },
  { id: "relationship", label: "Relationship Chart", descendants: false, orientation: "portrait", generationsPerPage: false },
  { id: "familyTree", label: "Family Tree Chart", descendants: false, orientation: "landscape", generationsPerPage: false },
  { id: "extendedFamily", label: "Extended Family Chart", descendants: true, orientation: "landscape", generationsPerPage: false },
];

const KINDS_BY_ID = new Map<string, ChartKind>(CHART_KINDS.map((kind) => [kind.id, kind]));

export function isChartKind(value: unknown): value is ChartKindId {
  return typeof value === "string" && KINDS_BY_ID.has(value);
}

export function chartKind(id: ChartKindId): ChartKind {
  return KINDS_BY_ID.get(id)!;
}

export interface PaperSize {
  key: string;
  label: string;
  /** Portrait width and height in points. */
  width: number;
  height: number;
}

export const PAPER_SIZES: readonly PaperSize[] = [
  { key: "letter", label: "Letter (8.5 × 11 in)", width: 612, height: 792 },
  { key: "legal", label: "Legal (8.5 × 14 in)", width: 612, height: 1008 },
  { key: "tabloid", label: "Tabloid (11 × 17 in)", width: 792, height: 1224 },
  { key: "a4", label: "A4 (210 × 297 mm)", width: 595.28, height: 841.89 },
  { key: "a3", label: "A3 (297 × 420 mm)", width: 841.89, height: 1190.55 },
];

/** The page width and height in points; an unknown paper is Letter. */
export function pageSize(paper: string, orientation: string): { width: number; height: number } {
  const size = PAPER_SIZES.find((candidate) => candidate.key === paper) ?? PAPER_SIZES[0]!;
  return orientation === "landscape" ? { width: size.height, height: size.width } : { width: size.width, height: size.height };
}
