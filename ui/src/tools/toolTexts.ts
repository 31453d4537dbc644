// The words the Tools dialogs put together from numbers: counts with their
// noun, file sizes, and the years of a historical event. Kept pure so that
// every dialog says a count the same way.

import { formatCount } from "../kit/counts";

/** "1 record", "1,204 records". */
export function countText(count: number, singular: string, plural: string): string {
  return `${formatCount(count)} ${count === 1 ? singular : plural}`;
}

const MEBIBYTE = 1024 * 1024;

/** A file size: one decimal of MB from 1 MiB up, whole KB (at least 1) below. */
export function sizeText(bytes: number): string {
  if (bytes >= MEBIBYTE) return `${(bytes / MEBIBYTE).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(bytes / 1024))} KB`;
}
