// The window's person history: the persons selected, in order, with the
// position of the one on show. Back and forward move the position; a new
// selection drops what lay ahead of it.

export interface PersonHistory {
  ids: number[];
  /** -1 when the history is empty. */
  position: number;
}

export const HISTORY_LIMIT = 100;
export const EMPTY_HISTORY: PersonHistory = { ids: [], position: -1 };

/** The history after selecting `id`: unchanged when it is the entry on show. */
export function pushHistory(history: PersonHistory, id: number): PersonHistory {
  if (history.ids[history.position] === id) return history;
  const ids = [...history.ids.slice(0, history.position + 1), id].slice(-HISTORY_LIMIT);
  return { ids, position: ids.length - 1 };
}

/**
 * The history without the persons that no longer exist, neighbouring equal
 * entries collapsed, and the position moved back by one for every entry
 * removed at or before it.
 */
export function cleanHistory(history: PersonHistory, exists: (id: number) => boolean): PersonHistory {
  const ids: number[] = [];
  let position = history.position;
  history.ids.forEach((id, index) => {
    if (exists(id) && ids[ids.length - 1] !== id) ids.push(id);
    else if (index <= history.position) position -= 1;
  });
  if (ids.length === history.ids.length) return history;
  return { ids, position: ids.length ? Math.min(Math.max(position, 0), ids.length - 1) : -1 };
}
