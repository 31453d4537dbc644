// Reads the page does on its own, such as the People index filling in its
// rows behind the view, give way while a person waits on something in front
// of them, such as the search dialog's answers. Those reads come in runs of
// thousands of rows: one that starts while a search is typed takes a reader
// of the tree and the page's main thread from that search's answer.
import { useSyncExternalStore } from "react";

let holds = 0;
let waiting: (() => void)[] = [];
const watchers = new Set<() => void>();

/**
 * Holds background reads back until the returned function is called; holds
 * add up, and the reads go on once the last of them is let go.
 */
export function holdBackgroundReads(): () => void {
  holds += 1;
  if (holds === 1) for (const watcher of [...watchers]) watcher();
  let released = false;
  return () => {
    if (released) return;
    released = true;
    holds -= 1;
    if (holds > 0) return;
    const resumed = waiting;
    waiting = [];
    for (const resume of resumed) resume();
    for (const watcher of [...watchers]) watcher();
  };
}

/** Resolves at once when nothing holds background reads back, else once the last hold is let go. */
export function backgroundReadsMayRun(): Promise<void> {
  if (holds === 0) return Promise.resolve();
  return new Promise((resolve) => waiting.push(resolve));
}

function watchHolds(watcher: () => void): () => void {
  watchers.add(watcher);
  return () => watchers.delete(watcher);
}

/** Whether background reads are held back now; the component renders again when that changes. */
export function useBackgroundReadsHeld(): boolean {
  return useSyncExternalStore(watchHolds, () => holds > 0);
}
