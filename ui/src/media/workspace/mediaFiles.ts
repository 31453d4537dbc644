// Media items' files as the page shows them: the contents of the few files
// being previewed, kept in a small cache so that stepping back and forth
// does not read them again, full-size renderings with the stored crop and
// rotation, and 400-pixel thumbnails for the collection's tiles in a bounded
// cache of their own. Failed loads leave their cache so that they are tried
// again later.
import { useEffect, useState } from "react";
import { invoke } from "../../api/bridge";
import { useKeyedValue } from "../../kit/useKeyedValue";
import { cachedThumbnail, cropEditsKey, cropEditsOf, previewType, renderThumbnail, toBlob, type CropEdits } from "../../persons/portraitThumbnails";

export interface MediaFileRef {
  id: number;
  guid: string;
  file_name: string;
}

const FILE_BOUND = 6;
const THUMBNAIL_SIDE = 400;
const RENDER_SIDE = 4096;

const files = new Map<string, Promise<Blob>>();
const thumbnails = new Map<string, Promise<string | null>>();

export function clearMediaCaches(): void {
  files.clear();
  thumbnails.clear();
}

/** The file's contents, typed by its extension; fails for files without a preview. */
export function loadMediaFile(item: MediaFileRef): Promise<Blob> {
  const type = previewType(item.file_name);
  if (!type) return Promise.reject(new Error("No preview for this format."));
  const key = `${item.id}:${item.guid}:${item.file_name}`;
  const known = files.get(key);
  if (known) {
    // Used again: it becomes the newest entry.
    files.delete(key);
    files.set(key, known);
    return known;
  }
  const pending = invoke("media_file", { id: item.id }).then((bytes) => toBlob(bytes, type));
  pending.catch(() => files.delete(key));
  if (files.size >= FILE_BOUND) files.delete(files.keys().next().value!);
  files.set(key, pending);
  return pending;
}

/** The whole picture with the edits applied, as a JPEG (for JPEG files) or PNG address. */
export async function renderEditedPicture(contents: Blob, edits: CropEdits): Promise<string> {
  const jpeg = contents.type === "image/jpeg";
  const address = await renderThumbnail(contents, edits, RENDER_SIDE, jpeg ? "image/jpeg" : "image/png", 0.92);
  if (address === null) throw new Error("Image rendering is unavailable.");
  return address;
}

/** The 400-pixel thumbnail of a picture, or null for other files and failures. */
function mediaThumbnail(item: MediaFileRef & { edits: string | null }): Promise<string | null> {
  const type = previewType(item.file_name);
  if (!type?.startsWith("image/")) return Promise.resolve(null);
  const edits = cropEditsOf(item.edits);
  return cachedThumbnail(thumbnails, `${item.id}:${item.guid}:${cropEditsKey(edits)}`, item.id, type, edits, THUMBNAIL_SIDE);
}

/** The thumbnail of an item once `enabled`; `undefined` while it loads. */
export function useMediaThumbnail(shown: MediaFileRef & { edits: string | null }, enabled: boolean): string | null | undefined {
  const key = `${shown.id}:${shown.guid}:${shown.file_name}:${shown.edits ?? ""}`;
  // The key names every member the thumbnail depends on.
  const item = useKeyedValue(shown, key);
  const [loaded, setLoaded] = useState<{ key: string; address: string | null }>({ key: "", address: null });
  useEffect(() => {
    if (!enabled) return;
    let current = true;
    void mediaThumbnail(item).then((address) => current && setLoaded({ key, address }));
    return () => {
      current = false;
    };
  }, [item, key, enabled]);
  return loaded.key === key ? loaded.address : undefined;
}
