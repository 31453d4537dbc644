// The chart as a PNG picture: the whole-chart SVG drawn onto a canvas at
// 150 dots per inch.

export const PNG_DOTS_PER_INCH = 150;

/** The picture's size in pixels for an SVG of the given size in points. */
export function pngPixelSize(widthPt: number, heightPt: number): { width: number; height: number } {
  const pixels = (points: number) => Math.max(1, Math.ceil((points / 72) * PNG_DOTS_PER_INCH));
  return { width: pixels(widthPt), height: pixels(heightPt) };
}

function loadImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error("the chart could not be drawn"));
    image.src = url;
  });
}

/** The PNG bytes of an SVG of the given size in points. */
export async function renderSvgToPng(svg: string, widthPt: number, heightPt: number): Promise<Uint8Array> {
  const { width, height } = pngPixelSize(widthPt, heightPt);
  const url = URL.createObjectURL(new Blob([svg], { type: "image/svg+xml" }));
  try {
    const image = await loadImage(url);
    const canvas = document.createElement("canvas");
    [canvas.width, canvas.height] = [width, height];
    const context = canvas.getContext("2d");
    if (!context) throw new Error("the picture is too large to draw");
    context.drawImage(image, 0, 0, width, height);
    const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
    // A canvas beyond what the browser can hold gives no picture rather than an error.
    if (!blob) throw new Error("the picture is too large to draw");
    return new Uint8Array(await blob.arrayBuffer());
  } finally {
    URL.revokeObjectURL(url);
  }
}
