// Every report kind the program prints: its title, its group in Publish,
// whether it needs a primary person, the data it asks for beyond the report
// snapshot, the option controls the viewer shows and its builder. The
// builders live in their own files: the list reports and the reports that
// walk the family from the primary person.
import type { ReportBuilder } from "./reportBuilder";
import { LIST_TYPES, type ReportOptions } from "./reportOptions";
import { FAMILY_BUILDERS } from "./familyReports";
import { LIST_BUILDERS } from "./listReports";

type SupplementPart = "sources" | "notes" | "media" | "record_notes" | "changes" | "factTypes";

type OptionOf<T> = { [K in keyof ReportOptions]: ReportOptions[K] extends T ? K : never }[keyof ReportOptions];

export type ReportControl =
  | { kind: "scope" }
  | { kind: "divider"; label: string }
  | { kind: "check"; label: string; option: OptionOf<boolean> }
  | { kind: "text"; label: string; option: OptionOf<string>; maxLength: number }
  | { kind: "number"; label: string; option: OptionOf<number>; min: number; max: number }
  | { kind: "select"; label: string; option: OptionOf<string>; choices: readonly { value: string; label: string }[] };

export interface ReportKind {
  id: string;
  label: string;
  group: string;
  needsRoot: boolean;
  supplement: readonly SupplementPart[];
  /** The Task List also reads every task. */
  needsTasks?: boolean;
  controls: readonly ReportControl[];
  build: ReportBuilder | null;
}

const scope: ReportControl = { kind: "scope" };
const divider = (label = "Show divider between individuals"): ReportControl => ({ kind: "divider", label });
const check = (label: string, option: OptionOf<boolean>): ReportControl => ({ kind: "check", label, option });
const text = (label: string, option: OptionOf<string>, maxLength: number): ReportControl => ({ kind: "text", label, option, maxLength });
const number = (label: string, option: OptionOf<number>, min: number, max: number): ReportControl => ({ kind: "number", label, option, min, max });
const select = (label: string, option: OptionOf<string>, choices: [string, string][]): ReportControl => ({
  kind: "select",
  label,
  option,
  choices: choices.map(([value, choiceLabel]) => ({ value, label: choiceLabel })),
});

const nameContains = text("Name contains", "nameFilter", 200);
const preferredOnly = check("Include only preferred facts", "preferredOnly");
const format = select("Format", "genealogyFormat", [
  ["table", "Facts list"],
  ["narrative", "Narrative sentences"],
]);
const generations = (max: number) => number("Generations", "generations", 1, max);
const guideLines = check("Draw guide lines", "guideLines");
const indentChar = text("Indentation character (without guide lines)", "indentChar", 2);

type Entry = Omit<ReportKind, "build">;

const ENTRIES: readonly Entry[] = [
  {
    id: "custom",
    label: "Custom Report",
    group: "Person Reports",
    needsRoot: false,
    supplement: ["notes"],
    controls: [
      scope,
      nameContains,
      text("Fact tags (comma separated; blank for all)", "factTags", 500),
      check("Include notes", "includeNotes"),
      check("Include sources", "includeSources"),
      divider(),
    ],
  },
  { id: "notes", label: "Notes Report", group: "Person Reports", needsRoot: false, supplement: ["notes", "record_notes", "sources", "media"], controls: [scope, divider()] },
  {
    id: "timeline",
    label: "Timeline Report",
    group: "Person Reports",
    needsRoot: true,
    supplement: [],
    controls: [check("Include family events", "familyEvents"), check("Include source endnotes", "includeSources"), divider()],
  },
  { id: "familyView", label: "Family View Report", group: "Relationship Reports", needsRoot: true, supplement: [], controls: [] },
  { id: "mediaItem", label: "Media Item Report", group: "Media Reports", needsRoot: false, supplement: ["media", "sources"], controls: [scope] },
  { id: "mediaUsage", label: "Media Usage Report", group: "Media Reports", needsRoot: false, supplement: ["media", "sources"], controls: [scope, divider()] },
  {
    id: "photoAlbum",
    label: "Photo Album",
    group: "Media Reports",
    needsRoot: true,
    supplement: ["media", "sources"],
    controls: [
      select("Photos per row", "albumPerRow", [
        ["2", "2"],
        ["3", "3"],
        ["4", "4"],
      ]),
    ],
  },
  { id: "sourceUsage", label: "Source Usage Report", group: "Source Reports", needsRoot: false, supplement: ["sources"], controls: [scope] },
  {
    id: "bibliography",
    label: "Bibliography",
    group: "Source Reports",
    needsRoot: false,
    supplement: ["sources"],
    controls: [
      scope,
      select("Arrange entries", "bibliographyStyle", [
        ["alphabetical", "Alphabetically"],
        ["category", "By source category"],
      ]),
    ],
  },
  { id: "calendar", label: "Calendar", group: "Other", needsRoot: false, supplement: [], controls: [scope, number("Calendar year", "calendarYear", 1, 9999)] },
  {
    id: "outlineAncestor",
    label: "Outline Ancestor Report",
    group: "Genealogy Reports",
    needsRoot: true,
    supplement: [],
    controls: [
      generations(15),
      guideLines,
      indentChar,
      check("Include Ahnentafel numbers", "generationNumbers"),
      check("Include (B-D)", "includeYears"),
      check("Include birth and death facts", "includeFacts"),
    ],
  },
  { id: "ldsOrdinances", label: "LDS Ordinances Report", group: "Genealogy Reports", needsRoot: false, supplement: [], controls: [scope] },
  { id: "ldsSummary", label: "LDS Ordinance Summary", group: "Genealogy Reports", needsRoot: false, supplement: [], controls: [scope] },
  { id: "index", label: "Index of Individuals", group: "Person Reports", needsRoot: false, supplement: [], controls: [scope, nameContains, divider()] },
  { id: "duplicates", label: "Exact Duplicates Report", group: "Person Reports", needsRoot: false, supplement: [], controls: [scope] },
  {
    id: "changes",
    label: "Detailed Changes Report",
    group: "Other",
    needsRoot: false,
    supplement: ["changes"],
    controls: [text("From date (YYYY-MM-DD)", "changesFrom", 10), text("Through date (YYYY-MM-DD)", "changesTo", 10)],
  },
  {
    id: "person",
    label: "Individual Report",
    group: "Person Reports",
    needsRoot: true,
    supplement: ["factTypes", "media", "sources"],
    controls: [
      format,
      check("Include person notes", "includeNotes"),
      check("Include source citations", "includeSources"),
      check("Include picture", "includePictures"),
    ],
  },
  {
    id: "family",
    label: "Family Group Sheet",
    group: "Relationship Reports",
    needsRoot: true,
    supplement: ["notes", "media", "sources"],
    controls: [
      check("Include all facts", "fgsAllFacts"),
      check("Hide empty Christened and Buried rows", "fgsCompact"),
      number("Extra blank children", "fgsExtraChildren", 0, 10),
      check("Include individual pictures", "includePictures"),
      check("Include notes", "includeNotes"),
      check("Include source citations", "includeSources"),
    ],
  },
  {
    id: "ahnentafel",
    label: "Ahnentafel Report",
    group: "Genealogy Reports",
    needsRoot: true,
    supplement: ["factTypes"],
    controls: [
      generations(15),
      format,
      check("Include person notes (narrative)", "includeNotes"),
      check("Include source endnotes", "includeSources"),
      check("Include index of names (narrative)", "nameIndex"),
    ],
  },
  {
    id: "descendants",
    label: "Descendant Report",
    group: "Genealogy Reports",
    needsRoot: true,
    supplement: ["factTypes"],
    controls: [
      generations(15),
      format,
      select("Numbering", "numbering", [
        ["register", "Register"],
        ["ngs", "NGS Quarterly"],
        ["henry", "Henry"],
        ["daboville", "d'Aboville"],
      ]),
      check("Journal style (narrative)", "journalStyle"),
      check("Include person notes (narrative)", "includeNotes"),
      check("Include source endnotes (narrative)", "includeSources"),
      check("Include index of names (narrative)", "nameIndex"),
    ],
  },
  {
    id: "kinship",
    label: "Kinship Report",
    group: "Relationship Reports",
    needsRoot: true,
    supplement: [],
    controls: [
      scope,
      check("Show unrelated individuals", "showUnrelated"),
      check("Show Civil and Canon", "civilCanon"),
      divider(),
      check("Show death date", "showDeath"),
      check("Show all relationships", "allRelationships"),
      check("Sort individuals by kinship", "sortByKinship"),
    ],
  },
  {
    id: "marriage",
    label: "Marriage Report",
    group: "Relationship Reports",
    needsRoot: false,
    supplement: [],
    controls: [
      scope,
      check("Sort by wife", "sortByWife"),
      check("Sort by marriage date", "sortByDate"),
      check("Include source endnotes", "includeSources"),
      divider(),
    ],
  },
  { id: "parentage", label: "Parentage Report", group: "Relationship Reports", needsRoot: false, supplement: [], controls: [scope, divider()] },
  {
    id: "outline",
    label: "Outline Descendant Report",
    group: "Relationship Reports",
    needsRoot: true,
    supplement: [],
    controls: [
      generations(99),
      guideLines,
      indentChar,
      number("Starting generation number", "startGeneration", 0, 999),
      check("Include generation number", "generationNumbers"),
      check("Include spouses", "includeSpouses"),
      check("Include birth, marriage and death facts", "includeFacts"),
      check("Include (B-D)", "includeYears"),
    ],
  },
  {
    id: "surname",
    label: "Surname Report",
    group: "Person Reports",
    needsRoot: false,
    supplement: [],
    controls: [scope, check("Sort by surname count", "sortByCount"), divider("Show divider between surnames")],
  },
  {
    id: "dataErrors",
    label: "Data Errors Report",
    group: "Person Reports",
    needsRoot: false,
    supplement: [],
    controls: [
      scope,
      check("Person errors", "personErrors"),
      check("Date errors", "dateErrors"),
      preferredOnly,
      check("Include individuals without errors", "includeClean"),
      divider(),
    ],
  },
  { id: "documented", label: "Documented Facts", group: "Source Reports", needsRoot: false, supplement: [], controls: [scope, preferredOnly] },
  { id: "undocumented", label: "Undocumented Facts", group: "Source Reports", needsRoot: false, supplement: [], controls: [scope, preferredOnly] },
  {
    id: "placeUsage",
    label: "Place Usage Report",
    group: "Place Reports",
    needsRoot: false,
    supplement: [],
    controls: [scope, check("Show facts", "showFacts"), check("Sort by Country", "sortByCountry"), divider("Show divider between places")],
  },
  {
    id: "tasks",
    label: "Task List",
    group: "Person Reports",
    needsRoot: false,
    supplement: ["sources", "media"],
    needsTasks: true,
    controls: [
      check("Include task for", "taskFor"),
      check("Include task due date", "dueDate"),
      check("Include completed tasks", "completed"),
      select("Group tasks", "taskGroup", [
        ["none", "No grouping"],
        ["category", "By category"],
        ["person", "By linked record"],
      ]),
    ],
  },
  {
    id: "individuals",
    label: "List of Individuals Report",
    group: "Person Reports",
    needsRoot: false,
    supplement: [],
    controls: [
      select(
        "List type",
        "listType",
        LIST_TYPES.map((type) => [type.id, type.label]),
      ),
      scope,
      divider(),
    ],
  },
];

/** The kinds in catalogue order. */
export const REPORT_CATALOGUE: readonly ReportKind[] = ENTRIES.map((entry) => ({ ...entry, build: LIST_BUILDERS[entry.id] ?? FAMILY_BUILDERS[entry.id] ?? null }));

export function reportKind(id: string): ReportKind | undefined {
  return REPORT_CATALOGUE.find((kind) => kind.id === id);
}

/** The label a report of this kind prints: the List of Individuals takes its list type's label. */
export function reportKindLabel(kind: ReportKind, options: Pick<ReportOptions, "listType">): string {
  if (kind.id !== "individuals") return kind.label;
  return LIST_TYPES.find((type) => type.id === options.listType)?.label ?? kind.label;
}
