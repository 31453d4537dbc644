// The chart viewer's preview: the printed pages in a grid, scaled to the
// area's width or a chosen zoom, with only the pages near the visible part
// drawn (a page's SVG made once for the chart and drawing it belongs to).
// While printing every page is drawn, at its size in points, into sheets
// the print style sheet shows alone.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { createPortal } from "react-dom";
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

/** The page SVGs of one chart and drawing, made as they are first asked for. */
function usePageSvgs(chart: ChartResult, inputs: DrawInputs) {
  return useMemo(() => {
    const made = new Map<number, string>();
    return (index: number) => {
      let svg = made.get(index);
      if (svg === undefined) made.set(index, (svg = renderPageSvg(chart.layout, chart.pages, chart.options, index, inputs)));
      return svg;
    };
  }, [chart, inputs.portraits, inputs.crop, inputs.highlight]);
}

/**
 * The page rule of the chart's paper while the preview is shown. A
 * constructed style sheet, since the content-security policy refuses
 * style elements written into the page.
 */
function usePageRule(width: number, height: number) {
  useEffect(() => {
    if (typeof CSSStyleSheet === "undefined" || !("adoptedStyleSheets" in document)) return;
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(`@page { size: ${width}pt ${height}pt; margin: 0; }`);
    document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
    return () => {
      document.adoptedStyleSheets = document.adoptedStyleSheets.filter((each) => each !== sheet);
    };
  }, [width, height]);
}

export function ChartPreview(props: ChartPreviewProps) {
  const { chart } = props;
  usePageRule(chart.pages.pageW, chart.pages.pageH);
  const area = useRef<HTMLDivElement>(null);
  const [visible, setVisible] = useState<Rect>({ left: 0, top: 0, width: 800, height: 600 });
  const grid = pageGrid(chart.pages);
  const scale = gridScale(props.zoom, visible.width, grid);
  const pageSvg = usePageSvgs(chart, props.inputs);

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
  useEffect(() => {
    const element = area.current;
    const key = props.inputs.highlight;
    if (!element || !key || props.revealCount === 0) return;
    const page = pageOfBoxKey(chart.layout, chart.pages, key);
    if (page === null) return;
    const rect = pageRect(grid, page, scale);
    const shown = { left: element.scrollLeft, top: element.scrollTop, width: element.clientWidth, height: element.clientHeight };
    const to = scrollToShow(shown, { ...rect, left: rect.left + PADDING, top: rect.top + PADDING });
    element.scrollTo({ left: to.left, top: to.top });
    // Only a new request scrolls; a redraw of the same highlight does not.
  }, [props.revealCount]);

  const drawn = new Set(pagesInView(grid, scale, visible));
  const label = (index: number) => `Page ${index + 1} of ${grid.count}`;
  const onClick = (event: React.MouseEvent) => {
    const box = clickedBox(event.target);
    if (box) props.onBoxClick(box.key);
  };

  return (
    <div ref={area} className="chart-preview" role="region" aria-label="Chart preview">
      <div className="chart-grid" style={{ width: grid.width * scale, height: grid.height * scale }} onClick={onClick}>
        {Array.from({ length: grid.count }, (_, index) => {
          const rect = pageRect(grid, index, scale);
          const shown = drawn.has(index);
          return (
            <div
              key={index}
              className={shown ? "chart-page" : "chart-page chart-page--blank"}
              role="img"
              aria-label={label(index)}
              style={{ left: rect.left, top: rect.top, width: rect.width, height: rect.height }}
              dangerouslySetInnerHTML={shown ? { __html: pageSvg(index) } : undefined}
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
                dangerouslySetInnerHTML={{ __html: pageSvg(index) }}
              />
            ))}
          </div>,
          document.body,
        )}
    </div>
  );
}
