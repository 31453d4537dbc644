// The report document: a title and a list of typed blocks that every report
// builder produces and every renderer (PDF, CSV, books) reads. Besides the
// types this file holds what the renderers ask of any block: how many items
// it lists, which pictures it shows, which anchors it defines and every
// text a reader would see, in reading order.
import { cellText, plainText, type CellPicture, type ReportCell, type TextValue } from "./richText";

export type { CellPicture };

export interface ReportPicture {
  id: number;
  guid: string;
  caption?: string;
}

export interface TableColumn {
  label: string;
  /** A percentage ("30%"), points ("54pt"), pixels ("40px") or a share ("1fr"). */
  width?: string;
  numeric?: boolean;
  align?: "left" | "center" | "right";
}

export interface TableRow {
  cells: ReportCell[];
  /** A group heading row: its one cell spans the table. */
  group?: boolean;
  totals?: boolean;
  muted?: boolean;
  personId?: number;
  ruleAbove?: boolean;
  details?: { label: string; text: string }[];
}

export interface TableBlock {
  type: "table";
  heading?: string;
  header?: "band";
  showHeader?: boolean;
  divider?: "dotted" | "solid" | null;
  zebra?: boolean;
  columns: TableColumn[];
  rows: TableRow[];
}

export interface OutlineBlock {
  type: "outline";
  lines: { prefix: string; text: TextValue; personId?: number }[];
}

export interface GroupsBlock {
  type: "groups";
  groups: { heading: string; picture?: ReportPicture; lines: { label: string; text?: string; stars?: number }[] }[];
  divider?: "dotted" | "solid" | null;
}

export interface HeadingBlock {
  type: "heading";
  level: number;
  text: TextValue;
  sub?: TextValue;
  personId?: number;
  /** An anchor id. */
  id?: string;
  pageBreak?: boolean;
  rule?: boolean;
}

interface SectionBarBlock {
  type: "sectionBar";
  text: string;
  count?: string;
  hint?: string;
}

export interface LabelGridBlock {
  type: "labelGrid";
  rows: { label: string; value: TextValue; personId?: number }[];
  labelWidth?: number;
  compact?: boolean;
  photo?: ReportPicture;
}

export interface FactGridRow {
  fact: TextValue;
  date: TextValue;
  age?: TextValue;
  place: TextValue;
  description?: TextValue;
  notes?: TextValue[];
  noteStars?: number[];
  checked?: boolean;
}

export interface FactGridBlock {
  type: "factGrid";
  header?: { fact?: string; date?: string; place?: string; description?: string };
  rows: FactGridRow[];
  description?: boolean;
  checkbox?: boolean;
}

export interface FormPersonSection {
  kind: "person";
  role: string;
  number?: string;
  sex?: string;
  mark?: string;
  child?: boolean;
  name: TextValue;
  rows: { label: string; date?: string; place?: string; value?: TextValue; personId?: number }[];
  personId?: number;
  id?: string;
  photo?: ReportPicture;
}

export type FormSection = FormPersonSection | { kind: "bar"; text: string; hint?: string } | { kind: "label"; label: string };

export interface FormBlock {
  type: "form";
  sections: FormSection[];
  photoColumn?: boolean;
}

export interface ChildListChild {
  marker?: string;
  number?: string;
  roman?: string;
  name: TextValue;
  text?: TextValue;
  sex?: string;
  personId?: number;
  id?: string;
}

export type NarrativeItem =
  | { kind: "generation"; text: string; sub?: string }
  | { kind: "entry"; number?: string; text: TextValue; personId?: number; id?: string; photo?: ReportPicture; indent?: number }
  | { kind: "paragraph"; text: TextValue; style?: string; indent?: number; hanging?: boolean }
  | { kind: "label"; text: string }
  | { kind: "childList"; intro: TextValue; children: ChildListChild[] };

export interface NarrativeBlock {
  type: "narrative";
  style?: "notes";
  serif?: boolean;
  items: NarrativeItem[];
}

export interface OutlineTreeLine {
  depth: number;
  name: TextValue;
  span?: string;
  number?: string;
  facts?: string;
  spouse?: boolean;
  personId?: number;
  id?: string;
}

export interface OutlineTreeBlock {
  type: "outlineTree";
  lines: OutlineTreeLine[];
}

export interface EndnotesBlock {
  type: "endnotes";
  title?: string;
  notes: { number: number; text: TextValue }[];
}

export interface NameIndexEntry {
  name: string;
  span: string;
  refs: string[];
  personId: number;
  pages?: string;
}

export interface NameIndexBlock {
  type: "nameIndex";
  title?: string;
  groups: { heading: string; entries: NameIndexEntry[] }[];
}

export interface CalendarMonthBlock {
  type: "calendarMonth";
  title: string;
  year: number;
  /** 0 to 11. */
  month: number;
  /** `muted` is a tail set in the muted colour (an age, a moved leap day). */
  entries: { day: number; kind: "birth" | "anniversary"; text: string; muted?: string }[];
  weekdays?: string[];
  caption?: string;
}

export interface PhotoGridBlock {
  type: "photoGrid";
  heading?: TextValue;
  strip?: string;
  perRow?: number;
  personId?: number;
  id?: string;
  items: { picture: ReportPicture; caption?: string; date?: string }[];
}

export type ReportBlock =
  | TableBlock
  | OutlineBlock
  | GroupsBlock
  | HeadingBlock
  | SectionBarBlock
  | LabelGridBlock
  | FactGridBlock
  | FormBlock
  | NarrativeBlock
  | OutlineTreeBlock
  | EndnotesBlock
  | NameIndexBlock
  | CalendarMonthBlock
  | PhotoGridBlock;

export interface ReportDocument {
  title: string;
  subtitle?: string;
  footer?: string;
  /** Draw a rule under the title. */
  titleRule: boolean;
  blocks: ReportBlock[];
  /** Shown instead of the content. */
  message?: string;
  /** The title names the primary person. */
  rootTitle: boolean;
  /** The names that may be shown in the title and footer. */
  shownNames: () => string[];
}

/** How many items a block lists (what "Nothing to report." looks at). */
export function blockItemCount(block: ReportBlock): number {
  switch (block.type) {
    case "table":
      return block.rows.filter((row) => !row.group).length;
    case "outline":
    case "outlineTree":
      return block.lines.length;
    case "groups":
      return block.groups.length;
    case "heading":
    case "sectionBar":
      return 0;
    case "labelGrid":
    case "factGrid":
      return block.rows.length;
    case "form":
      return block.sections.filter((section) => section.kind === "person").length;
    case "narrative":
      return block.items.reduce(
        (sum, item) => sum + (item.kind === "entry" || item.kind === "paragraph" ? 1 : item.kind === "childList" ? item.children.length : 0),
        0,
      );
    case "endnotes":
      return block.notes.length;
    case "nameIndex":
      return block.groups.reduce((sum, group) => sum + group.entries.length, 0);
    case "calendarMonth":
      return block.entries.length;
    case "photoGrid":
      return block.items.length;
  }
}

export function documentItemCount(document: Pick<ReportDocument, "blocks">): number {
  return document.blocks.reduce((sum, block) => sum + blockItemCount(block), 0);
}

const present = <T>(values: (T | undefined)[]): T[] => values.filter((value): value is T => value !== undefined);

/** The media pictures a block shows. */
export function blockPictures(block: ReportBlock): CellPicture[] {
  switch (block.type) {
    case "groups":
      return present(block.groups.map((group) => group.picture));
    case "labelGrid":
      return present([block.photo]);
    case "form":
      return present(block.sections.map((section) => (section.kind === "person" ? section.photo : undefined)));
    case "narrative":
      return present(block.items.map((item) => (item.kind === "entry" ? item.photo : undefined)));
    case "photoGrid":
      return block.items.map((item) => item.picture);
    case "table":
      return present(block.rows.flatMap((row) => row.cells.map((cell) => (typeof cell === "string" ? undefined : cell.picture))));
    default:
      return [];
  }
}

/** The anchor ids a block defines. */
export function blockAnchors(block: ReportBlock): string[] {
  switch (block.type) {
    case "heading":
      return present([block.id]);
    case "form":
      return present(block.sections.map((section) => (section.kind === "person" ? section.id : undefined)));
    case "narrative":
      return present(
        block.items.flatMap((item) =>
          item.kind === "entry" ? [item.id] : item.kind === "childList" ? item.children.map((child) => child.id) : [],
        ),
      );
    case "outlineTree":
      return present(block.lines.map((line) => line.id));
    case "photoGrid":
      return present([block.id]);
    default:
      return [];
  }
}

const text = (value: TextValue | null | undefined) => plainText(value);

/** Every text of a block a reader sees, in reading order (what name masking checks). */
export function blockTexts(block: ReportBlock): string[] {
  const texts = ((): (string | undefined)[] => {
    switch (block.type) {
      case "table":
        return [
          block.heading,
          ...block.columns.map((column) => column.label),
          ...block.rows.flatMap((row) => [
            ...row.cells.map((cell) => cellText(cell)),
            ...(row.details ?? []).flatMap((detail) => [detail.label, detail.text]),
          ]),
        ];
      case "outline":
        return block.lines.map((line) => text(line.text));
      case "groups":
        return block.groups.flatMap((group) => [group.heading, ...group.lines.flatMap((line) => [line.label, line.text])]);
      case "heading":
        return [text(block.text), text(block.sub)];
      case "sectionBar":
        return [block.text, block.count, block.hint];
      case "labelGrid":
        return [...block.rows.flatMap((row) => [row.label, text(row.value)]), block.photo?.caption];
      case "factGrid":
        return [
          ...Object.values(block.header ?? {}),
          ...block.rows.flatMap((row) => [
            text(row.fact),
            text(row.date),
            text(row.age),
            text(row.place),
            text(row.description),
            ...(row.notes ?? []).map(text),
          ]),
        ];
      case "form":
        return block.sections.flatMap((section) => {
          if (section.kind === "bar") return [section.text, section.hint];
          if (section.kind === "label") return [section.label];
          return [
            section.role,
            section.number,
            section.sex,
            section.mark,
            text(section.name),
            ...section.rows.flatMap((row) => [row.label, row.date, row.place, text(row.value)]),
          ];
        });
      case "narrative":
        return block.items.flatMap((item) => {
          if (item.kind === "childList") return [text(item.intro), ...item.children.flatMap((child) => [text(child.name), text(child.text)])];
          return [text(item.text), item.kind === "generation" ? item.sub : undefined];
        });
      case "outlineTree":
        return block.lines.flatMap((line) => [line.number, text(line.name), line.span, line.facts]);
      case "endnotes":
        return [block.title ?? "Sources", ...block.notes.map((note) => text(note.text))];
      case "nameIndex":
        return [
          block.title ?? "Index of Names",
          ...block.groups.flatMap((group) => [group.heading, ...group.entries.flatMap((entry) => [entry.name, entry.span, entry.pages])]),
        ];
      case "calendarMonth":
        return [block.title, ...(block.weekdays ?? []), ...block.entries.map((entry) => entry.text + (entry.muted ?? "")), block.caption];
      case "photoGrid":
        return [text(block.heading), block.strip, ...block.items.flatMap((item) => [item.caption, item.date])];
    }
  })();
  return texts.filter((value): value is string => value !== undefined && value !== "");
}
