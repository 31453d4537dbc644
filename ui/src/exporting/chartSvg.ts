// Turning an on-screen chart into a file: a self-contained SVG document that
// carries its look without the page's style sheet and leaves out whatever
// shows a private person, and PNG bytes drawn from such a document.

import { defaultPorts, exportFile, type ExportPorts } from "./exportProtocol";
import { pngPixelSize, PNG_DEFAULT_DPI } from "./pngScale";

const COPIED_STYLES = ["fill", "stroke", "stroke-width", "font-family", "font-size", "font-weight"] as const;
const SVG_NAMESPACE = "http://www.w3.org/2000/svg";

export interface ChartSvgOptions {
  includePrivate?: boolean;
  /** Changes the copy once it carries its look, before it is written out. */
  edit?: (copy: SVGSVGElement) => void;
}

/** The SVG document text of a chart element, sized to width × height when given. */
export function chartSvgText(chart: SVGSVGElement, width?: number, height?: number, options: ChartSvgOptions = {}): string {
  const clone = chart.cloneNode(true) as SVGSVGElement;
  const live = [chart, ...chart.querySelectorAll("*")];
  const copies = [clone, ...clone.querySelectorAll("*")];
  live.forEach((element, index) => {
    const style = getComputedStyle(element);
    const copy = copies[index]!;
    for (const property of COPIED_STYLES) {
      const value = style.getPropertyValue(property);
      if (value !== "") copy.setAttribute(property, value);
    }
  });
  if (!options.includePrivate) for (const element of clone.querySelectorAll("[data-private]")) element.remove();
  options.edit?.(clone);
  clone.setAttribute("xmlns", SVG_NAMESPACE);
  clone.style.removeProperty("transform");
  if (width !== undefined && height !== undefined) {
    clone.setAttribute("width", String(width));
    clone.setAttribute("height", String(height));
    clone.setAttribute("viewBox", `0 0 ${width} ${height}`);
    clone.querySelector("g")?.removeAttribute("transform");
  }
  return new XMLSerializer().serializeToString(clone);
}

/** Exports an on-screen chart as SVG; the written path, or null. */
export function exportChartSvg(
  chart: SVGSVGElement,
  width?: number,
  height?: number,
  options: ChartSvgOptions = {},
  ports: ExportPorts = defaultPorts,
): Promise<string | null> {
  return exportFile("chart", undefined, "chart_export", () => ({ svg: chartSvgText(chart, width, height, options) }), ports);
}

function loadImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject("This system cannot draw the chart image");
    image.src = url;
  });
}

/** PNG bytes of an SVG document on a white background. */
export async function renderSvgToPng(svg: string, width: number, height: number, dpi = PNG_DEFAULT_DPI): Promise<Uint8Array> {
  const url = URL.createObjectURL(new Blob([svg], { type: "image/svg+xml" }));
  try {
    const image = await loadImage(url);
    const size = pngPixelSize(width, height, dpi);
    const canvas = document.createElement("canvas");
    canvas.width = size.width;
    canvas.height = size.height;
    const context = canvas.getContext("2d");
    if (!context) throw "This system cannot draw the chart image";
    context.fillStyle = "#ffffff";
    context.fillRect(0, 0, size.width, size.height);
    context.drawImage(image, 0, 0, size.width, size.height);
    const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
    if (!blob) throw "The chart is too large for a PNG image";
    return new Uint8Array(await blob.arrayBuffer());
  } finally {
    URL.revokeObjectURL(url);
  }
}
