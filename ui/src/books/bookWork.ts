// The part of composing a book that reads the whole tree: the people as the
// book's privacy options show them, the items it withholds, its saved
// reports and charts built, the masking of its free texts and, once the
// window has loaded the pictures, the document definition. On a large tree
// each of these takes seconds, so the book worker runs them (the window
// only where there is no worker). What the window needs in between is
// small (which pictures and portraits to load, which media it may show);
// the definition leaves as UTF-8 JSON bytes, passed on to the layout
// worker without being read, instead of as a million objects to copy.
//
// The tree's data does not change while a book is open, so the people of
// a pair of privacy flags, the charts' people graph and each built item are
// kept for the next composition: after an edit of the book only what the
// edit touched is made again.
import type { ChartGraph } from "../charts/engine/chartGraph";
import type { DateFormatOptions } from "../kit/dates";
import type { AnchorPages } from "../pdf/pdfDefinition";
import { readNamesInSlices } from "../reports/nameMasker";
import type { ReportDataset } from "../reports/reportDataset";
import { blockPictures } from "../reports/reportDocument";
import type { ReportData } from "../reports/reportSnapshot";
import type { CellPicture } from "../reports/richText";
import type { ResearchTask } from "../records/taskView";
import type { Book } from "./book";
import {
  addBuiltItem,
  bookChartGraph,
  bookDefinition,
  buildBookItem,
  noBuiltItems,
  prepareBook,
  type BookAssets,
  type BookPreparation,
  type BuiltItem,
  type BuiltItems,
} from "./bookDocument";
import { bookDataset, visibleMediaIds, withheldItems, type MaskedText } from "./bookPrivacy";

/** The tree's data a book is composed from. */
export interface BookSource {
  data: ReportData;
  tasks: readonly ResearchTask[];
  /** The window's date preferences, for the charts' dates; a worker has none of its own. */
  dates?: DateFormatOptions;
}

/** What the window loads for a composition: the pictures of its reports, the portraits of its charts' persons, the pages of its media items. */
export interface BookPlan {
  /** The items the book leaves out, by id, with the reason. */
  withheld: { id: string; reason: string }[];
  pictures: CellPicture[];
  chartPersons: number[];
  visibleMedia: number[];
}

/** One layout's document definition, as UTF-8 JSON. */
export interface EncodedBookDefinition {
  definition: Uint8Array;
  title: string;
  masked: MaskedText[];
  needsPageNumbers: boolean;
}

const privacyOf = (book: Book) => `${book.options.includePrivate ? "private" : "public"}|${book.options.privatizeLiving ? "privatized" : "living"}`;

/**
 * Composes the books of one open tree, one composition at a time: `plan`
 * starts a composition, `define` makes its definitions. `pause` is awaited
 * between the long steps, so that a newer composition can stop this one
 * (it throws to stop).
 */
export class BookWork {
  private readonly source: BookSource;
  private datasets = new Map<string, ReportDataset>();
  private graphs = new Map<string, ChartGraph>();
  private items = new Map<string, BuiltItem | null>();
  private current: { book: Book; now: Date; built: BuiltItems; prepared: BookPreparation; assets?: BookAssets } | null = null;

  constructor(source: BookSource) {
    this.source = source;
  }

  async plan(book: Book, now: Date, pause: () => Promise<void>): Promise<BookPlan> {
    this.current = null;
    const { data } = this.source;
    const thisYear = now.getFullYear();
    const privacy = `${privacyOf(book)}|${thisYear}`;
    let dataset = this.datasets.get(privacy);
    if (!dataset) {
      this.datasets = new Map([[privacy, (dataset = bookDataset(book, data, thisYear))]]);
      this.items = new Map();
      await pause();
    }
    const withheldEntries = withheldItems(book, data, dataset);
    const withheld = new Set(withheldEntries.map((entry) => entry.item.id));
    const visibleMedia = visibleMediaIds(book, data, dataset);
    const built = noBuiltItems();
    const kept = new Map<string, BuiltItem | null>();
    const graphOf = () => {
      let graph = this.graphs.get(privacy);
      if (!graph) this.graphs = new Map([[privacy, (graph = bookChartGraph(book, data, thisYear, this.source.dates))]]);
      return graph;
    };
    for (const item of book.items) {
      if (withheld.has(item.id) || (item.type !== "report" && item.type !== "chart")) continue;
      const key = `${item.type}|${JSON.stringify(item.definition)}`;
      let one = kept.has(key) ? kept.get(key) : this.items.get(key);
      if (one === undefined) {
        await pause();
        one = buildBookItem(book, data, item, this.source.tasks, thisYear, graphOf);
      }
      kept.set(key, one);
      if (one) addBuiltItem(built, item.id, one);
    }
    // Items of other privacy flags are made again when the flags change back.
    this.items = kept;
    await readNamesInSlices([...dataset.people.values()].map((person) => person.source), pause);
    const prepared = prepareBook(book, data, built, dataset, withheld);
    this.current = { book, now, built, prepared };
    return {
      withheld: withheldEntries.map(({ item, reason }) => ({ id: item.id, reason })),
      pictures: [...built.reports.values()].flatMap((document) => document.blocks.flatMap(blockPictures)),
      chartPersons: built.chartPersons,
      visibleMedia: [...visibleMedia],
    };
  }

  /**
   * The definition of the planned composition: first with the pictures the
   * window loaded, then (assets null: the same ones) with the pages the
   * first layout put the anchors on.
   */
  define(assets: BookAssets | null, pageNumbers?: AnchorPages): EncodedBookDefinition {
    if (assets && this.current) this.current.assets = assets;
    if (!this.current?.assets) throw new Error("The book has not been prepared.");
    const { book, now, built, prepared } = this.current;
    const made = bookDefinition(book, this.source.data, now, built, this.current.assets, pageNumbers, prepared);
    return { definition: new TextEncoder().encode(JSON.stringify(made.definition)), title: made.title, masked: made.masked, needsPageNumbers: made.needsPageNumbers };
  }
}
