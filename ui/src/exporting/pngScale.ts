// How large a PNG of a chart is made: its resolution unless that would
// break a side limit or the total pixel budget the web view can encode.

export const PNG_MAX_SIDE = 16384;
export const PNG_MAX_PIXELS = 120_000_000;
export const PNG_DEFAULT_DPI = 150;

/** The scale from chart units (1/72 inch) to pixels. */
export function pngScale(width: number, height: number, dpi = PNG_DEFAULT_DPI): number {
  return Math.min(dpi / 72, PNG_MAX_SIDE / width, PNG_MAX_SIDE / height, Math.sqrt(PNG_MAX_PIXELS / (width * height)));
}

/** The canvas of a chart's PNG, each side rounded down and at least 1 pixel. */
export function pngPixelSize(width: number, height: number, dpi = PNG_DEFAULT_DPI): { width: number; height: number } {
  const scale = pngScale(width, height, dpi);
  return { width: Math.max(1, Math.floor(width * scale)), height: Math.max(1, Math.floor(height * scale)) };
}
