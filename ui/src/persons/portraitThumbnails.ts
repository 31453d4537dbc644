// Portrait pictures of persons as small JPEG addresses: the file's bytes come
// from `media_file`, the stored crop and rotation are applied, and the
// result (longest side 160) is kept in a bounded page-wide cache shared by
// every screen that asks for the same portrait at once.
import { useEffect, useMemo, useState } from "react";
import { invoke } from "../api/bridge";
import { useKeyedValue } from "../kit/useKeyedValue";

export interface Portrait {
  person_id: number;
  media_id: number;
  guid: string;
  file_name: string;
  edits: string | null;
  private: boolean;
}

export interface CropEdits {
  rotation: 0 | 90 | 180 | 270;
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export const NO_EDITS: CropEdits = { rotation: 0, left: 0, top: 0, right: 0, bottom: 0 };
const PORTRAIT_SIDE = 160;
const CACHE_BOUND = 300;

const PREVIEW_TYPES: Record<string, string> = {
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  png: "image/png",
  gif: "image/gif",
  bmp: "image/bmp",
  webp: "image/webp",
  pdf: "application/pdf",
  txt: "text/plain",
  md: "text/plain",
};

export function previewType(fileName: string): string | undefined {
  const dot = fileName.lastIndexOf(".");
  return dot < 0 ? undefined : PREVIEW_TYPES[fileName.slice(dot + 1).toLowerCase()];
}

function inFraction(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value) && value >= 0 && value < 1;
}

const CROP_EDITS_MESSAGE = "Each crop must be 0–99%, and opposite edges together must leave part of the picture.";

/** The message for edits that break the rules, else null. */
export function cropEditsError(edits: CropEdits): string | null {
  const sides = [edits.left, edits.top, edits.right, edits.bottom];
  const valid = [0, 90, 180, 270].includes(edits.rotation) && sides.every(inFraction) && edits.left + edits.right < 1 && edits.top + edits.bottom < 1;
  return valid ? null : CROP_EDITS_MESSAGE;
}

export function hasCropEdits(edits: CropEdits): boolean {
  return edits.rotation !== 0 || edits.left !== 0 || edits.top !== 0 || edits.right !== 0 || edits.bottom !== 0;
}

/** The stored edits laid over the default; the default for anything unreadable or out of bounds. */
export function cropEditsOf(text: string | null | undefined): CropEdits {
  if (!text) return NO_EDITS;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return NO_EDITS;
  }
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return NO_EDITS;
  const edits = { ...NO_EDITS, ...(parsed as Partial<CropEdits>) };
  return cropEditsError(edits) === null ? edits : NO_EDITS;
}

export function cropEditsKey(edits: CropEdits): string {
  return [edits.rotation, edits.left, edits.top, edits.right, edits.bottom].join(",");
}

const cache = new Map<string, Promise<string | null>>();

export function clearPortraitCache(): void {
  cache.clear();
}

export function toBlob(bytes: unknown, type: string): Blob {
  const data = bytes instanceof Uint8Array ? bytes : Uint8Array.from(bytes as number[]);
  return new Blob([data as BlobPart], { type });
}

/** Draws the edited picture onto a canvas of at most `side` pixels and encodes it (JPEG at 0.85 unless told otherwise). */
export async function renderThumbnail(blob: Blob, edits: CropEdits, side: number, type = "image/jpeg", quality = 0.85): Promise<string | null> {
  if (typeof createImageBitmap !== "function") return null;
  const picture = await createImageBitmap(blob);
  const sourceW = picture.width * (1 - edits.left - edits.right);
  const sourceH = picture.height * (1 - edits.top - edits.bottom);
  const turned = edits.rotation === 90 || edits.rotation === 270;
  const [outW, outH] = turned ? [sourceH, sourceW] : [sourceW, sourceH];
  const scale = Math.min(1, side / Math.max(outW, outH));
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, Math.round(outW * scale));
  canvas.height = Math.max(1, Math.round(outH * scale));
  const context = canvas.getContext("2d");
  if (!context) return null;
  context.translate(canvas.width / 2, canvas.height / 2);
  context.rotate((edits.rotation * Math.PI) / 180);
  context.drawImage(
    picture,
    picture.width * edits.left,
    picture.height * edits.top,
    sourceW,
    sourceH,
    (-sourceW * scale) / 2,
    (-sourceH * scale) / 2,
    sourceW * scale,
    sourceH * scale,
  );
  return canvas.toDataURL(type, quality);
}

/**
 * The thumbnail of media item `mediaId` at most `side` pixels long, kept in
 * `thumbnails` under `key` (the oldest entry goes when the cache is full).
 * A failure leaves the cache, so it is tried again the next time.
 */
export function cachedThumbnail(thumbnails: Map<string, Promise<string | null>>, key: string, mediaId: number, type: string, edits: CropEdits, side: number): Promise<string | null> {
  const known = thumbnails.get(key);
  if (known) return known;
  const pending = invoke("media_file", { id: mediaId })
    .then((bytes) => renderThumbnail(toBlob(bytes, type), edits, side))
    .catch(() => {
      thumbnails.delete(key);
      return null;
    });
  if (thumbnails.size >= CACHE_BOUND) thumbnails.delete(thumbnails.keys().next().value!);
  thumbnails.set(key, pending);
  return pending;
}

/** The 160-pixel thumbnail address of a portrait, or null for non-pictures and failures. */
export function portraitThumbnail(portrait: Portrait): Promise<string | null> {
  const type = previewType(portrait.file_name);
  if (!type?.startsWith("image/")) return Promise.resolve(null);
  const edits = cropEditsOf(portrait.edits);
  return cachedThumbnail(cache, `${portrait.media_id}:${portrait.guid}:${cropEditsKey(edits)}`, portrait.media_id, type, edits, PORTRAIT_SIDE);
}

export interface PortraitMap {
  map: ReadonlyMap<number, string>;
  privateIds: ReadonlySet<number>;
}

const EMPTY: PortraitMap = { map: new Map(), privateIds: new Set() };

/** The thumbnails of many persons' portraits, fetched with one `person_portraits` call. */
export function usePortraitThumbnails(personIds: readonly number[], revision: number, includePrivate: boolean): PortraitMap {
  const idsText = useMemo(() => [...new Set(personIds)].sort((a, b) => a - b).join(","), [personIds]);
  const [result, setResult] = useState<{ key: string; withPrivate: boolean; value: PortraitMap }>({
    key: "",
    withPrivate: false,
    value: EMPTY,
  });
  const key = `${idsText}|${revision}|${includePrivate}`;

  useEffect(() => {
    if (idsText === "") return;
    let current = true;
    const ids = idsText.split(",").map(Number);
    invoke("person_portraits", { personIds: ids, includePrivate })
      .then(async (answer) => {
        const portraits = (answer as Portrait[]).filter((portrait) => includePrivate || !portrait.private);
        const map = new Map<number, string>();
        const privateIds = new Set<number>();
        await Promise.all(
          portraits.map(async (portrait) => {
            const address = await portraitThumbnail(portrait);
            if (address) map.set(portrait.person_id, address);
            if (portrait.private) privateIds.add(portrait.person_id);
          }),
        );
        if (current) setResult({ key, withPrivate: includePrivate, value: { map, privateIds } });
      })
      .catch(() => current && setResult({ key, withPrivate: includePrivate, value: EMPTY }));
    return () => {
      current = false;
    };
  }, [idsText, revision, includePrivate, key]);

  // The previous persons' pictures stay on show until the new answer is in,
  // but private ones are hidden as soon as they are no longer asked for.
  if (idsText === "" || (result.withPrivate && !includePrivate)) return EMPTY;
  return result.value;
}

/** The thumbnail of one portrait (or none), following the portrait as it changes. */
export function usePortraitThumbnail(shown: Portrait | null): string | null {
  const key = shown ? `${shown.media_id}:${shown.guid}:${shown.file_name}:${shown.edits ?? ""}` : "";
  // The key names every member the thumbnail depends on.
  const portrait = useKeyedValue(shown, key);
  const [loaded, setLoaded] = useState<{ key: string; address: string | null }>({ key: "", address: null });
  useEffect(() => {
    if (!portrait) return;
    let current = true;
    void portraitThumbnail(portrait).then((address) => current && setLoaded({ key, address }));
    return () => {
      current = false;
    };
  }, [portrait, key]);
  return loaded.key === key ? loaded.address : null;
}
