// The rules of the media collection that need no screen: what kind of file
// an item is, which items the filters let through and in what groups, the
// words of the count and missing lines, the slideshow's slides and timing,
// and the crop fields' percentages. The workspace's components only draw
// what these answer.
import type { CropEdits } from "../../persons/portraitThumbnails";
import { formatCount } from "../../kit/counts";

/** A media item as `list_media` lists it. */
export interface LibraryItem {
  id: number;
  guid: string;
  file_name: string;
  caption: string | null;
  description: string | null;
  date_text: string | null;
  private: boolean;
  exists: boolean;
  size: number | null;
  uses: number;
  edits: string | null;
}

/** An item's categories and image edits, as `media_presentations` lists them. */
export interface Presentation {
  id: number;
  categories: string[];
  edits: CropEdits;
}

export type MediaKind = "Photos" | "Documents" | "Audio" | "Video";
export const TYPE_FILTERS = ["All", "Photos", "Documents", "Audio", "Video", "Unlinked"] as const;
export type TypeFilter = (typeof TYPE_FILTERS)[number];
export const GROUPINGS = ["None", "Type", "Category", "Usage"] as const;
export type Grouping = (typeof GROUPINGS)[number];

const PHOTO_EXTENSIONS = ["jpg", "jpeg", "png", "gif", "bmp", "webp"];
const KINDS: Readonly<Record<string, MediaKind>> = {
  ...Object.fromEntries([...PHOTO_EXTENSIONS, "tif", "tiff", "heic", "jp2"].map((extension) => [extension, "Photos" as const])),
  mp3: "Audio",
  wav: "Audio",
  ogg: "Audio",
  mp4: "Video",
};

function extensionOf(fileName: string): string {
  const last = fileName.split(/[/\\]/).pop() ?? fileName;
  const dot = last.lastIndexOf(".");
  return dot < 0 ? "" : last.slice(dot + 1).toLowerCase();
}

export function kindOf(fileName: string): MediaKind {
  return KINDS[extensionOf(fileName)] ?? "Documents";
}

/** Only these photos get thumbnails, slides and image tools. */
export function isShownPhoto(fileName: string): boolean {
  return PHOTO_EXTENSIONS.includes(extensionOf(fileName));
}

export interface CollectionFilters {
  find: string;
  type: TypeFilter;
  category: string;
  missingOnly: boolean;
}

export const NO_FILTERS: CollectionFilters = { find: "", type: "All", category: "", missingOnly: false };

export function filtersActive(filters: CollectionFilters): boolean {
  return filters.find.trim() !== "" || filters.type !== "All" || filters.category !== "" || filters.missingOnly;
}

export type PresentationsById = ReadonlyMap<number, Presentation>;

export function filterMedia(items: readonly LibraryItem[], presentations: PresentationsById, filters: CollectionFilters): LibraryItem[] {
  const find = filters.find.trim().toLowerCase();
  return items.filter((item) => {
    if (filters.missingOnly && item.exists) return false;
    if (filters.type === "Unlinked" ? item.uses > 0 : filters.type !== "All" && kindOf(item.file_name) !== filters.type) return false;
    if (filters.category !== "" && !(presentations.get(item.id)?.categories ?? []).includes(filters.category)) return false;
    return find === "" || `${item.caption ?? ""} ${item.file_name}`.toLowerCase().includes(find);
  });
}

/** Every category any item holds, sorted. */
export function knownCategories(presentations: PresentationsById): string[] {
  const names = new Set<string>();
  for (const presentation of presentations.values()) for (const name of presentation.categories) names.add(name);
  return [...names].sort((a, b) => a.localeCompare(b));
}

export interface MediaGroup {
  name: string;
  items: LibraryItem[];
}

function groupName(item: LibraryItem, grouping: Grouping, presentations: PresentationsById): string {
  if (grouping === "Type") return kindOf(item.file_name);
  if (grouping === "Category") return (presentations.get(item.id)?.categories ?? []).join(", ") || "Uncategorized";
  if (grouping === "Usage") return item.uses > 0 ? "Linked" : "Unlinked";
  return "All media";
}

/** The items in groups sorted by name, each keeping the order of the list. */
export function groupMedia(items: readonly LibraryItem[], grouping: Grouping, presentations: PresentationsById): MediaGroup[] {
  const groups = new Map<string, LibraryItem[]>();
  for (const item of items) {
    const name = groupName(item, grouping, presentations);
    const members = groups.get(name);
    if (members) members.push(item);
    else groups.set(name, [item]);
  }
  return [...groups].map(([name, members]) => ({ name, items: members })).sort((a, b) => a.name.localeCompare(b.name));
}

const plural = (count: number, one: string, many: string) => (count === 1 ? one : many);

/** "3 items", or "3 items of 10" while a filter is on. */
export function countText(shown: number, total: number, filtered: boolean): string {
  return `${formatCount(shown)} ${plural(shown, "item", "items")}${filtered ? ` of ${formatCount(total)}` : ""}`;
}

export function missingText(count: number): string {
  return `${formatCount(count)} ${plural(count, "file is", "files are")} missing.`;
}

/** The size in kilobytes, rounded up. */
export function sizeText(size: number): string {
  return `${Math.ceil(size / 1024)} KB`;
}

/** The kind, with the size where it is known. */
export function typeText(item: LibraryItem): string {
  const kind = kindOf(item.file_name);
  return item.size === null ? kind : `${kind} · ${sizeText(item.size)}`;
}

export function storedText(fileName: string): string {
  return fileName.startsWith("media/") ? "Copied into the tree’s media folder" : "External or absolute reference";
}

/** What a present file without a preview shows, such as "No preview for TIF files". */
export function noPreviewText(fileName: string): string {
  const extension = extensionOf(fileName);
  return extension === "" ? "No preview" : `No preview for ${extension.toUpperCase()} files`;
}

/** The slideshow's slides: the items on show whose photo is there to see. */
export function slidesOf(items: readonly LibraryItem[]): LibraryItem[] {
  return items.filter((item) => item.exists && isShownPhoto(item.file_name));
}

export const DEFAULT_SLIDE_SECONDS = 5;

/** Seconds per slide from the field: 1 to 60, anything unreadable or below 1 the default. */
export function slideSeconds(text: string): number {
  const value = Math.round(Number(text));
  if (text.trim() === "" || !Number.isFinite(value) || value < 1) return DEFAULT_SLIDE_SECONDS;
  return Math.min(60, value);
}

/** The index `step` slides on, wrapping at both ends. */
export function wrapSlide(index: number, step: number, count: number): number {
  return count === 0 ? 0 : (((index + step) % count) + count) % count;
}

/** The categories form's text as names: one a line, trimmed, blank lines dropped. */
export function categoriesOf(text: string): string[] {
  return text
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line !== "");
}

export function rotatedLeft(edits: CropEdits): CropEdits {
  return { ...edits, rotation: ((edits.rotation + 270) % 360) as CropEdits["rotation"] };
}

export function rotatedRight(edits: CropEdits): CropEdits {
  return { ...edits, rotation: ((edits.rotation + 90) % 360) as CropEdits["rotation"] };
}

export const CROP_EDGES = ["left", "top", "right", "bottom"] as const;

/** A crop fraction as the whole percentage its field shows. */
export function cropPercent(fraction: number): number {
  return Math.round(fraction * 100);
}

/** A typed percentage as the stored fraction; an unreadable entry as an invalid one. */
export function cropFraction(text: string): number {
  const value = text.trim() === "" ? 0 : Number(text);
  return Number.isFinite(value) ? value / 100 : Number.NaN;
}

export type RepairStatus = "verified" | "unverified" | "mismatch" | "ambiguous" | "missing";

export const REPAIR_HINTS: Readonly<Record<RepairStatus, string>> = {
  verified: "Same contents as the original (SHA-256 checked).",
  unverified: "Matched by file name only; the original's contents were not recorded, so they cannot be checked.",
  mismatch: "A file with this name is here, but its contents differ from the original. Choose it only if you are sure.",
  ambiguous: "Several missing items or files share this name. Choose the right file.",
  missing: "No matching file in this folder.",
};

/** One missing item and its proposed replacement, as `media_repair_preview` answers it. */
export interface RepairRow {
  id: number;
  expected_path: string;
  source_path: string | null;
  candidates: string[];
  status: RepairStatus;
  chosen: boolean;
}

/** Whether the replacement is picked from a list rather than shown. */
export function repairNeedsChoice(row: RepairRow): boolean {
  return row.candidates.length > 0 && (row.status === "ambiguous" || row.status === "mismatch");
}

/** One row of the virtual grid: a group's heading, or up to `columns` tiles of one group. */
export type GridRow = { kind: "head"; name: string; count: number } | { kind: "tiles"; group: string; items: LibraryItem[] };

/** The groups laid out in rows of `columns` tiles, each group after its heading where headings are shown. */
export function gridRows(groups: readonly MediaGroup[], columns: number, headings: boolean): GridRow[] {
  const rows: GridRow[] = [];
  for (const group of groups) {
    if (headings) rows.push({ kind: "head", name: group.name, count: group.items.length });
    for (let start = 0; start < group.items.length; start += columns) rows.push({ kind: "tiles", group: group.name, items: group.items.slice(start, start + columns) });
  }
  return rows;
}
