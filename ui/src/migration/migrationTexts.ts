// The words the Migration workspace builds from a preview: the file size,
// the sentence that counts a file's records, the steps the user is at, and
// the file names that paths and dropped files come down to.
import { isMigrationSource } from "../api/helpers";
import { lastSegment } from "../treeFiles/treePaths";
import type { MigrationPreview, RecordCounts } from "./migrationTypes";

const KIB = 1024;
const MIB = 1024 * 1024;

/** "512 bytes", "1 byte", "12 KB" (with the locale's separators) or "3.4 MB". */
export function fileSizeCaption(bytes: number): string {
  if (bytes < KIB) return `${bytes} ${bytes === 1 ? "byte" : "bytes"}`;
  if (bytes < MIB) return `${Math.round(bytes / KIB).toLocaleString()} KB`;
  return `${(bytes / MIB).toFixed(1)} MB`;
}

const NOUNS: readonly [keyof RecordCounts, string, string][] = [
  ["individuals", "person", "people"],
  ["families", "family", "families"],
  ["sources", "source", "sources"],
  ["media", "media item", "media items"],
  ["notes", "note", "notes"],
];

/** "3 people, 1 family, 2 sources, 0 media items and 1 note". */
export function recordCountsSentence(records: RecordCounts): string {
  const parts = NOUNS.map(([key, one, many]) => {
    const count = records[key];
    return `${count.toLocaleString()} ${count === 1 ? one : many}`;
  });
  return `${parts.slice(0, -1).join(", ")} and ${parts[parts.length - 1]}`;
}

/** The steps of the modern layout, in order. */
export const MODERN_STEPS = ["Format", "File", "Preview", "Import"] as const;

/** The steps of the classic layout, in order. */
export const CLASSIC_STEPS = ["Select source", "Review compatibility", "Choose destination", "Validate and open"] as const;

export interface MigrationProgress {
  typed: boolean;
  previewed: boolean;
  imported: boolean;
}

/** The index of the current modern step; the steps before it are done. */
export function modernStep({ typed, previewed, imported }: MigrationProgress): number {
  if (imported) return 3;
  if (previewed) return 2;
  return typed ? 1 : 0;
}

/** The index of the current classic step; the steps before it are done. */
export function classicStep({ previewed, imported }: MigrationProgress): number {
  if (imported) return 3;
  return previewed ? 1 : 0;
}

/** A path's file name: its last segment, or the whole text when it has none. */
export function fileNameOf(path: string): string {
  return lastSegment(path) ?? path;
}

/** A file name without its last extension: "royal92.ged" gives "royal92". */
export function withoutExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(0, dot) : name;
}

/** What a drop of files comes to: the first importable path, or the message to show. */
export type DroppedFiles = { path: string } | { message: string };

export const UNIMPORTABLE_DROP = "That file cannot be imported. Drop a GEDCOM file (.ged or .gedcom).";
export const PATHLESS_DROP = "The drop carried no readable file path — use Browse…";

export function droppedFiles(paths: readonly string[]): DroppedFiles {
  if (paths.length === 0) return { message: PATHLESS_DROP };
  const path = paths.find((candidate) => isMigrationSource(candidate));
  return path === undefined ? { message: UNIMPORTABLE_DROP } : { path };
}

/** The CRC of an archive entry as lower-case hexadecimal. */
export function crcText(crc: number): string {
  return (crc >>> 0).toString(16);
}

/**
 * Whether the preview warns of media files that lie outside the file's
 * folder; the import links those only when the user ticks the box that
 * this warning brings up.
 */
export function hasMediaOutsideFolder(preview: MigrationPreview): boolean {
  return preview.warnings.some((warning) => /^\d+ media files? lies? outside this file's folder$/.test(warning));
}

/** What an import or a restore asks before its new tree takes the place of the one open in this window. */
export function replaceOpenTreeQuestion(treeName: string, how: "Import" | "Restore" = "Import"): string {
  return `${how} into a new tree and open it in this window? “${treeName}” will be closed; its file is not changed.`;
}
