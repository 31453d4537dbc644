// A picture for the PDF writer from a JPEG data URL: its bytes and its size
// in pixels, read from the frame header of the file.
import type { PdfPicture } from "./pdfWriter";

function base64Bytes(data: string): Uint8Array {
  const binary = atob(data);
  const bytes = new Uint8Array(binary.length);
  for (let at = 0; at < binary.length; at += 1) bytes[at] = binary.charCodeAt(at);
  return bytes;
}

/** The JPEG's width and height, or null when the bytes are no baseline or progressive JPEG. */
export function jpegSize(bytes: Uint8Array): { width: number; height: number } | null {
  if (bytes[0] !== 0xff || bytes[1] !== 0xd8) return null;
  let at = 2;
  while (at + 9 < bytes.length) {
    if (bytes[at] !== 0xff) return null;
    const marker = bytes[at + 1]!;
    const length = (bytes[at + 2]! << 8) | bytes[at + 3]!;
    const isFrame = marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
    if (isFrame) return { height: (bytes[at + 5]! << 8) | bytes[at + 6]!, width: (bytes[at + 7]! << 8) | bytes[at + 8]! };
    at += 2 + length;
  }
  return null;
}

/** The picture of a "data:image/jpeg;base64," URL, or null when it is not a readable JPEG. */
export function jpegPicture(dataUrl: string): PdfPicture | null {
  const match = /^data:image\/jpe?g;base64,(.*)$/s.exec(dataUrl);
  if (!match) return null;
  let bytes: Uint8Array;
  try {
    bytes = base64Bytes(match[1]!);
  } catch {
    return null;
  }
  const size = jpegSize(bytes);
  return size && size.width > 0 && size.height > 0 ? { jpeg: bytes, ...size } : null;
}
