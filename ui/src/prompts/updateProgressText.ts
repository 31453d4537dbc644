// The texts of the update progress panel: a title, a detail line, and the
// bar's value (none while the size is unknown or the installer runs).
import type { UpdateProgress } from "../api/events";

const BYTES_PER_MB = 1_048_576;

function megabytes(bytes: number): string {
  return `${(bytes / BYTES_PER_MB).toFixed(1)} MB`;
}

export interface ProgressTexts {
  title: string;
  detail: string;
  /** Null for an indeterminate bar. */
  value: { received: number; total: number } | null;
}

export function progressTexts(progress: UpdateProgress): ProgressTexts {
  if (progress.phase === "installing")
    return { title: `Installing Quorvel ${progress.version}…`, detail: "Quorvel will restart when it is done.", value: null };
  const title = `Downloading Quorvel ${progress.version}…`;
  const { total } = progress;
  if (total !== null && total > 0) {
    const received = Math.min(progress.received, total);
    return { title, detail: `${megabytes(received)} of ${megabytes(total)}`, value: { received, total } };
  }
  return { title, detail: progress.received > 0 ? megabytes(progress.received) : "Starting…", value: null };
}
