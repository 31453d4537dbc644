// The chart viewer's preview: the printed pages in a grid, scaled to the
// area's width or a chosen zoom, with only the pages near the visible part
// drawn (a page's SVG made once for the chart and drawing it belongs to, a
// few pages at a time).
// While printing every page is drawn, at its size in points, into sheets
// the print style sheet shows alone.
import { useEffect, useEffectEvent, useLayoutEffect, useMemo, useReducer, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { pointPageRule, usePageRule } from "../../kit/pageRule";
import { renderPageSvg } from "../drawing/chartSvg";
import type { DrawInputs } from "../drawing/drawContext";
import type { ChartResult } from "../engine/chartLayout";
import { gridScale, pageGrid, pageRect, pagesInView, scrollToShow, type Rect } from "./pageGrid";
import { clickedBox, pageOfBoxKey } from "./personLocator";

export interface ChartPreviewProps {
  chart: ChartResult;
  inputs: DrawInputs;
  zoom: number;
  printing: boolean;
  /** Raised to scroll the highlighted box's page into view. */
  revealCount: number;
  onBoxClick: (key: string) => void;
}

const PADDING = 12;

/** How long one slice of page drawing may hold the main thread. */
const SLICE_MS = 25;

/**
 * How much page markup one slice hands the browser, in characters. Parsing,
 * styling and laying out the SVG takes many times as long as writing it
 * (thousands of SVG texts are the slow part), so the markup is what bounds
 * the frame that shows a slice.
 */
const SLICE_MARKUP = 150_000;

/** Runs `run` once the frame that shows the last slice has been drawn, so two slices never share one frame. */
function afterNextFrame(run: () => void): () => void {
  if (typeof requestAnimationFrame === "undefined") {
    const timer = setTimeout(run, 0);
    return () => clearTimeout(timer);
  }
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => (timer = setTimeout(run, 0)));
  return () => {
    cancelAnimationFrame(frame);
    if (timer !== undefined) clearTimeout(timer);
  };
}

/** Makes the page SVGs of one chart and drawing, each page once. */
function pageMaker(chart: ChartResult, inputs: DrawInputs) {
  const made = new Map<number, string>();
  const make = (index: number) => {
    let svg = made.get(index);
    if (svg === undefined) made.set(index, (svg = renderPageSvg(chart.layout, chart.pages, chart.options, index, inputs)));
    return svg;
  };
  return { made, make };
}

/**
 * The page SVGs of one chart and drawing, made in slices of the main
 * thread's time and of markup: a page not made yet shows the drawing it had
 * before (or none), so hundreds of pages in view never hold up the window
 * at once.
 */
function usePageSvgs(chart: ChartResult, inputs: DrawInputs, wanted: readonly number[]) {
  const { made, make } = useMemo(() => pageMaker(chart, inputs), [chart, inputs]);
  const before = useRef(made);
  const [, madeMore] = useReducer((count: number) => count + 1, 0);
  const missing = wanted.filter((index) => !made.has(index));
  // The slice on its way makes what the latest render wants, so renders in
  // between (one a frame while the area scrolls) never put it off.
  const latest = useRef({ missing, make });
  latest.current = { missing, make };
  const slice = useRef<(() => void) | null>(null);
  useEffect(() => {
    if (missing.length === 0) {
      before.current = made;
      return;
    }
    slice.current ??= afterNextFrame(() => {
      slice.current = null;
      const start = performance.now();
      let markup = 0;
      for (const index of latest.current.missing) {
        markup += latest.current.make(index).length;
        if (performance.now() - start > SLICE_MS || markup > SLICE_MARKUP) break;
      }
      madeMore();
    });
  });
  useEffect(
    () => () => {
      slice.current?.();
      slice.current = null;
    },
    [],
  );
  const shown = (index: number) => made.get(index) ?? before.current.get(index);
  return { shown, make };
}

export function ChartPreview(props: ChartPreviewProps) {
  const { chart } = props;
  usePageRule(pointPageRule(chart.pages.pageW, chart.pages.pageH));
  const area = useRef<HTMLDivElement>(null);
  const [visible, setVisible] = useState<Rect>({ left: 0, top: 0, width: 800, height: 600 });
  const grid = pageGrid(chart.pages);
  const scale = gridScale(props.zoom, visible.width, grid);

  useLayoutEffect(() => {
    const element = area.current;
    if (!element) return;
    let frame = 0;
    const measure = () => {
      frame = 0;
      const next = { left: element.scrollLeft - PADDING, top: element.scrollTop - PADDING, width: element.clientWidth, height: element.clientHeight };
      setVisible((was) => (was.left === next.left && was.top === next.top && was.width === next.width && was.height === next.height ? was : next));
    };
    const soon = () => {
      if (frame === 0) frame = requestAnimationFrame(measure);
    };
    measure();
    element.addEventListener("scroll", soon, { passive: true });
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(soon);
    observer?.observe(element);
    return () => {
      element.removeEventListener("scroll", soon);
      observer?.disconnect();
      if (frame !== 0) cancelAnimationFrame(frame);
    };
  }, []);

  // The highlighted box's page is brought into view with the least scrolling.
  const revealHighlight = useEffectEvent(() => {
    const element = area.current;
    const key = props.inputs.highlight;
    if (!element || !key) return;
    const page = pageOfBoxKey(chart.layout, chart.pages, key);
    if (page === null) return;
    const rect = pageRect(grid, page, scale);
    const shown = { left: element.scrollLeft, top: element.scrollTop, width: element.clientWidth, height: element.clientHeight };
    const to = scrollToShow(shown, { ...rect, left: rect.left + PADDING, top: rect.top + PADDING });
    element.scrollTo({ left: to.left, top: to.top });
  });
  // Only a new request scrolls; a redraw of the same highlight does not.
  useEffect(() => {
    if (props.revealCount !== 0) revealHighlight();
  }, [props.revealCount]);

  const inView = pagesInView(grid, scale, visible);
  const drawn = new Set(inView);
  const pages = usePageSvgs(chart, props.inputs, inView);
  const label = (index: number) => `Page ${index + 1} of ${grid.count}`;
  const onClick = (event: React.MouseEvent) => {
    const box = clickedBox(event.target);
    if (box) props.onBoxClick(box.key);
  };

  return (
    <div ref={area} className="chart-preview" role="region" aria-label="Chart preview" tabIndex={0}>
      <div className="chart-grid" style={{ width: grid.width * scale, height: grid.height * scale }} onClick={onClick}>
        {Array.from({ length: grid.count }, (_, index) => {
          const rect = pageRect(grid, index, scale);
          const svg = drawn.has(index) ? pages.shown(index) : undefined;
          return (
            <div
              key={index}
              className={svg === undefined ? "chart-page chart-page--blank" : "chart-page"}
              role="img"
              aria-label={label(index)}
              style={{ left: rect.left, top: rect.top, width: rect.width, height: rect.height }}
              dangerouslySetInnerHTML={svg === undefined ? undefined : { __html: svg }}
            />
          );
        })}
      </div>
      {props.printing &&
        createPortal(
          <div className="chart-print-sheets">
            {Array.from({ length: grid.count }, (_, index) => (
              <div
                key={index}
                className="chart-print-sheet"
                aria-label={label(index)}
                style={{ width: `${chart.pages.pageW}pt`, height: `${chart.pages.pageH}pt` }}
                dangerouslySetInnerHTML={{ __html: pages.make(index) }}
              />
            ))}
          </div>,
          document.body,
        )}
    </div>
  );
}
