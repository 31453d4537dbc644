// What a book may print under its privacy options: the items it leaves out
// with the reason, the media files it may show, the supplement parts its
// items need, and the masking of the free texts the user typed (book name,
// footer, titles, texts, captions, the preparer) so that a hidden person's
// name never reaches the PDF.
import { nameMasker } from "../reports/nameMasker";
import { reportKind } from "../reports/reportCatalogue";
import { prepareReportDataset, type ReportDataset } from "../reports/reportDataset";
import { ReportRecordLabels, visibleMedia } from "../reports/reportRecordLabel";
import type { ReportData, SnapshotPerson } from "../reports/reportSnapshot";
import { ITEM_LABELS, type Book, type BookItem } from "./book";
import { plainMarkup } from "./bookMarkup";

export const WITHHELD_PRIVATE = "marked private";
const WITHHELD_STORY_PERSON = "its person is hidden by the privacy options";
export const WITHHELD_STORY_DRAFT = "it was drafted with less strict privacy options; rebuild it from the tree";
const WITHHELD_MEDIA_HIDDEN = "the file is private or linked to hidden people";
const WITHHELD_MEDIA_GONE = "the file is no longer in the tree";

export interface WithheldItem {
  item: BookItem;
  reason: string;
}

export function bookDataset(book: { options: Pick<Book["options"], "includePrivate" | "privatizeLiving"> }, data: ReportData, thisYear?: number): ReportDataset {
  const { includePrivate, privatizeLiving } = book.options;
  return prepareReportDataset(data, null, { includePrivate, privatizeLiving, scope: "all", nameFilter: "" }, thisYear ?? new Date().getFullYear());
}

/** The media ids the book may show: in the tree, allowed by privacy, and linked to nothing or to what the book shows. */
export function visibleMediaIds(book: Pick<Book, "options">, data: ReportData, dataset: ReportDataset = bookDataset(book, data)): Set<number> {
  const media = data.media ?? [];
  const labels = new ReportRecordLabels(dataset, { sources: data.sources ?? [], media });
  const shown = new Set(visibleMedia(labels, media, dataset, book.options.privatizeLiving).map((item) => item.id));
  return new Set(
    media
      .filter((item) => (book.options.includePrivate || !item.private) && (item.links.length === 0 || shown.has(item.id)))
      .map((item) => item.id),
  );
}

const lessStrict = (item: Extract<BookItem, { type: "story" }>, book: Book) => {
  const built = item.builtWith ?? { includePrivate: true, privatizeLiving: false };
  return (built.includePrivate && !book.options.includePrivate) || (!built.privatizeLiving && book.options.privatizeLiving);
};

export function withheldItems(book: Book, data: ReportData, dataset: ReportDataset = bookDataset(book, data)): WithheldItem[] {
  const visible = visibleMediaIds(book, data, dataset);
  const inTree = new Set((data.media ?? []).map((item) => item.id));
  return book.items.flatMap((item): WithheldItem[] => {
    if (item.private && !book.options.includePrivate) return [{ item, reason: WITHHELD_PRIVATE }];
    if (item.type === "story") {
      const person = dataset.people.get(item.rootId);
      if (!person || person.hidden || person.masked) return [{ item, reason: WITHHELD_STORY_PERSON }];
      if (lessStrict(item, book)) return [{ item, reason: WITHHELD_STORY_DRAFT }];
    }
    if (item.type === "media" && !visible.has(item.mediaId)) return [{ item, reason: inTree.has(item.mediaId) ? WITHHELD_MEDIA_HIDDEN : WITHHELD_MEDIA_GONE }];
    return [];
  });
}

/** The lines of "The published book leaves out:" — withheld items but those only private. */
export function leftOutLines(withheld: readonly WithheldItem[]): string[] {
  return withheld.filter((entry) => entry.reason !== WITHHELD_PRIVATE).map(({ item, reason }) => `${plainMarkup(item.title).trim() || ITEM_LABELS[item.type]}: ${reason}`);
}

const showsPictures = (item: BookItem) => item.type === "chart" && item.definition.options.pictures;

export function bookSupplementParts(book: Book): string[] {
  const parts = new Set<string>();
  for (const item of book.items) if (item.type === "report") for (const part of reportKind(item.definition.kind)?.supplement ?? []) parts.add(part);
  if (book.items.some((item) => showsPictures(item) || item.type === "media") || (book.decoration?.backgroundMediaId ?? 0) > 0) {
    parts.add("media");
    parts.add("sources");
  }
  return [...parts].sort();
}

export interface MaskedText {
  place: string;
  names: string[];
}

export interface BookMasking {
  mask: (text: string) => string;
  /** The places whose text the masking changes, with the hidden names each mentions. */
  masked: MaskedText[];
}

/** The places of free text checked for hidden names, in order, with their texts. */
function freeTexts(book: Book, automaticTitle: (item: BookItem, text: string) => boolean): { place: string; text: string }[] {
  const places: { place: string; text: string }[] = [{ place: "Book name", text: book.name }, { place: "Footer text", text: book.options.footer }];
  book.items.forEach((item, index) => {
    if (item.private && !book.options.includePrivate) return;
    const n = index + 1;
    const saved = item.type === "report" || item.type === "chart";
    if (!saved || !automaticTitle(item, item.title)) places.push({ place: `Item ${n} title`, text: item.title });
    if (saved) {
      const title = item.definition.options.title;
      if (!automaticTitle(item, title)) places.push({ place: `Item ${n} saved title`, text: title });
    }
    if ("text" in item) places.push({ place: `Item ${n} text`, text: item.text });
    if (item.type === "story")
      item.sections.forEach((section, m) => {
        places.push({ place: `Item ${n} section ${m + 1} title`, text: section.title });
        places.push({ place: `Item ${n} section ${m + 1} text`, text: section.text });
      });
    if (item.type === "media") places.push({ place: `Item ${n} caption`, text: item.caption });
  });
  if (book.preparer?.show) {
    const { name, address, phone, email } = book.preparer;
    places.push({ place: "Preparer name", text: name }, { place: "Preparer address", text: address }, { place: "Preparer phone", text: phone }, { place: "Preparer email", text: email });
  }
  return places.filter((entry) => entry.text.trim() !== "");
}

/** The masker of the book's free texts, the names shown on its reports and charts exempt. */
export function bookMasking(
  book: Book,
  dataset: ReportDataset,
  shownNames: readonly string[],
  automaticTitle: (item: BookItem, text: string) => boolean,
): BookMasking {
  const persons: SnapshotPerson[] = [...dataset.people.values()].map((person) => person.source);
  const labelOf = (row: SnapshotPerson) => {
    const person = dataset.people.get(row.id);
    return person?.masked || person?.hidden ? person.name : null;
  };
  // The texts the book prints through the masker, as typed and as printed.
  const typed = freeTexts(book, () => false).map((entry) => entry.text);
  const mask = nameMasker(persons, labelOf, shownNames, [...typed, ...typed.map(plainMarkup)]);
  const masked = freeTexts(book, automaticTitle).flatMap(({ place, text }) => (mask(text) === text ? [] : [{ place, names: mask.mentioned(text) }]));
  return { mask, masked };
}
