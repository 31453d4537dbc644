// Any PDF's pages as a scrollable preview: each page an article holding a
// canvas, rendered at twice the display resolution as it comes within 800
// pixels of the view and freed when it leaves, so a long report stays
// light. Only the frames near the view exist at all: the pages share page
// 1's size, so the padding above and below them stands in for the rest and
// a report of thousands of pages mounts a handful of elements, not thousands.
// For printing, every page is mounted and drawn in order first, each drawn
// page reported, until the print is ready or given up. A page drawn for
// paper is kept as a PNG picture and its canvas let go at once: one canvas
// exists at a time, so a report of hundreds of pages prints without holding
// hundreds of page-sized canvases.
// The opening of a longer document (its first pages, laid out ahead of the
// whole) shows all but its last page, which the rest may still fill, and
// names no page count; when the whole document comes it takes the
// opening's place where the reader is, the old pages shown until the new
// ones are drawn.
import { memo, useEffect, useLayoutEffect, useRef, useState } from "react";
import type { PDFDocumentProxy, RenderTask } from "pdfjs-dist";
import { openPdf } from "../pdfViewer";
import "./pdfPreview.css";

export interface PdfPreviewProps {
  bytes: Uint8Array | null;
  /** The bytes are the opening of a longer document. */
  opening?: boolean;
  /** Per cent; 0 fits the width. */
  zoom: number;
  printing?: boolean;
  onReady?: (pages: number) => void;
  onPrintReady?: () => void;
  /** While printing: the pages drawn so far of all, after each page. */
  onPrintProgress?: (drawn: number, total: number) => void;
  onError?: (text: string) => void;
}

const POINT = 96 / 72;
const RESOLUTION = 2;
/** Pixels per inch of a page drawn for paper. */
const PRINT_DPI = 200;
/** Pages are drawn within this distance of the view (CSS pixels of the scroller). */
const RENDER_MARGIN = 800;
/** Frames exist a little further out, so a page is mounted before it must draw. */
const MOUNT_MARGIN = 1600;
/** The scroller's padding and the gap between pages, as pdfPreview.css sets them. */
const PADDING = 19;
const GAP = 16;

export interface PageSpan {
  first: number;
  last: number;
}

/** The pages within `MOUNT_MARGIN` of the view, for pages `pitch` scroller pixels apart. */
function pagesNearView(scrollTop: number, viewHeight: number, pitch: number, count: number): PageSpan {
  if (count === 0) return { first: 1, last: 0 };
  const top = scrollTop - PADDING - MOUNT_MARGIN;
  const bottom = scrollTop - PADDING + viewHeight + MOUNT_MARGIN;
  const first = Math.min(count, Math.max(1, Math.floor(top / pitch) + 1));
  const last = Math.min(count, Math.max(first, Math.ceil(bottom / pitch)));
  return { first, last };
}

const reason = (error: unknown) => (error instanceof Error ? error.message : String(error));

const asPng = (canvas: HTMLCanvasElement) =>
  new Promise<Blob>((done, fail) => canvas.toBlob((blob) => (blob ? done(blob) : fail(new Error("the page could not be kept as a picture"))), "image/png"));

/** Waits until every picture under `root` has loaded, so that the print shows them all. */
const picturesLoaded = (root: HTMLElement) =>
  Promise.all(
    [...root.querySelectorAll("img")].map((picture) =>
      picture.complete
        ? undefined
        : new Promise((done, fail) => {
            picture.addEventListener("load", done, { once: true });
            picture.addEventListener("error", () => fail(new Error("a drawn page could not be shown")), { once: true });
          }),
    ),
  );

/** The pages shown of a document of `pages`: all but the last of an opening, which its rest may still fill. */
const shownPageCount = (pages: number, opening: boolean) => (opening ? Math.max(1, pages - 1) : pages);

export function PdfPreview({ bytes, opening: openingBytes = false, zoom, printing = false, onReady, onPrintReady, onPrintProgress, onError }: PdfPreviewProps) {
  const [pdf, setPdf] = useState<PDFDocumentProxy | null>(null);
  const [pageBox, setPageBox] = useState({ width: 816, height: 1056 });
  const [fit, setFit] = useState(1);
  const scroller = useRef<HTMLDivElement>(null);
  const canvases = useRef(new Map<number, HTMLCanvasElement>());
  const tasks = useRef(new Map<number, RenderTask>());
  const observer = useRef<IntersectionObserver | null>(null);
  const [view, setView] = useState({ top: 0, height: 0 });
  /** While printing: the picture (object URL) of each page drawn so far, and each mounted frame's way to show it. */
  const pictures = useRef(new Map<number, string>());
  const showers = useRef(new Map<number, (picture: string | undefined) => void>());
  const [allDrawn, setAllDrawn] = useState(false);
  const callbacks = useRef({ onReady, onPrintReady, onPrintProgress, onError });
  callbacks.current = { onReady, onPrintReady, onPrintProgress, onError };

  // The document shown stays open until the next one is ready to take its place.
  const shown = useRef<PDFDocumentProxy | null>(null);
  // Whether the document shown is an opening: the bytes' kind, once they are shown.
  const [opening, setOpening] = useState(false);
  const bytesAreOpening = useRef(openingBytes);
  bytesAreOpening.current = openingBytes;
  useEffect(() => {
    if (!bytes) {
      setPdf(null);
      return;
    }
    const isOpening = bytesAreOpening.current;
    let gone = false;
    let opened: PDFDocumentProxy | null = null;
    openPdf(bytes)
      .then(async (document) => {
        if (gone) return void document.loadingTask.destroy();
        opened = document;
        const first = await document.getPage(1);
        const viewport = first.getViewport({ scale: POINT });
        if (gone) return;
        for (const task of tasks.current.values()) task.cancel();
        tasks.current.clear();
        for (const canvas of canvases.current.values()) delete canvas.dataset.rendered;
        void shown.current?.loadingTask.destroy();
        shown.current = document;
        setPageBox({ width: viewport.width, height: viewport.height });
        setOpening(isOpening);
        setPdf(document);
      })
      .catch((error: unknown) => !gone && callbacks.current.onError?.(`Could not open the PDF: ${reason(error)}`));
    return () => {
      gone = true;
      if (opened && opened !== shown.current) void opened.loadingTask.destroy();
    };
  }, [bytes]);
  useEffect(
    () => () => {
      for (const task of tasks.current.values()) task.cancel();
      void shown.current?.loadingTask.destroy();
      shown.current = null;
    },
    [],
  );

  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const measure = () => {
      setFit(Math.min(1, Math.max(0.1, (element.clientWidth - 2 * PADDING) / pageBox.width)));
      follow();
    };
    const follow = () =>
      setView((last) => (last.top === element.scrollTop && last.height === element.clientHeight ? last : { top: element.scrollTop, height: element.clientHeight }));
    measure();
    const resizes = new ResizeObserver(measure);
    resizes.observe(element);
    element.addEventListener("scroll", follow, { passive: true });
    return () => {
      resizes.disconnect();
      element.removeEventListener("scroll", follow);
    };
  }, [pageBox.width, pdf]);

  const render = async (document: PDFDocumentProxy, n: number): Promise<void> => {
    const canvas = canvases.current.get(n);
    if (!canvas) throw new Error(`Missing preview canvas for page ${n}`);
    if (tasks.current.has(n) || canvas.dataset.rendered === "yes") return;
    const page = await document.getPage(n);
    // The frame may have scrolled away, or another document come, while the page was fetched.
    if (canvases.current.get(n) !== canvas || shown.current !== document) return;
    const viewport = page.getViewport({ scale: POINT * RESOLUTION });
    canvas.width = Math.floor(viewport.width);
    canvas.height = Math.floor(viewport.height);
    const task = page.render({ canvas, viewport });
    tasks.current.set(n, task);
    try {
      await task.promise;
      canvas.dataset.rendered = "yes";
    } finally {
      tasks.current.delete(n);
    }
  };

  const free = (n: number) => {
    tasks.current.get(n)?.cancel();
    tasks.current.delete(n);
    const canvas = canvases.current.get(n);
    if (!canvas) return;
    canvas.width = 0;
    canvas.height = 0;
    delete canvas.dataset.rendered;
  };

  const [frames] = useState<Frames>(() => ({
    mount: (n, article, canvas, show) => {
      if (canvas) canvases.current.set(n, canvas);
      showers.current.set(n, show);
      observer.current?.observe(article);
    },
    unmount: (n, article) => {
      observer.current?.unobserve(article);
      free(n);
      canvases.current.delete(n);
      showers.current.delete(n);
    },
    picture: (n) => pictures.current.get(n),
  }));

  useEffect(() => {
    if (!pdf || printing || !scroller.current) return;
    const fail = (error: unknown) => {
      if ((error as { name?: string })?.name === "RenderingCancelledException") return;
      callbacks.current.onError?.(`Could not display the PDF: ${reason(error)}`);
    };
    const watcher = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          const n = Number((entry.target as HTMLElement).dataset.page);
          if (!canvases.current.has(n)) continue;
          // A page of a document that another has replaced meanwhile is no longer of interest.
          if (entry.isIntersecting)
            render(pdf, n).then(
              () => shown.current === pdf && callbacks.current.onReady?.(shownPageCount(pdf.numPages, opening)),
              (error: unknown) => shown.current === pdf && fail(error),
            );
          else free(n);
        }
      },
      { root: scroller.current, rootMargin: `${RENDER_MARGIN}px` },
    );
    for (const article of scroller.current.querySelectorAll(".report-page")) watcher.observe(article);
    observer.current = watcher;
    return () => {
      observer.current = null;
      watcher.disconnect();
    };
  }, [pdf, printing, opening]);

  useEffect(() => {
    if (!pdf || !printing) return;
    let stopped = false;
    let task: RenderTask | null = null;
    const canvas = document.createElement("canvas");
    const shown = pictures.current;
    const frameShowers = showers.current;
    const draw = async (n: number) => {
      const page = await pdf.getPage(n);
      const viewport = page.getViewport({ scale: PRINT_DPI / 72 });
      canvas.width = Math.floor(viewport.width);
      canvas.height = Math.floor(viewport.height);
      task = page.render({ canvas, viewport });
      await task.promise;
      task = null;
      page.cleanup();
      return asPng(canvas);
    };
    (async () => {
      callbacks.current.onPrintProgress?.(0, pdf.numPages);
      for (let n = 1; n <= pdf.numPages && !stopped; n++) {
        const picture = await draw(n);
        if (stopped) break;
        const url = URL.createObjectURL(picture);
        shown.set(n, url);
        // Only that page's frame draws again.
        frameShowers.get(n)?.(url);
        callbacks.current.onPrintProgress?.(n, pdf.numPages);
      }
      canvas.width = 0;
      canvas.height = 0;
      if (!stopped) setAllDrawn(true);
    })().catch((error: unknown) => !stopped && callbacks.current.onError?.(`Could not display the PDF: ${reason(error)}`));
    return () => {
      stopped = true;
      (task as RenderTask | null)?.cancel();
      canvas.width = 0;
      canvas.height = 0;
      for (const url of shown.values()) URL.revokeObjectURL(url);
      shown.clear();
      for (const show of frameShowers.values()) show(undefined);
      setAllDrawn(false);
    };
  }, [pdf, printing]);

  // Once every page is drawn and its picture shown, the print may run.
  useEffect(() => {
    if (!pdf || !printing || !allDrawn || !scroller.current) return;
    let stopped = false;
    picturesLoaded(scroller.current).then(
      () => !stopped && callbacks.current.onPrintReady?.(),
      (error: unknown) => !stopped && callbacks.current.onError?.(`Could not display the PDF: ${reason(error)}`),
    );
    return () => {
      stopped = true;
    };
  }, [pdf, printing, allDrawn]);

  const scale = zoom > 0 ? zoom / 100 : fit;
  const count = pdf ? shownPageCount(pdf.numPages, opening) : 0;
  const pitch = pageBox.height + GAP;
  const { first, last } = printing ? { first: 1, last: count } : pagesNearView(view.top, view.height, pitch * scale, count);
  return (
    // Focusable, so the pages scroll with the keyboard too.
    <div className="report-preview" ref={scroller} role="region" aria-label="Report preview" tabIndex={0}>
      {!pdf ? (
        <p className="report-preview-note">Rendering preview…</p>
      ) : (
        <div className="report-pages" style={{ zoom: scale, paddingTop: (first - 1) * pitch, paddingBottom: Math.max(0, count - last) * pitch }}>
          {Array.from({ length: Math.max(0, last - first + 1) }, (_, index) => first + index).map((n) => (
            <PageFrame key={n} n={n} count={opening ? "…" : String(count)} width={pageBox.width} height={pageBox.height} frames={frames} />
          ))}
        </div>
      )}
    </div>
  );
}

interface Frames {
  /** `show` puts the page's picture drawn for printing in place of its canvas (none: the canvas again). */
  mount(n: number, article: HTMLElement, canvas: HTMLCanvasElement | null, show: (picture: string | undefined) => void): void;
  unmount(n: number, article: HTMLElement): void;
  picture(n: number): string | undefined;
}

interface PageFrameProps {
  n: number;
  /** The page count the frame names. */
  count: string;
  width: number;
  height: number;
  frames: Frames;
}

/** One page's frame; it tells the preview when it comes and goes, so its canvas is watched and freed. */
const PageFrame = memo(function PageFrame({ n, count, width, height, frames }: PageFrameProps) {
  const article = useRef<HTMLElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const [picture, setPicture] = useState(() => frames.picture(n));
  const drawnForPrint = picture !== undefined;
  useLayoutEffect(() => {
    const frame = article.current!;
    frames.mount(n, frame, canvas.current, setPicture);
    return () => frames.unmount(n, frame);
  }, [n, frames, drawnForPrint]);
  return (
    <article ref={article} className="report-page" aria-label={`Page ${n} of ${count}`} data-page={n} style={{ width, height }}>
      {drawnForPrint ? <img src={picture} alt="" /> : <canvas ref={canvas} />}
    </article>
  );
});
