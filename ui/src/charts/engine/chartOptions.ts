// The options of a chart: one flat record with the defaults of each kind,
// and the normalising every stored or templated options object goes
// through. Stored options come from the tree file, which may come from
// someone else, so a stored value is kept only when it has the type of its
// default, and colours and the background picture only in their safe forms.

import { chartKind, type ChartKindId } from "./chartKinds";

type BoxContent = "name" | "years" | "dates" | "full";
type ChartSpacingKind = "perfect" | "collapsed" | "squished" | "custom";
export type ChartPageLayout = "poster" | "fit" | "book";

interface CustomSpacing {
  box: number | null;
  family: number | null;
  generation: number | null;
  spouse: number | null;
}

export interface ChartBackground {
  kind: string;
  color: string;
  color2: string;
  direction: string;
  image: string;
  imageW: number;
  imageH: number;
  fit: string;
  opacity: number;
}

interface FontOverride {
  size?: unknown;
  bold?: unknown;
  italic?: unknown;
  color?: unknown;
}

export interface ChartOptions {
  title: string;
  generations: number;
  descendantGenerations: number;
  includeEmptyBranches: boolean;
  includeSiblings: boolean;
  includeSpouses: boolean;
  duplicateAncestors: boolean;
  lastGenerationVertical: boolean;
  showGenerationLabels: boolean;
  includeAllIndividuals: boolean;
  relationFrom: number | null;
  relationshipLabels: boolean;
  civilCanon: boolean;
  shortPlaceNames: boolean;
  autoReduceFont: boolean;
  includePreparer: boolean;
  content: BoxContent;
  includeMarriage: boolean;
  pictures: boolean;
  pictureWidth: number;
  useSilhouettes: boolean;
  spacing: ChartSpacingKind;
  customSpacing: CustomSpacing;
  overlap: string;
  alignNodes: string;
  colorBySex: boolean;
  roundedBoxes: boolean;
  boxBorder: number;
  boxStyles: Record<string, unknown>;
  lineWidth: number;
  lineColor: string;
  chartBorder: boolean;
  frameStyle: string;
  frameColor: string;
  background: ChartBackground;
  fontFamily: string;
  fontSize: number;
  fonts: Record<string, FontOverride>;
  includePrivate: boolean;
  privatizeLiving: boolean;
  paper: string;
  orientation: string;
  margin: number;
  layout: ChartPageLayout;
  generationsPerPage: number;
  scale: number;
  centerTree: boolean;
  pageNumbers: boolean;
}

const BASE_OPTIONS: Omit<ChartOptions, "orientation"> = {
  title: "",
  generations: 4,
  descendantGenerations: 4,
  includeEmptyBranches: false,
  includeSiblings: false,
  includeSpouses: true,
  duplicateAncestors: true,
  lastGenerationVertical: false,
  showGenerationLabels: false,
  includeAllIndividuals: false,
  relationFrom: null,
  relationshipLabels: true,
  civilCanon: false,
  shortPlaceNames: false,
  autoReduceFont: false,
  includePreparer: false,
  content: "years",
  includeMarriage: true,
  pictures: false,
  pictureWidth: 0.5,
  useSilhouettes: false,
  spacing: "collapsed",
  customSpacing: { box: null, family: null, generation: null, spouse: null },
  overlap: "none",
  alignNodes: "top",
  colorBySex: false,
  roundedBoxes: false,
  boxBorder: 1,
  boxStyles: {},
  lineWidth: 0.75,
  lineColor: "#000000",
  chartBorder: true,
  frameStyle: "thick",
  frameColor: "#000000",
  background: {
    kind: "none",
    color: "#fbf6ea",
    color2: "#e6dcc6",
    direction: "vertical",
    image: "",
    imageW: 0,
    imageH: 0,
    fit: "fill",
    opacity: 1,
  },
  fontFamily: "sans",
  fontSize: 7,
  fonts: {},
  includePrivate: false,
  privatizeLiving: false,
  paper: "letter",
  margin: 0.5,
  layout: "poster",
  generationsPerPage: 4,
  scale: 100,
  centerTree: true,
  pageNumbers: false,
};

const KIND_OVERRIDES: Record<ChartKindId, Partial<ChartOptions>> = {
  verticalPedigree: { generations: 3, includeEmptyBranches: true },
  hourglass: { generations: 4, descendantGenerations: 4 },
  horizontalHourglass: { generations: 4, descendantGenerations: 3, includeEmptyBranches: true, includeSiblings: true },
  bowtie: { generations: 4, includeEmptyBranches: true },
  familyTree: { generations: 3, includeEmptyBranches: true },
  extendedFamily: { generations: 3, descendantGenerations: 3 },
  relationship: {
    content: "full",
    pictures: true,
    useSilhouettes: true,
    pictureWidth: 0.9,
    chartBorder: false,
    margin: 0.75,
    fontSize: 9,
    boxBorder: 1.5,
    pageNumbers: true,
  },
};

export function defaultChartOptions(kind: ChartKindId): ChartOptions {
  return structuredClone({ ...BASE_OPTIONS, orientation: chartKind(kind).orientation, ...KIND_OVERRIDES[kind] });
}

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

const COLOR = /^#[0-9a-fA-F]{6}$/;
const IMAGE_DATA = /^data:image\/(png|jpeg|gif|webp);base64,[A-Za-z0-9+/=]+$/;
const COLOR_KEYS = new Set(["lineColor", "frameColor", "color", "color2"]);

export function isHexColor(value: unknown): value is string {
  return typeof value === "string" && COLOR.test(value);
}

// A stored value replaces its default only when it has the default's type;
// colours and the picture must also be in their safe forms.
function acceptable(key: string, fallback: unknown, stored: unknown): boolean {
  if (stored === undefined) return false;
  if (COLOR_KEYS.has(key)) return isHexColor(stored);
  if (key === "image") return stored === "" || (typeof stored === "string" && IMAGE_DATA.test(stored));
  if (typeof fallback === "number") return typeof stored === "number" && Number.isFinite(stored);
  return typeof stored === typeof fallback;
}

function mergeKnownKeys<T extends object>(defaults: T, stored: Record<string, unknown>, nullable: boolean): T {
  const merged: Record<string, unknown> = { ...(defaults as Record<string, unknown>) };
  for (const [key, fallback] of Object.entries(defaults)) {
    const value = stored[key];
    const numberOrNull = nullable && (value === null || (typeof value === "number" && Number.isFinite(value)));
    if (numberOrNull || acceptable(key, fallback, value)) merged[key] = value;
  }
  return merged as T;
}

export function normalizeChartOptions(kind: ChartKindId, stored: unknown): ChartOptions {
  const options = defaultChartOptions(kind);
  if (!isPlainObject(stored)) return options;
  const result: Record<string, unknown> = { ...options };
  for (const [key, fallback] of Object.entries(options)) {
    const value = stored[key];
    if (key === "customSpacing") {
      if (isPlainObject(value)) result[key] = mergeKnownKeys(options.customSpacing, value, true);
    } else if (key === "background") {
      if (isPlainObject(value)) result[key] = mergeKnownKeys(options.background, value, false);
    } else if (key === "fonts" || key === "boxStyles") {
      result[key] = isPlainObject(value) ? value : {};
    } else if (key === "relationFrom") {
      if (value === null || (typeof value === "number" && Number.isFinite(value))) result[key] = value;
    } else if (acceptable(key, fallback, value)) {
      result[key] = value;
    }
  }
  if (!["poster", "fit", "book"].includes(result.layout as string)) result.layout = "poster";
  return result as unknown as ChartOptions;
}
