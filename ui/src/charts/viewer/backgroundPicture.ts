// A picture the user chooses as a chart's background: only PNG, JPEG, GIF
// and WebP files are taken; a large one is scaled down so that its longer
// side is at most 1600 pixels, and it is kept in the options as a data URL
// (PNG for PNG and GIF, else JPEG), with its natural size in points.

import type { ChartBackground } from "../engine/chartOptions";

const BACKGROUND_PICTURE_TYPES = ["image/png", "image/jpeg", "image/gif", "image/webp"] as const;
const BACKGROUND_PICTURE_SIDE = 1600;
const JPEG_QUALITY = 0.85;
const POINTS_PER_PIXEL = 0.75;

const WRONG_PICTURE_TYPE = "choose a PNG, JPEG, GIF or WebP picture";
const UNREADABLE_PICTURE = "the picture could not be read";

/** A decoded picture; `source` is whatever the encoder draws from. */
export interface DecodedPicture {
  width: number;
  height: number;
  source: unknown;
}

/** What reading a picture needs of the page: decoding a file and encoding a resized copy. */
export interface PicturePorts {
  decode: (file: Blob) => Promise<DecodedPicture>;
  encode: (picture: DecodedPicture, width: number, height: number, type: "image/png" | "image/jpeg", quality?: number) => string;
}

/** The size a picture is stored at: its own, or scaled down to fit 1600 pixels on the longer side. */
export function storedPictureSize(width: number, height: number): { width: number; height: number } {
  const factor = Math.min(1, BACKGROUND_PICTURE_SIDE / Math.max(width, height, 1));
  return { width: Math.max(1, Math.round(width * factor)), height: Math.max(1, Math.round(height * factor)) };
}

export type PictureResult = { background: Pick<ChartBackground, "kind" | "image" | "imageW" | "imageH"> } | { error: string };

/** The background the picture gives, or the reason it cannot be used. */
export async function backgroundFromPicture(file: Blob, ports: PicturePorts): Promise<PictureResult> {
  if (!(BACKGROUND_PICTURE_TYPES as readonly string[]).includes(file.type)) return { error: `Could not use that picture: ${WRONG_PICTURE_TYPE}` };
  let picture: DecodedPicture;
  try {
    picture = await ports.decode(file);
  } catch {
    return { error: `Could not use that picture: ${UNREADABLE_PICTURE}` };
  }
  if (!(picture.width > 0 && picture.height > 0)) return { error: `Could not use that picture: ${UNREADABLE_PICTURE}` };
  const size = storedPictureSize(picture.width, picture.height);
  const lossless = file.type === "image/png" || file.type === "image/gif";
  try {
    const image = lossless ? ports.encode(picture, size.width, size.height, "image/png") : ports.encode(picture, size.width, size.height, "image/jpeg", JPEG_QUALITY);
    return { background: { kind: "image", image, imageW: picture.width * POINTS_PER_PIXEL, imageH: picture.height * POINTS_PER_PIXEL } };
  } catch (failure) {
    return { error: `Could not use that picture: ${failure instanceof Error ? failure.message : String(failure)}` };
  }
}

/** The page's own decoder and canvas encoder. */
export const browserPicturePorts: PicturePorts = {
  async decode(file) {
    const bitmap = await createImageBitmap(file);
    return { width: bitmap.width, height: bitmap.height, source: bitmap };
  },
  encode(picture, width, height, type, quality) {
    const canvas = document.createElement("canvas");
    [canvas.width, canvas.height] = [width, height];
    const context = canvas.getContext("2d");
    if (!context) throw new Error("the picture is too large");
    context.drawImage(picture.source as ImageBitmap, 0, 0, width, height);
    return canvas.toDataURL(type, quality);
  },
};
