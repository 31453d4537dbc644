// The pictures of printed reports, kept between builds: each entry is the
// promise of a JPEG data URL (or none), keyed by media id and guid. Slots
// named by their user ("report", "book", "book-portraits") pin the pictures
// of their current document; past 120 entries the oldest unpinned ones go.
// A failed picture is not kept, so the next build asks again.
import { blockPictures, type ReportDocument } from "../reports/reportDocument";
import type { CellPicture } from "../reports/richText";

export type PictureLoader = (id: number, guid: string) => Promise<string | null>;

export interface PictureSlot {
  /** False once the slot is opened again (a newer document took it). */
  readonly active: boolean;
  /** True once the slot is released. */
  readonly released: boolean;
  pin: (pictures: readonly CellPicture[]) => void;
}

export const PICTURE_CACHE_LIMIT = 120;
const PARALLEL_LOADS = 4;

const keyOf = (id: number, guid: string) => `${id}:${guid}`;

export function createPictureCache(load: PictureLoader) {
  const entries = new Map<string, Promise<string | null>>();
  const slots = new Map<string, { handle: { active: boolean; released: boolean }; pinned: Set<string> }>();

  const pinnedKeys = () => new Set([...slots.values()].flatMap((slot) => [...slot.pinned]));

  const trim = () => {
    if (entries.size <= PICTURE_CACHE_LIMIT) return;
    const pinned = pinnedKeys();
    for (const key of entries.keys()) {
      if (entries.size <= PICTURE_CACHE_LIMIT) break;
      if (!pinned.has(key)) entries.delete(key);
    }
  };

  function openPictureSlot(name: string): PictureSlot {
    const previous = slots.get(name);
    if (previous) previous.handle.active = false;
    const state = { handle: { active: true, released: false }, pinned: new Set<string>() };
    slots.set(name, state);
    return {
      get active() {
        return state.handle.active;
      },
      get released() {
        return state.handle.released;
      },
      pin: (pictures) => {
        state.pinned = new Set(pictures.map((picture) => keyOf(picture.id, picture.guid)));
      },
    };
  }

  function releasePictureSlot(name: string): void {
    const slot = slots.get(name);
    if (!slot) return;
    slot.handle.released = true;
    slot.handle.active = false;
    slots.delete(name);
    trim();
  }

  function loadPicture(id: number, guid: string): Promise<string | null> {
    const key = keyOf(id, guid);
    const hit = entries.get(key);
    if (hit) {
      entries.delete(key);
      entries.set(key, hit); // the newest place
      return hit;
    }
    const promise = load(id, guid).then(
      (url) => url,
      () => null,
    );
    entries.set(key, promise);
    void promise.then((url) => {
      if (url === null && entries.get(key) === promise) entries.delete(key);
    });
    trim();
    return promise;
  }

  /** Every picture of the documents by media id; stops early when the slot is released. */
  function loadReportPictures(documents: readonly Pick<ReportDocument, "blocks">[], slot: PictureSlot): Promise<Map<number, string>> {
    return loadPictureList(documents.flatMap((document) => document.blocks.flatMap(blockPictures)), slot);
  }

  /** The pictures named (once each) by media id; stops early when the slot is released. */
  async function loadPictureList(named: readonly CellPicture[], slot: PictureSlot): Promise<Map<number, string>> {
    const wanted = new Map<string, CellPicture>();
    for (const picture of named) wanted.set(keyOf(picture.id, picture.guid), picture);
    const pictures = [...wanted.values()];
    slot.pin(pictures);
    const result = new Map<number, string>();
    let next = 0;
    const worker = async () => {
      while (next < pictures.length && !slot.released) {
        const picture = pictures[next++]!;
        const url = await loadPicture(picture.id, picture.guid);
        if (url !== null) result.set(picture.id, url);
      }
    };
    await Promise.all(Array.from({ length: Math.min(PARALLEL_LOADS, pictures.length) }, worker));
    return result;
  }

  return { openPictureSlot, releasePictureSlot, loadPicture, loadReportPictures, loadPictureList, size: () => entries.size };
}
