// What Publish offers: the nine categories, the catalogue of publication
// kinds in its fixed order (each opening a report kind, a chart kind, the
// book composer, or a mode of the People workspace's tree view), and the
// reading of the publications a Family Tree Maker tree brought along.

export const CATEGORIES = [
  "Charts",
  "Genealogy Reports",
  "Person Reports",
  "Relationship Reports",
  "Place Reports",
  "Media Reports",
  "Source Reports",
  "Other",
  "Books",
] as const;

export type Category = (typeof CATEGORIES)[number];

export type Thumbnail =
  | "pedigree"
  | "descendant"
  | "hourglass"
  | "bowtie"
  | "vertical"
  | "relationship"
  | "familytree"
  | "extended"
  | "fan"
  | "sheet"
  | "calendar"
  | "album"
  | "text"
  | "table";

export type TreeViewMode = "pedigree" | "descendants" | "fan";

type PublicationTarget =
  | { kind: "report"; report: string }
  | { kind: "chart"; chart: string }
  | { kind: "book" }
  | { kind: "treeView"; mode: TreeViewMode };

export interface PublicationKind {
  id: string;
  label: string;
  category: Category;
  thumbnail: Thumbnail;
  target: PublicationTarget;
  description: string;
}

const report = (id: string, label: string, category: Category, thumbnail: Thumbnail, kind: string, description: string): PublicationKind => ({
  id,
  label,
  category,
  thumbnail,
  target: { kind: "report", report: kind },
  description,
});

const chart = (id: string, label: string, thumbnail: Thumbnail, kind: string, description: string): PublicationKind => ({
  id,
  label,
  category: "Charts",
  thumbnail,
  target: { kind: "chart", chart: kind },
  description,
});

const treeView = (id: string, label: string, thumbnail: Thumbnail, mode: TreeViewMode, description: string): PublicationKind => ({
  id,
  label,
  category: "Charts",
  thumbnail,
  target: { kind: "treeView", mode },
  description,
});

export const PUBLICATION_CATALOGUE: readonly PublicationKind[] = [
  {
    id: "book",
    label: "Book Composer",
    category: "Books",
    thumbnail: "text",
    target: { kind: "book" },
    description:
      "Compose title, contents, text, blank and reserved pages, person stories and pictures or PDF pages with saved reports and charts. Preview, print and PDF use the same continuous pages.",
  },
  treeView("pedigree", "Pedigree Chart", "pedigree", "pedigree", "Shows a person's direct-line ancestors branching out generation by generation. Fit it to one page or spread it across several to make a wall chart."),
  treeView("descendant-chart", "Descendant Chart", "descendant", "descendants", "Shows a person's children, grandchildren and later generations as rows of boxes below them."),
  chart("relationship-chart", "Relationship Chart", "relationship", "relationship", "Traces how two people are related, through their nearest common ancestor."),
  chart("hourglass", "Hourglass Chart", "hourglass", "hourglass", "Shows ancestors above a person and descendants below, so the chart narrows to the person in the middle."),
  chart("vertical-pedigree", "Vertical Pedigree Chart", "vertical", "verticalPedigree", "A pedigree chart drawn top to bottom, with each generation of ancestors on its own row."),
  chart("horizontal-hourglass", "Horizontal Hourglass Chart", "bowtie", "horizontalHourglass", "Ancestors to one side and descendants to the other, with the person in the centre."),
  chart("bowtie", "Bow Tie Chart", "bowtie", "bowtie", "Places the paternal line on the left and the maternal line on the right of the person."),
  chart("family-tree", "Family Tree Chart", "familytree", "familyTree", "A decorative ancestor tree with the person at the base."),
  chart("extended-family", "Extended Family Chart", "extended", "extendedFamily", "Everyone related to the person, by blood or marriage, on one large chart."),
  treeView("fan", "Fan Chart", "fan", "fan", "Ancestors arranged in concentric arcs around the person."),
  report("ahnentafel", "Ahnentafel Report", "Genealogy Reports", "text", "ahnentafel", "Lists a person's ancestors with the classic numbering: the person is 1, a father is twice his child's number and a mother twice plus one."),
  report("descendant-report", "Descendant Report", "Genealogy Reports", "text", "descendants", "Lists a person's descendants generation by generation."),
  report("custom", "Custom Report", "Person Reports", "table", "custom", "Choose the people and facts to include and build your own list."),
  report("data-errors", "Data Errors Report", "Person Reports", "table", "dataErrors", "Finds likely mistakes: events before birth or after death, impossible parent ages, missing names and unknown sex."),
  report("individual", "Individual Report", "Person Reports", "sheet", "person", "Everything recorded about one person: names, facts, family and notes."),
  report("list-individuals", "List of Individuals Report", "Person Reports", "table", "individuals", "An index of the people in the tree with birth, marriage and death dates and spouses, or sorted by Person ID with Relationship IDs (Tools → References…)."),
  report("notes", "Notes Report", "Person Reports", "text", "notes", "Prints person, relationship and fact notes and the notes on sources, citations, repositories and media."),
  report("surname", "Surname Report", "Person Reports", "table", "surname", "Counts the people with each surname and the years each surname spans."),
  report("tasks", "Task List", "Person Reports", "table", "tasks", "Your research to-do list with priorities, due dates and who each task is about."),
  report("timeline", "Timeline Report", "Person Reports", "table", "timeline", "The events in a person's life in date order."),
  report("family-group", "Family Group Sheet", "Relationship Reports", "sheet", "family", "A couple, their facts and their children on one sheet."),
  report("family-view", "Family View Report", "Relationship Reports", "pedigree", "familyView", "A person with their parents, partners and children in a compact family layout."),
  report("kinship", "Kinship Report", "Relationship Reports", "table", "kinship", "Lists everyone related to a person and how: parents, cousins, in-laws and more."),
  report("marriage", "Marriage Report", "Relationship Reports", "table", "marriage", "Every couple in the tree with their marriage date, place and status."),
  report("outline-descendant", "Outline Descendant Report", "Relationship Reports", "text", "outline", "An indented outline of a person's descendants and their partners."),
  report("parentage", "Parentage Report", "Relationship Reports", "table", "parentage", "Each person with their parents and the kind of relationship, such as birth or adopted."),
  report("place-usage", "Place Usage Report", "Place Reports", "table", "placeUsage", "Each place with the people and events recorded there."),
  report("media-item", "Media Item Report", "Media Reports", "album", "mediaItem", "One media item with its details."),
  report("media-usage", "Media Usage Report", "Media Reports", "table", "mediaUsage", "Which people, facts and sources each media item is attached to."),
  report("photo-album", "Photo Album", "Media Reports", "album", "photoAlbum", "A person's photos with captions."),
  report("bibliography", "Bibliography", "Source Reports", "text", "bibliography", "Your sources formatted as a bibliography."),
  report("documented", "Documented Facts", "Source Reports", "table", "documented", "Facts that have at least one source citation."),
  report("source-usage", "Source Usage Report", "Source Reports", "table", "sourceUsage", "Each source with the facts that cite it."),
  report("undocumented", "Undocumented Facts", "Source Reports", "table", "undocumented", "Facts that still need a source."),
  report("outlineAncestor", "Outline Ancestor Report", "Genealogy Reports", "text", "outlineAncestor", "An indented outline of each ancestral line."),
  report("ldsOrdinances", "LDS Ordinances Report", "Genealogy Reports", "text", "ldsOrdinances", "Recorded LDS ordinance facts with dates and places."),
  report("ldsSummary", "LDS Ordinance Summary", "Genealogy Reports", "text", "ldsSummary", "Each person’s recorded LDS ordinance status: baptism, confirmation, initiatory, endowment and sealings."),
  report("index", "Index of Individuals", "Person Reports", "text", "index", "An alphabetical index of individuals with vital dates and spouses."),
  report("duplicates", "Exact Duplicates Report", "Person Reports", "text", "duplicates", "People with exactly matching preferred names, sex, birth and death facts. Review only; no records are changed."),
  report("changes", "Detailed Changes Report", "Other", "text", "changes", "The complete local edit history, including undo and redo. Audit details require private content to be enabled."),
  report("calendar", "Calendar", "Other", "calendar", "calendar", "Birthdays and anniversaries laid out by month."),
];

export function entriesOf(category: Category): PublicationKind[] {
  return PUBLICATION_CATALOGUE.filter((entry) => entry.category === category);
}

export function publicationKind(id: string): PublicationKind | undefined {
  return PUBLICATION_CATALOGUE.find((entry) => entry.id === id);
}

/** The catalogue entry that opens a report kind. */
export function reportEntry(reportKind: string): PublicationKind | undefined {
  return PUBLICATION_CATALOGUE.find((entry) => entry.target.kind === "report" && entry.target.report === reportKind);
}

/** The catalogue entry that opens a chart kind. */
export function chartEntry(chartKind: string): PublicationKind | undefined {
  return PUBLICATION_CATALOGUE.find((entry) => entry.target.kind === "chart" && entry.target.chart === chartKind);
}

/** A description up to and including its first sentence end. */
export function firstSentence(text: string): string {
  const match = /^.*?[.!?](?=\s|$)/su.exec(text);
  return match ? match[0] : text;
}

/** The Create button's label for an entry. */
export function createLabel(entry: PublicationKind): string {
  if (entry.target.kind === "book") return "Create Book";
  return entry.category === "Charts" ? "Create Chart" : "Create Report";
}

/** Where a tree view entry opens, in the wording of each interface. */
export function treeViewPlace(mode: TreeViewMode, modern: boolean): string {
  const view = modern ? "the Tree" : "the People workspace Tree view";
  return mode === "fan" ? `${view} (Fan mode)` : `${view}, with print and SVG export`;
}

// ---- Imported publications -------------------------------------------------

export interface ImportedPublication {
  ordinal: number;
  name: string | null;
  type: string | null;
  category: string | null;
  xml_length: number;
  other_columns: string[];
}

export type ImportedMapping =
  | { mapped: true; target: "report" | "chart"; kind: string; label: string; from: "type" | "name" }
  | { mapped: false; reason: string };

const BOOK_REASON = "FTM books are not mapped: their items live in the XML. Compose the book again in Books.";
const UNKNOWN_REASON = "The type is not one Quorvel recognises.";

const CHART_PATTERNS: readonly [string, string][] = [
  ["horizontal hourglass", "horizontalHourglass"],
  ["hourglass", "hourglass"],
  ["bow tie", "bowtie"],
  ["bowtie", "bowtie"],
  ["relationship chart", "relationship"],
  ["family tree chart", "familyTree"],
  ["extended family", "extendedFamily"],
  ["vertical pedigree", "verticalPedigree"],
];

const REPORT_PATTERNS: readonly [string, string][] = [
  ["outline descendant", "outline"],
  ["outline ancestor", "outlineAncestor"],
  ["ahnentafel", "ahnentafel"],
  ["descendant", "descendants"],
  ["family group", "family"],
  ["individual report", "person"],
  ["kinship", "kinship"],
  ["marriage", "marriage"],
  ["parentage", "parentage"],
  ["surname", "surname"],
  ["data error", "dataErrors"],
  ["undocumented", "undocumented"],
  ["documented", "documented"],
  ["place usage", "placeUsage"],
  ["task", "tasks"],
  ["index of individuals", "index"],
  ["list of individuals", "individuals"],
  ["birthday", "individuals"],
  ["anniversary", "individuals"],
  ["contact list", "individuals"],
  ["custom report", "custom"],
  ["notes report", "notes"],
  ["timeline", "timeline"],
  ["family view", "familyView"],
  ["media item", "mediaItem"],
  ["media usage", "mediaUsage"],
  ["photo album", "photoAlbum"],
  ["source usage", "sourceUsage"],
  ["bibliography", "bibliography"],
  ["calendar", "calendar"],
  ["lds ordinance summary", "ldsSummary"],
  ["lds", "ldsOrdinances"],
  ["duplicate", "duplicates"],
  ["detailed change", "changes"],
];

/** The words of a type or name text: camel case split, non-letters as blanks, lower case, padded with blanks. */
export function matchText(text: string): string {
  const split = text
    .replace(/(\p{Ll})(\p{Lu})/gu, "$1 $2")
    .replace(/(\p{Lu})(\p{Lu}\p{Ll})/gu, "$1 $2")
    .replace(/\P{L}+/gu, " ")
    .toLowerCase()
    .trim();
  return ` ${split} `;
}

function findPattern(text: string, patterns: readonly [string, string][]): string | undefined {
  return patterns.find(([pattern]) => text.includes(` ${pattern}`))?.[1];
}

export function mapImportedPublication(record: Pick<ImportedPublication, "name" | "type">, labelOf: (target: "report" | "chart", kind: string) => string): ImportedMapping {
  const text = matchText(`${record.type ?? ""} ${record.name ?? ""}`);
  if (text.includes(" book ")) return { mapped: false, reason: BOOK_REASON };
  const from = record.type && record.type.trim() !== "" ? "type" : "name";
  const chartKind = findPattern(text, CHART_PATTERNS);
  if (chartKind) return { mapped: true, target: "chart", kind: chartKind, label: labelOf("chart", chartKind), from };
  const reportKind = findPattern(text, REPORT_PATTERNS);
  if (reportKind) return { mapped: true, target: "report", kind: reportKind, label: labelOf("report", reportKind), from };
  return { mapped: false, reason: UNKNOWN_REASON };
}

/** The "Mapped: …" and "Not mapped: …" parts of an imported publication. */
export function importedParts(record: ImportedPublication, mapping: ImportedMapping): { mapped: string[]; left: string[] } {
  const mapped: string[] = [];
  const left: string[] = [];
  if (record.name) mapped.push("Name");
  if (mapping.mapped) mapped.push(`Kind: ${mapping.label} (recognised from the ${mapping.from === "type" ? "Type" : "Name"} text)`);
  if (record.xml_length > 0) left.push(`Layout and options XML (${record.xml_length.toLocaleString("en-US")} characters, not interpreted)`);
  left.push("Primary person (choose it after opening the saved definition)");
  if (record.category) left.push(`Category "${record.category}" (meaning not established)`);
  if (!mapping.mapped && record.type) left.push(`Type "${record.type}"`);
  for (const column of record.other_columns) left.push(`${column} column`);
  return { mapped, left };
}
