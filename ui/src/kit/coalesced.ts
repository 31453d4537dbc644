// Screen updates asked for faster than anyone can read them: a run that
// reports after every one of a thousand quick steps would otherwise draw its
// whole page a thousand times, and spend on drawing the time its steps need.

/** A function that runs `task` once, `delayMs` after the first of any number of calls made meanwhile. */
export function coalesced(task: () => void, delayMs: number): () => void {
  let pending = false;
  return () => {
    if (pending) return;
    pending = true;
    setTimeout(() => {
      pending = false;
      task();
    }, delayMs);
  };
}
