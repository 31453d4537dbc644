// Composing a book into PDF bytes: the saved reports and charts built with
// the book's privacy flags, their pictures loaded into the picture slot
// "book", chart portraits into "book-portraits", the media items made into
// page images, then the document laid out by the PDF builder off the main
// thread — twice when the contents or a name index need the pages the first
// layout put things on. Everything that reads the whole tree runs in the
// book worker, so a book of hundreds of pages never stalls the window.
import { personPortraits } from "../api/commands";
import { layout, loadPdfBuilder, BUILD_CANCELLED } from "../pdf/pdfBuilder";
import type { PictureSlot } from "../pdf/pictureCache";
import { loadPicture, loadPictureList, openPictureSlot } from "../pdf/reportPdf";
import type { ReportData } from "../reports/reportSnapshot";
import type { ResearchTask } from "../records/taskView";
import { portraitThumbnail, type Portrait } from "../persons/portraitThumbnails";
import type { Book } from "./book";
import type { BookAssets, PageImage } from "./bookDocument";
import { bookSupplementParts, type MaskedText, type WithheldItem } from "./bookPrivacy";
import { openBookSession, type BookSession } from "./bookSession";
import { isPdfFile, mediaPages, pictureSize } from "./mediaPages";

export interface ComposedBook {
  bytes: Uint8Array;
  title: string;
  masked: MaskedText[];
}

export interface ComposeChoices {
  signal?: AbortSignal;
  crop?: boolean;
  /** The composer's book worker, kept while its tree's data is. */
  session?: BookSession;
  /** Told the items the book leaves out as soon as they are known. */
  onWithheld?: (withheld: WithheldItem[]) => void;
}

const PARALLEL_PORTRAITS = 4;

function checkAborted(signal?: AbortSignal) {
  if (signal?.aborted) throw new Error(BUILD_CANCELLED);
}

async function chartPortraits(book: Book, ids: readonly number[], visibleMedia: ReadonlySet<number>, slot: PictureSlot): Promise<Map<number, string>> {
  const map = new Map<number, string>();
  if (ids.length === 0) return map;
  const answer = ((await personPortraits({ personIds: [...ids], includePrivate: book.options.includePrivate }).catch(() => [])) ?? []) as Portrait[];
  const wanted = answer.filter((portrait) => (book.options.includePrivate || !portrait.private) && visibleMedia.has(portrait.media_id));
  let next = 0;
  const worker = async () => {
    while (next < wanted.length && !slot.released) {
      const portrait = wanted[next++]!;
      const url = await portraitThumbnail(portrait);
      if (url) map.set(portrait.person_id, url);
    }
  };
  await Promise.all(Array.from({ length: Math.min(PARALLEL_PORTRAITS, wanted.length) }, worker));
  return map;
}

/**
 * Composes the book. The whole-tree work runs in the session's worker
 * (`choices.session`, else one opened for this composition alone); the
 * window loads the pictures and hands the definition's bytes on to the
 * layout worker unread.
 */
export async function composeBook(book: Book, data: ReportData, now: Date, tasks: readonly ResearchTask[], choices: ComposeChoices = {}): Promise<ComposedBook> {
  const session = choices.session ?? openBookSession(data, tasks, bookSupplementParts(book));
  try {
    return await composeInSession(session, book, data, now, choices);
  } finally {
    if (!choices.session) session.close();
  }
}

async function composeInSession(session: BookSession, book: Book, data: ReportData, now: Date, choices: ComposeChoices): Promise<ComposedBook> {
  const { signal } = choices;
  const builder = loadPdfBuilder();
  const plan = await session.plan(book, now, signal);
  const visibleMedia = new Set(plan.visibleMedia);
  const withheld = new Set(plan.withheld.map((entry) => entry.id));
  const byId = new Map(book.items.map((item) => [item.id, item]));
  choices.onWithheld?.(plan.withheld.map(({ id, reason }) => ({ item: byId.get(id)!, reason })));

  const pictureSlot = openPictureSlot("book");
  const portraitSlot = openPictureSlot("book-portraits");
  const files = new Map((data.media ?? []).map((file) => [file.id, file]));
  const mediaItems = book.items.flatMap((item) => (item.type === "media" && !withheld.has(item.id) && files.has(item.mediaId) ? [files.get(item.mediaId)!] : []));
  const backgroundId = book.decoration?.backgroundMediaId ?? 0;
  const backgroundFile = files.get(backgroundId);
  const [pictures, portraits, pages, background] = await Promise.all([
    loadPictureList(plan.pictures, pictureSlot),
    chartPortraits(book, plan.chartPersons, visibleMedia, portraitSlot),
    Promise.all(mediaItems.map(async (file) => [file.id, await mediaPages(file, loadPicture)] as const)),
    backgroundFile && visibleMedia.has(backgroundId) && !isPdfFile(backgroundFile.file_name)
      ? loadPicture(backgroundFile.id, backgroundFile.guid ?? "").then(async (url): Promise<PageImage | null> => {
          const size = url ? await pictureSize(url) : null;
          return url && size ? { url, ...size } : null;
        })
      : Promise.resolve(null),
    builder,
  ]);
  checkAborted(signal);

  const assets: BookAssets = { pictures, portraits, mediaPages: new Map(pages), background, crop: choices.crop ?? false };
  const first = await session.define(assets, undefined, signal);
  let result = await layout({ encoded: first.definition }, signal);
  if (first.needsPageNumbers) result = await layout({ encoded: (await session.define(null, result.anchorPages, signal)).definition }, signal);
  return { bytes: result.bytes, title: first.title, masked: first.masked };
}
