// A media picture made ready for a printed report: the file's bytes from the
// back end, decoded, scaled so its longer side is at most 1600 pixels, drawn
// on white (a transparent picture would otherwise turn black) and encoded as
// a JPEG data URL. Anything that goes wrong gives no picture; the report
// then says the image is unavailable.
import { mediaPreview } from "../api/commands";
import { toBlob } from "../persons/portraitThumbnails";

const REPORT_PICTURE_SIDE = 1600;
const JPEG_QUALITY = 0.92;

interface MediaPreview {
  mime?: string;
  bytes?: number[] | Uint8Array;
}

export async function loadReportPicture(id: number): Promise<string | null> {
  try {
    const preview = (await mediaPreview({ id })) as MediaPreview | null;
    if (!preview?.mime?.startsWith("image/") || !preview.bytes || typeof createImageBitmap !== "function") return null;
    const picture = await createImageBitmap(toBlob(preview.bytes, preview.mime));
    const scale = Math.min(1, REPORT_PICTURE_SIDE / Math.max(picture.width, picture.height));
    const canvas = document.createElement("canvas");
    canvas.width = Math.max(1, Math.round(picture.width * scale));
    canvas.height = Math.max(1, Math.round(picture.height * scale));
    const context = canvas.getContext("2d");
    if (!context) return null;
    context.fillStyle = "#FFFFFF";
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.drawImage(picture, 0, 0, canvas.width, canvas.height);
    const url = canvas.toDataURL("image/jpeg", JPEG_QUALITY);
    return url.startsWith("data:image/jpeg") ? url : null;
  } catch {
    return null;
  }
}
