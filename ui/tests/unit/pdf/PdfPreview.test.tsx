import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, waitFor } from "@testing-library/react";

// The preview's frames with pdf.js stood in by a document of many letter
// pages (as many as the bytes are long, beyond the four of the usual
// stand-in); jsdom lays nothing out, so the scroller's size is given and
// the observers are recorded rather than run.
const PAGES = 2000;
const drawn = vi.hoisted(() => ({ pages: [] as number[], sizes: [] as [number, number][] }));
vi.mock("../../../src/pdf/pdfViewer", () => ({
  openPdf: async (bytes: Uint8Array) => ({
    numPages: bytes.length === 4 ? PAGES : bytes.length,
    loadingTask: { destroy: async () => {} },
    getPage: async (n: number) => ({
      getViewport: ({ scale }: { scale: number }) => ({ width: 612 * scale, height: 792 * scale }),
      render: ({ canvas }: { canvas: HTMLCanvasElement }) => {
        drawn.pages.push(n);
        drawn.sizes.push([canvas.width, canvas.height]);
        return { promise: Promise.resolve(), cancel: () => {} };
      },
      cleanup: () => {},
    }),
  }),
}));

const { PdfPreview } = await import("../../../src/pdf/preview/PdfPreview");

const watched = new Set<Element>();
class RecordingIntersectionObserver {
  observe = (element: Element) => watched.add(element);
  unobserve = (element: Element) => watched.delete(element);
  disconnect = () => watched.clear();
}
class SilentResizeObserver {
  observe() {}
  disconnect() {}
}

beforeEach(() => {
  drawn.pages = [];
  drawn.sizes = [];
  watched.clear();
  vi.stubGlobal("IntersectionObserver", RecordingIntersectionObserver);
  vi.stubGlobal("ResizeObserver", SilentResizeObserver);
  // A scroller 854 pixels wide shows a page at its own size (816 + 2 × 19).
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(854);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(900);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const framePages = (container: HTMLElement) => [...container.querySelectorAll<HTMLElement>(".report-page")].map((frame) => Number(frame.dataset.page));
const pitch = 1056 + 16;

async function preview(printing = false) {
  const view = render(<PdfPreview bytes={new Uint8Array([37, 80, 68, 70])} zoom={0} printing={printing} />);
  await waitFor(() => expect(view.container.querySelector(".report-page")).not.toBeNull());
  return view;
}

describe("PdfPreview of a 2,000-page document", () => {
  it("creates only the frames near the view and keeps the full scroll height", async () => {
    const { container } = await preview();
    const pages = framePages(container);
    expect(pages[0]).toBe(1);
    expect(pages.length).toBeLessThan(10);
    expect(container.querySelector(".report-page")?.getAttribute("aria-label")).toBe(`Page 1 of ${PAGES}`);
    const list = container.querySelector<HTMLElement>(".report-pages")!;
    expect(list.style.paddingTop).toBe("0px");
    expect(list.style.paddingBottom).toBe(`${(PAGES - pages.at(-1)!) * pitch}px`);
    // Every frame that exists is watched for drawing; no other is.
    expect(watched.size).toBe(pages.length);
  });

  it("moves the frames with the scroll and lets go of those left behind", async () => {
    const { container } = await preview();
    const scroller = container.querySelector<HTMLElement>(".report-preview")!;
    act(() => {
      scroller.scrollTop = 999 * pitch + 19;
      scroller.dispatchEvent(new Event("scroll"));
    });
    const pages = framePages(container);
    expect(pages).toContain(1000);
    expect(pages).not.toContain(1);
    expect(pages.length).toBeLessThan(10);
    const list = container.querySelector<HTMLElement>(".report-pages")!;
    expect(list.style.paddingTop).toBe(`${(pages[0]! - 1) * pitch}px`);
    expect(list.style.paddingBottom).toBe(`${(PAGES - pages.at(-1)!) * pitch}px`);
    expect(watched.size).toBe(pages.length);
  });

  it("mounts and draws every page before printing, each kept as a picture and no page's canvas held", async () => {
    let made = 0;
    const revoked = new Set<string>();
    vi.spyOn(HTMLCanvasElement.prototype, "toBlob").mockImplementation((done) => done(new Blob(["png"], { type: "image/png" })));
    vi.stubGlobal("URL", { ...URL, createObjectURL: () => `blob:page-${++made}`, revokeObjectURL: (url: string) => revoked.add(url) });
    let atPrint = { canvases: -1, pictures: [] as string[] };
    const printed = vi.fn(() => {
      atPrint = { canvases: view.container.querySelectorAll("canvas").length, pictures: [...view.container.querySelectorAll("img")].map((picture) => picture.getAttribute("src")!) };
    });
    const view = render(<PdfPreview bytes={new Uint8Array([37, 80, 68, 70])} zoom={0} printing onPrintReady={printed} />);
    // The print waits until the pictures have loaded.
    await waitFor(() => expect(view.container.querySelectorAll("img")).toHaveLength(PAGES), { timeout: 20_000 });
    expect(printed).not.toHaveBeenCalled();
    for (const picture of view.container.querySelectorAll("img")) fireEvent.load(picture);
    // Two thousand pictures answer in turn: on a busy machine that is more
    // than the default second.
    await waitFor(() => expect(printed).toHaveBeenCalled(), { timeout: 20_000 });
    expect(framePages(view.container)).toHaveLength(PAGES);
    expect(drawn.pages).toEqual(Array.from({ length: PAGES }, (_, index) => index + 1));
    // Every page drawn for paper at 200 pixels per inch: letter is 1700 × 2200.
    expect(new Set(drawn.sizes.map((size) => size.join("×")))).toEqual(new Set(["1700×2200"]));
    expect(atPrint.canvases).toBe(0);
    expect(atPrint.pictures).toEqual(Array.from({ length: PAGES }, (_, index) => `blob:page-${index + 1}`));
    // The print over, the pictures are let go and the pages drawn on screen again.
    view.rerender(<PdfPreview bytes={new Uint8Array([37, 80, 68, 70])} zoom={0} printing={false} onPrintReady={printed} />);
    expect(revoked.size).toBe(PAGES);
    await waitFor(() => expect(view.container.querySelector("canvas")).not.toBeNull(), { timeout: 20_000 });
    expect(view.container.querySelector("img")).toBeNull();
  }, 60_000);
});

describe("PdfPreview of a document's opening", () => {
  const scrollTo = (container: HTMLElement, page: number) =>
    act(() => {
      const scroller = container.querySelector<HTMLElement>(".report-preview")!;
      scroller.scrollTop = (page - 1) * pitch + 19;
      scroller.dispatchEvent(new Event("scroll"));
    });

  it("shows all its pages but the last and names no page count", async () => {
    const { container } = render(<PdfPreview bytes={new Uint8Array(12)} opening zoom={0} />);
    await waitFor(() => expect(container.querySelector(".report-page")).not.toBeNull());
    expect(container.querySelector(".report-page")?.getAttribute("aria-label")).toBe("Page 1 of …");
    scrollTo(container, 11);
    expect(Math.max(...framePages(container))).toBe(11);
  });

  it("keeps the opening's pages where the reader is until the whole document takes their place", async () => {
    const view = render(<PdfPreview bytes={new Uint8Array(12)} opening zoom={0} />);
    await waitFor(() => expect(view.container.querySelector(".report-page")).not.toBeNull());
    scrollTo(view.container, 9);
    view.rerender(<PdfPreview bytes={new Uint8Array([37, 80, 68, 70])} zoom={0} />);
    // Until the whole document is open, the opening stays as it was, still naming no count.
    expect(framePages(view.container)).toContain(9);
    expect(view.container.querySelector(".report-page[data-page='9']")?.getAttribute("aria-label")).toBe("Page 9 of …");
    await waitFor(() => expect(view.container.querySelector(".report-page[data-page='9']")?.getAttribute("aria-label")).toBe(`Page 9 of ${PAGES}`));
    expect(view.container.querySelector(".report-pages")!.getAttribute("style")).toContain(`padding-bottom: ${(PAGES - Math.max(...framePages(view.container))) * pitch}px`);
  });
});
