// A book: its items in order, the report options it prints with, its page
// decoration and the preparer printed on its title pages. Saved books travel
// with the tree in the UI setting "publish.saved_books", so every stored
// book is read defensively: what cannot be an item is dropped, missing ids
// are made, and the lengths of the preparer, captions and story sections are
// held to their limits.
import { isPlainObject } from "../charts/engine/chartOptions";
import { parseSavedCharts, type SavedChart } from "../charts/engine/savedCharts";
import { normalizeReportOptions, type ReportOptions } from "../reports/reportOptions";
import { parseSavedReports, type SavedReport } from "../reports/savedReports";

export const DEFAULT_BOOK_NAME = "Family book";

export type BookBorder = "none" | "single" | "double" | "corners";

export interface BookDecoration {
  border: BookBorder;
  backgroundMediaId: number;
  backgroundOpacity: number;
}

export interface BookPreparer {
  name: string;
  address: string;
  phone: string;
  email: string;
  show: boolean;
}

interface StorySection {
  title: string;
  text: string;
}

interface ItemBase {
  id: string;
  title: string;
  private: boolean;
}

export type BookItem = ItemBase &
  (
    | { type: "title" | "text" | "placeholder"; text: string }
    | { type: "toc" | "blank" }
    | { type: "report"; definition: SavedReport }
    | { type: "chart"; definition: SavedChart }
    | { type: "story"; rootId: number; sections: StorySection[]; builtWith?: { includePrivate: boolean; privatizeLiving: boolean } }
    | { type: "media"; mediaId: number; caption: string }
  );

export type BookItemType = BookItem["type"];

export interface Book {
  id: string;
  name: string;
  options: ReportOptions;
  items: BookItem[];
  decoration?: BookDecoration;
  preparer?: BookPreparer;
}

export const ITEM_LABELS: Record<BookItemType, string> = {
  title: "Title page",
  toc: "Table of contents",
  text: "Text page",
  blank: "Blank page",
  placeholder: "Placeholder page",
  report: "Saved report",
  chart: "Saved chart",
  story: "Story",
  media: "Picture or PDF",
};

export const LIMITS = { sectionTitle: 500, sectionText: 20_000, caption: 2_000, name: 500, address: 2_000, phone: 200, email: 500 } as const;

export const DEFAULT_DECORATION: BookDecoration = { border: "none", backgroundMediaId: 0, backgroundOpacity: 0.12 };
export const DEFAULT_PREPARER: BookPreparer = { name: "", address: "", phone: "", email: "", show: true };

/** A new id: the prefix, the milliseconds since 1970 and a few random base-36 characters. */
export function newBookId(prefix = "book"): string {
  return `${prefix}-${Date.now()}-${Math.random().toString(36).slice(2, 9)}`;
}

/**
 * The book under another name: a title page that reads the book's name (as
 * a new book's does) follows the rename; one the user titled otherwise keeps
 * its title.
 */
export function renamedBook(book: Book, name: string): Book {
  const shown = (text: string) => text.trim() || DEFAULT_BOOK_NAME;
  const before = shown(book.name);
  return { ...book, name, items: book.items.map((item) => (item.type === "title" && item.title === before ? { ...item, title: shown(name) } : item)) };
}

export function defaultBook(thisYear?: number): Book {
  return {
    id: newBookId(),
    name: DEFAULT_BOOK_NAME,
    options: { ...normalizeReportOptions(undefined, thisYear), printTime: false },
    items: [
      { id: newBookId("item"), type: "title", title: DEFAULT_BOOK_NAME, private: false, text: "Prepared with Quorvel" },
      { id: newBookId("item"), type: "toc", title: "Contents", private: false },
    ],
  };
}

const textOf = (value: unknown, limit: number) => (typeof value === "string" ? value.slice(0, limit) : "");
const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

function normalizeDecoration(value: unknown): BookDecoration {
  if (!isPlainObject(value)) return { ...DEFAULT_DECORATION };
  const border: BookBorder = value.border === "single" || value.border === "double" || value.border === "corners" ? value.border : "none";
  const media = typeof value.backgroundMediaId === "number" && Number.isFinite(value.backgroundMediaId) ? Math.max(0, Math.round(value.backgroundMediaId)) : 0;
  const opacity = typeof value.backgroundOpacity === "number" && Number.isFinite(value.backgroundOpacity) ? clamp(value.backgroundOpacity, 0.05, 0.5) : 0.12;
  return { border, backgroundMediaId: media, backgroundOpacity: opacity };
}

function normalizePreparer(value: unknown): BookPreparer {
  if (!isPlainObject(value)) return { ...DEFAULT_PREPARER };
  return {
    name: textOf(value.name, LIMITS.name),
    address: textOf(value.address, LIMITS.address),
    phone: textOf(value.phone, LIMITS.phone),
    email: textOf(value.email, LIMITS.email),
    show: value.show !== false,
  };
}

const idOf = (value: unknown, prefix: string) => (typeof value === "string" && value !== "" ? value : typeof value === "number" ? String(value) : newBookId(prefix));

/** One stored item, or null when it cannot be one. */
function normalizeItem(value: unknown, thisYear?: number): BookItem | null {
  if (!isPlainObject(value) || typeof value.title !== "string") return null;
  const base: ItemBase = { id: idOf(value.id, "item"), title: value.title, private: value.private === true };
  switch (value.type) {
    case "title":
    case "text":
    case "placeholder":
      return typeof value.text === "string" ? { ...base, type: value.type, text: value.text } : null;
    case "toc":
    case "blank":
      return { ...base, type: value.type };
    case "report": {
      const definition = parseSavedReports(JSON.stringify([value.definition]), thisYear)[0];
      return definition ? { ...base, type: "report", definition } : null;
    }
    case "chart": {
      const definition = parseSavedCharts(JSON.stringify([value.definition]))[0];
      return definition ? { ...base, type: "chart", definition } : null;
    }
    case "story": {
      if (typeof value.rootId !== "number" || !Array.isArray(value.sections)) return null;
      const sections = value.sections.filter(isPlainObject).map((section) => ({ title: textOf(section.title, LIMITS.sectionTitle), text: textOf(section.text, LIMITS.sectionText) }));
      const item: BookItem = { ...base, type: "story", rootId: value.rootId, sections };
      if (isPlainObject(value.builtWith)) item.builtWith = { includePrivate: value.builtWith.includePrivate === true, privatizeLiving: value.builtWith.privatizeLiving === true };
      return item;
    }
    case "media":
      if (typeof value.mediaId !== "number" || !(value.mediaId > 0)) return null;
      return { ...base, type: "media", mediaId: Math.round(value.mediaId), caption: textOf(value.caption, LIMITS.caption) };
    default:
      return null;
  }
}

/** One stored book, or null when it has no text name or no item list. */
export function normalizeBook(value: unknown, thisYear?: number): Book | null {
  if (!isPlainObject(value) || typeof value.name !== "string" || !Array.isArray(value.items)) return null;
  const book: Book = {
    id: idOf(value.id, "book"),
    name: value.name,
    options: normalizeReportOptions(value.options, thisYear),
    items: value.items.flatMap((item) => normalizeItem(item, thisYear) ?? []),
  };
  if (value.decoration !== undefined) book.decoration = normalizeDecoration(value.decoration);
  if (value.preparer !== undefined) book.preparer = normalizePreparer(value.preparer);
  return book;
}

export function parseSavedBooks(stored: string | null | undefined, thisYear?: number): Book[] {
  let value: unknown;
  try {
    value = JSON.parse(stored ?? "");
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  return value.flatMap((entry) => normalizeBook(entry, thisYear) ?? []);
}

/** The saved list with this book in place of the entry of its id, at the end; a blank name is saved as the default. */
export function withSavedBook(list: readonly Book[], book: Book): Book[] {
  const saved = { ...book, name: book.name.trim() || DEFAULT_BOOK_NAME };
  return [...list.filter((entry) => entry.id !== book.id), saved];
}
