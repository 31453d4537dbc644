// Composing a book into PDF bytes: the saved reports and charts built with
// the book's privacy flags, their pictures loaded into the picture slot
// "book", chart portraits into "book-portraits", the media items made into
// page images, then the document laid out by the PDF builder off the main
// thread — twice when the contents or a name index need the pages the first
// layout put things on. The work is cut into steps that give the page back
// between items, so a book of hundreds of pages never stalls the window.
import { personPortraits } from "../api/commands";
import { makeWithPageNumbers, pdfBytes, loadPdfBuilder, BUILD_CANCELLED } from "../pdf/pdfBuilder";
import type { PictureSlot } from "../pdf/pictureCache";
import { loadPicture, loadReportPictures, openPictureSlot } from "../pdf/reportPdf";
import { readNamesInSlices } from "../reports/nameMasker";
import type { ReportData } from "../reports/reportSnapshot";
import type { ResearchTask } from "../tasks/taskView";
import { portraitThumbnail, type Portrait } from "../media/portraits/portraitThumbnails";
import type { Book } from "./book";
import { bookDefinition, buildBookItems, prepareBook, type BookAssets, type PageImage } from "./bookDocument";
import { bookDataset, visibleMediaIds, withheldItems, type MaskedText } from "./bookPrivacy";
import { isPdfFile, mediaPages, pictureSize } from "./mediaPages";

export interface ComposedBook {
  bytes: Uint8Array;
  title: string;
  masked: MaskedText[];
}

export interface ComposeChoices {
  signal?: AbortSignal;
  crop?: boolean;
}

const PARALLEL_PORTRAITS = 4;

const yieldToPage = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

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

export async function composeBook(book: Book, data: ReportData, now: Date, tasks: readonly ResearchTask[], choices: ComposeChoices = {}): Promise<ComposedBook> {
  const { signal } = choices;
  const thisYear = now.getFullYear();
  const builder = loadPdfBuilder();
  const dataset = bookDataset(book, data, thisYear);
  await yieldToPage();
  const withheld = new Set(withheldItems(book, data, dataset).map((entry) => entry.item.id));
  const items = book.items.filter((item) => !withheld.has(item.id));
  const visibleMedia = visibleMediaIds(book, data, dataset);

  const built = buildBookItems(book, data, [], tasks, thisYear);
  for (const item of items) {
    await yieldToPage();
    checkAborted(signal);
    const one = buildBookItems(book, data, [item], tasks, thisYear);
    for (const [id, report] of one.reports) built.reports.set(id, report);
    for (const [id, chart] of one.charts) built.charts.set(id, chart);
    built.shownNames.push(...one.shownNames);
    built.chartPersons.push(...one.chartPersons);
  }

  const pictureSlot = openPictureSlot("book");
  const portraitSlot = openPictureSlot("book-portraits");
  const files = new Map((data.media ?? []).map((file) => [file.id, file]));
  const mediaItems = items.flatMap((item) => (item.type === "media" && files.has(item.mediaId) ? [files.get(item.mediaId)!] : []));
  const backgroundId = book.decoration?.backgroundMediaId ?? 0;
  const backgroundFile = files.get(backgroundId);
  const [pictures, portraits, pages, background] = await Promise.all([
    loadReportPictures([...built.reports.values()], pictureSlot),
    chartPortraits(book, [...new Set(built.chartPersons)], visibleMedia, portraitSlot),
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
  await readNamesInSlices(
    [...dataset.people.values()].map((person) => person.source),
    async () => {
      await yieldToPage();
      checkAborted(signal);
    },
  );
  const prepared = prepareBook(book, data, built, dataset, withheld);
  await yieldToPage();
  checkAborted(signal);
  let composed = bookDefinition(book, data, now, built, assets, undefined, prepared);
  const result = await makeWithPageNumbers(
    (pageNumbers) => (pageNumbers ? (composed = bookDefinition(book, data, now, built, assets, pageNumbers, prepared)) : composed).definition,
    (definition) => pdfBytes(definition, signal ? { signal } : {}),
    composed.needsPageNumbers,
  );
  return { bytes: result.bytes, title: composed.title, masked: composed.masked };
}
