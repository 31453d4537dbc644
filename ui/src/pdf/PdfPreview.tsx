// Any PDF's pages as a scrollable preview: each page an article holding a
// canvas, rendered at twice the display resolution as it comes within 800
// pixels of the view and freed when it leaves, so a long report stays
// light. For printing, every page is rendered in order first.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import type { PDFDocumentProxy, RenderTask } from "pdfjs-dist";
import { openPdf } from "./pdfViewer";
import "./pdfPreview.css";

export interface PdfPreviewProps {
  bytes: Uint8Array | null;
  /** Per cent; 0 fits the width. */
  zoom: number;
  printing?: boolean;
  onReady?: (pages: number) => void;
  onPrintReady?: () => void;
  onError?: (text: string) => void;
}

const POINT = 96 / 72;
const RESOLUTION = 2;

const reason = (error: unknown) => (error instanceof Error ? error.message : String(error));

export function PdfPreview({ bytes, zoom, printing = false, onReady, onPrintReady, onError }: PdfPreviewProps) {
  const [pdf, setPdf] = useState<PDFDocumentProxy | null>(null);
  const [pageBox, setPageBox] = useState({ width: 816, height: 1056 });
  const [fit, setFit] = useState(1);
  const scroller = useRef<HTMLDivElement>(null);
  const canvases = useRef(new Map<number, HTMLCanvasElement>());
  const tasks = useRef(new Map<number, RenderTask>());
  const callbacks = useRef({ onReady, onPrintReady, onError });
  callbacks.current = { onReady, onPrintReady, onError };

  useEffect(() => {
    setPdf(null);
    if (!bytes) return;
    let open: PDFDocumentProxy | null = null;
    let gone = false;
    openPdf(bytes)
      .then(async (document) => {
        if (gone) return void document.loadingTask.destroy();
        open = document;
        const first = await document.getPage(1);
        const viewport = first.getViewport({ scale: POINT });
        if (gone) return;
        setPageBox({ width: viewport.width, height: viewport.height });
        setPdf(document);
      })
      .catch((error: unknown) => !gone && callbacks.current.onError?.(`Could not open the PDF: ${reason(error)}`));
    return () => {
      gone = true;
      for (const task of tasks.current.values()) task.cancel();
      tasks.current.clear();
      void open?.loadingTask.destroy();
    };
  }, [bytes]);

  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const measure = () => setFit(Math.min(1, Math.max(0.1, (element.clientWidth - 38) / pageBox.width)));
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [pageBox.width, pdf]);

  const render = async (document: PDFDocumentProxy, n: number): Promise<void> => {
    const canvas = canvases.current.get(n);
    if (!canvas) throw new Error(`Missing preview canvas for page ${n}`);
    if (tasks.current.has(n) || canvas.dataset.rendered === "yes") return;
    const page = await document.getPage(n);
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

  useEffect(() => {
    if (!pdf || printing || !scroller.current) return;
    const fail = (error: unknown) => {
      if ((error as { name?: string })?.name === "RenderingCancelledException") return;
      callbacks.current.onError?.(`Could not display the PDF: ${reason(error)}`);
    };
    const observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          const n = Number((entry.target as HTMLElement).dataset.page);
          if (entry.isIntersecting) render(pdf, n).then(() => callbacks.current.onReady?.(pdf.numPages), fail);
          else free(n);
        }
      },
      { root: scroller.current, rootMargin: "800px" },
    );
    for (const article of scroller.current.querySelectorAll(".report-page")) observer.observe(article);
    return () => observer.disconnect();
  }, [pdf, printing]);

  useEffect(() => {
    if (!pdf || !printing) return;
    let stopped = false;
    (async () => {
      for (let n = 1; n <= pdf.numPages && !stopped; n++) await render(pdf, n);
      if (!stopped) callbacks.current.onPrintReady?.();
    })().catch((error: unknown) => !stopped && callbacks.current.onError?.(`Could not display the PDF: ${reason(error)}`));
    return () => {
      stopped = true;
    };
  }, [pdf, printing]);

  const scale = zoom > 0 ? zoom / 100 : fit;
  const count = pdf?.numPages ?? 0;
  return (
    <div className="report-preview" ref={scroller}>
      {!pdf ? (
        <p className="report-preview-note">Rendering preview…</p>
      ) : (
        <div className="report-pages" style={{ zoom: scale }}>
          {Array.from({ length: count }, (_, index) => index + 1).map((n) => (
            <article key={n} className="report-page" aria-label={`Page ${n} of ${count}`} data-page={n} style={{ width: pageBox.width, height: pageBox.height }}>
              <canvas
                ref={(canvas) => {
                  if (canvas) canvases.current.set(n, canvas);
                  else canvases.current.delete(n);
                }}
              />
            </article>
          ))}
        </div>
      )}
    </div>
  );
}
