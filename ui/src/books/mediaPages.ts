// The pages a media item becomes in a book: a picture is one page (the
// report picture cache's data URL); a PDF file is read by the PDF viewer
// library (which never runs a document's script) and its first 40 pages are
// drawn at 1275 pixels wide on white and kept as JPEG. A file that cannot be
// read gives no pages, and the book prints a note in their place. The last
// eight results are kept by media id and file guid; failures are not kept.
import { mediaPreview } from "../api/commands";
import { openPdf } from "../pdf/pdfViewer";
import type { PageImage } from "./bookDocument";

const PDF_PAGE_LIMIT = 40;
const PDF_PAGE_WIDTH = 1275;
const JPEG_QUALITY = 0.85;
const CACHE_SIZE = 8;

export interface MediaFile {
  id: number;
  file_name: string;
  guid?: string;
}

export const isPdfFile = (fileName: string) => fileName.toLowerCase().endsWith(".pdf");

const cache = new Map<string, Promise<PageImage[]>>();

/** The size of a picture data URL, or null when it cannot be decoded. */
export function pictureSize(url: string): Promise<{ width: number; height: number } | null> {
  return new Promise((resolve) => {
    const image = new Image();
    image.onload = () => resolve({ width: image.naturalWidth || 1, height: image.naturalHeight || 1 });
    image.onerror = () => resolve(null);
    image.src = url;
  });
}

async function pdfPages(id: number): Promise<PageImage[]> {
  const preview = (await mediaPreview({ id })) as { mime?: string; bytes?: number[] | Uint8Array } | null;
  if (preview?.mime !== "application/pdf" || !preview.bytes) return [];
  const document = await openPdf(preview.bytes instanceof Uint8Array ? preview.bytes : Uint8Array.from(preview.bytes));
  try {
    const pages: PageImage[] = [];
    for (let number = 1; number <= Math.min(PDF_PAGE_LIMIT, document.numPages); number++) {
      const page = await document.getPage(number);
      const unscaled = page.getViewport({ scale: 1 });
      const viewport = page.getViewport({ scale: PDF_PAGE_WIDTH / unscaled.width });
      const canvas = window.document.createElement("canvas");
      canvas.width = PDF_PAGE_WIDTH;
      canvas.height = Math.max(1, Math.round(viewport.height));
      const context = canvas.getContext("2d");
      if (!context) return [];
      context.fillStyle = "#FFFFFF";
      context.fillRect(0, 0, canvas.width, canvas.height);
      await page.render({ canvasContext: context, viewport, canvas }).promise;
      pages.push({ url: canvas.toDataURL("image/jpeg", JPEG_QUALITY), width: canvas.width, height: canvas.height });
      page.cleanup();
    }
    return pages;
  } finally {
    void document.cleanup();
  }
}

async function picturePage(file: MediaFile, loadPicture: (id: number, guid: string) => Promise<string | null>): Promise<PageImage[]> {
  const url = await loadPicture(file.id, file.guid ?? "");
  if (!url) return [];
  const size = await pictureSize(url);
  return size ? [{ url, ...size }] : [];
}

export function mediaPages(file: MediaFile, loadPicture: (id: number, guid: string) => Promise<string | null>): Promise<PageImage[]> {
  const key = `${file.id}:${file.guid ?? ""}`;
  const hit = cache.get(key);
  if (hit) return hit;
  const pages = (isPdfFile(file.file_name) ? pdfPages(file.id) : picturePage(file, loadPicture)).catch(() => [] as PageImage[]);
  cache.set(key, pages);
  while (cache.size > CACHE_SIZE) cache.delete(cache.keys().next().value!);
  void pages.then((result) => {
    if (result.length === 0 && cache.get(key) === pages) cache.delete(key);
  });
  return pages;
}
