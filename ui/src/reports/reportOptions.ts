// The report options: one flat record shared by every report kind, each kind
// reading a few of its members. Options come back from the tree's settings
// (saved reports, books), which may have been written by another program or
// by hand, so every stored value is checked against its default's type and
// the allowed choices and ranges before a builder sees it.

type ReportOrientation = "portrait" | "landscape";
type ReportFontFamily = "sans" | "serif";
type ScopeChoice = "all" | "immediate" | "ancestors" | "descendants";
export type GenealogyFormat = "table" | "narrative";
type NumberingSystem = "register" | "ngs" | "henry" | "daboville";
type BibliographyStyle = "alphabetical" | "category";
type AlbumPerRow = "2" | "3" | "4";
type TaskGrouping = "none" | "category" | "person";
export type ListType = "index" | "ids" | "birthdays" | "anniversaries" | "contacts";

export interface ReportOptions {
  title: string;
  footer: string;
  titleEveryPage: boolean;
  showFooter: boolean;
  pageNumber: boolean;
  printDate: boolean;
  printTime: boolean;
  orientation: ReportOrientation;
  margin: number;
  fontFamily: ReportFontFamily;
  fontSize: number;
  printerFriendly: boolean;
  scope: ScopeChoice;
  /** Null leaves the choice to the kind. */
  divider: boolean | null;
  includePrivate: boolean;
  privatizeLiving: boolean;
  showUnrelated: boolean;
  showDeath: boolean;
  allRelationships: boolean;
  sortByKinship: boolean;
  civilCanon: boolean;
  sortByWife: boolean;
  generations: number;
  indentChar: string;
  startGeneration: number;
  generationNumbers: boolean;
  includeSpouses: boolean;
  includeYears: boolean;
  includeFacts: boolean;
  sortByCount: boolean;
  personErrors: boolean;
  dateErrors: boolean;
  includeClean: boolean;
  preferredOnly: boolean;
  showFacts: boolean;
  sortByCountry: boolean;
  taskFor: boolean;
  dueDate: boolean;
  completed: boolean;
  listType: ListType;
  nameFilter: string;
  factTags: string;
  includeNotes: boolean;
  includeSources: boolean;
  mediaId: number;
  calendarYear: number;
  changesFrom: string;
  changesTo: string;
  genealogyFormat: GenealogyFormat;
  numbering: NumberingSystem;
  bibliographyStyle: BibliographyStyle;
  includePictures: boolean;
  fgsAllFacts: boolean;
  fgsCompact: boolean;
  fgsExtraChildren: number;
  albumPerRow: AlbumPerRow;
  taskGroup: TaskGrouping;
  journalStyle: boolean;
  nameIndex: boolean;
  guideLines: boolean;
  familyEvents: boolean;
  sortByDate: boolean;
}

export const LIST_TYPES: readonly { id: ListType; label: string }[] = [
  { id: "index", label: "Index of Individuals" },
  { id: "ids", label: "Index of Individuals by IDs" },
  { id: "birthdays", label: "Birthday List" },
  { id: "anniversaries", label: "Anniversary List" },
  { id: "contacts", label: "Contact List" },
];

export function defaultReportOptions(thisYear: number = new Date().getFullYear()): ReportOptions {
  return {
    title: "",
    footer: "",
    titleEveryPage: true,
    showFooter: true,
    pageNumber: true,
    printDate: true,
    printTime: true,
    orientation: "portrait",
    margin: 0.75,
    fontFamily: "sans",
    fontSize: 9,
    printerFriendly: false,
    scope: "all",
    divider: null,
    includePrivate: false,
    privatizeLiving: false,
    showUnrelated: false,
    showDeath: false,
    allRelationships: false,
    sortByKinship: false,
    civilCanon: false,
    sortByWife: false,
    generations: 4,
    indentChar: ".",
    startGeneration: 1,
    generationNumbers: true,
    includeSpouses: true,
    includeYears: true,
    includeFacts: true,
    sortByCount: true,
    personErrors: true,
    dateErrors: true,
    includeClean: false,
    preferredOnly: false,
    showFacts: true,
    sortByCountry: false,
    taskFor: true,
    dueDate: true,
    completed: true,
    listType: "index",
    nameFilter: "",
    factTags: "BIRT,MARR,DEAT",
    includeNotes: true,
    includeSources: true,
    mediaId: 0,
    calendarYear: thisYear,
    changesFrom: "",
    changesTo: "",
    genealogyFormat: "table",
    numbering: "register",
    bibliographyStyle: "alphabetical",
    includePictures: true,
    fgsAllFacts: false,
    fgsCompact: false,
    fgsExtraChildren: 0,
    albumPerRow: "3",
    taskGroup: "none",
    journalStyle: true,
    nameIndex: true,
    guideLines: true,
    familyEvents: true,
    sortByDate: false,
  };
}

const TEXT_LIMIT = 2000;
const INDENT_LIMIT = 2;

// The allowed values of each choice member; the default is the fallback.
const CHOICES: { [K in keyof ReportOptions]?: readonly ReportOptions[K][] } = {
  orientation: ["portrait", "landscape"],
  fontFamily: ["sans", "serif"],
  scope: ["all", "immediate", "ancestors", "descendants"],
  listType: LIST_TYPES.map((type) => type.id),
  genealogyFormat: ["table", "narrative"],
  numbering: ["register", "ngs", "henry", "daboville"],
  bibliographyStyle: ["alphabetical", "category"],
  albumPerRow: ["2", "3", "4"],
  taskGroup: ["none", "category", "person"],
};

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

// Members held to a range; `round` for the counts.
const RANGES: { [K in keyof ReportOptions]?: { low: number; high: number; round: boolean } } = {
  margin: { low: 0.25, high: 2, round: false },
  fontSize: { low: 6, high: 18, round: false },
  generations: { low: 1, high: 99, round: true },
  startGeneration: { low: 0, high: 999, round: true },
  mediaId: { low: 0, high: Number.MAX_SAFE_INTEGER, round: true },
  calendarYear: { low: 1, high: 9999, round: true },
  fgsExtraChildren: { low: 0, high: 10, round: true },
};

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

/** Any stored value made into options: unknown, mistyped or out-of-range members fall back or are held to their range. */
export function normalizeReportOptions(value: unknown, thisYear?: number): ReportOptions {
  const options = defaultReportOptions(thisYear);
  const input = isRecord(value) ? value : {};
  const target = options as unknown as Record<string, unknown>;
  for (const [key, fallback] of Object.entries(options)) {
    const stored = input[key];
    if (key === "divider") {
      if (typeof stored === "boolean") options.divider = stored;
      continue;
    }
    if (typeof stored !== typeof fallback) continue;
    if (typeof stored === "number" && !Number.isFinite(stored)) continue;
    target[key] = typeof stored === "string" ? stored.slice(0, key === "indentChar" ? INDENT_LIMIT : TEXT_LIMIT) : stored;
  }
  for (const [key, allowed] of Object.entries(CHOICES) as [keyof ReportOptions, readonly unknown[]][]) {
    if (!allowed.includes(target[key])) target[key] = (defaultReportOptions(thisYear) as unknown as Record<string, unknown>)[key];
  }
  for (const [key, range] of Object.entries(RANGES) as [keyof ReportOptions, { low: number; high: number; round: boolean }][]) {
    const number = target[key] as number;
    target[key] = clamp(range.round ? Math.round(number) : number, range.low, range.high);
  }
  return options;
}

/** The options a new report of a kind starts with. */
export function kindDefaultOptions(kind: string, thisYear?: number): ReportOptions {
  const options = defaultReportOptions(thisYear);
  if (kind === "calendar" || kind === "ldsOrdinances" || kind === "ldsSummary") options.orientation = "landscape";
  if (kind === "bibliography") options.fontFamily = "serif";
  return options;
}

const FORMAT_KINDS = new Set(["person", "ahnentafel", "descendants"]);
const USUAL_FONT: Record<GenealogyFormat, ReportFontFamily> = { narrative: "serif", table: "sans" };

/** The options after the user picks another format; the font follows the format while the user has not chosen another. */
export function switchGenealogyFormat(kind: string, options: ReportOptions, format: GenealogyFormat): ReportOptions {
  const next = { ...options, genealogyFormat: format };
  if (FORMAT_KINDS.has(kind) && options.fontFamily === USUAL_FONT[options.genealogyFormat]) next.fontFamily = USUAL_FONT[format];
  return next;
}

const DIVIDER_ON = new Set(["dataErrors", "tasks"]);

/** Whether the kind draws its dividers. */
export function dividerOn(kind: string, options: Pick<ReportOptions, "divider">): boolean {
  return options.divider ?? DIVIDER_ON.has(kind);
}
