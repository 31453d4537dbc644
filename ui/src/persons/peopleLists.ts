// The person lists the People workspace keeps besides the selection: the
// bookmarks (a tree setting), the visits of this session and the home
// person, with the persons deleted since then hidden once the back end has
// said which still exist.
import { useCallback, useEffect, useMemo, useState } from "react";
import { invoke } from "../api/bridge";
import { useCommandQuery } from "../api/hooks";
import type { PersonRef } from "./personTypes";

const HISTORY_LIMIT = 40;

function isPersonRef(value: unknown): value is PersonRef {
  const entry = value as PersonRef;
  return typeof value === "object" && value !== null && typeof entry.id === "number" && typeof entry.name === "string";
}

/** The stored bookmarks; anything unreadable counts as none. */
function parseBookmarks(text: unknown): PersonRef[] {
  if (typeof text !== "string" || text === "") return [];
  try {
    const parsed: unknown = JSON.parse(text);
    return Array.isArray(parsed) ? parsed.filter(isPersonRef) : [];
  } catch {
    return [];
  }
}

/** Adds the person at the end, or removes it when it is already there. */
function toggledBookmark(list: readonly PersonRef[], entry: PersonRef): PersonRef[] {
  return list.some((item) => item.id === entry.id) ? list.filter((item) => item.id !== entry.id) : [...list, entry];
}

/** The visits with a new one at the front, each person once, at most 40. */
export function withVisit(history: readonly PersonRef[], entry: PersonRef): PersonRef[] {
  return [entry, ...history.filter((item) => item.id !== entry.id)].slice(0, HISTORY_LIMIT);
}

export interface PeopleLists {
  bookmarks: PersonRef[];
  history: PersonRef[];
  homeId: number | null;
  isBookmarked: (id: number) => boolean;
  toggleBookmark: (entry: PersonRef) => Promise<void>;
  setHome: (id: number) => Promise<void>;
  visit: (entry: PersonRef) => void;
}

export function usePeopleLists(revision: number): PeopleLists {
  const [history, setHistory] = useState<PersonRef[]>([]);
  const stored = useCommandQuery<string | null>("ui_setting_get", { name: "bookmarks" }, revision);
  const home = useCommandQuery<number | null>("home_person", {}, revision);
  const bookmarks = useMemo(() => parseBookmarks(stored.data), [stored.data]);

  const ids = useMemo(() => [...new Set([...bookmarks, ...history].map((entry) => entry.id))].sort((a, b) => a - b), [bookmarks, history]);
  const [existing, setExisting] = useState<{ key: string; ids: Set<number> } | null>(null);
  const idsKey = `${ids.join(",")}|${revision}`;
  useEffect(() => {
    if (ids.length === 0) return;
    let current = true;
    invoke("existing_persons", { ids }).then(
      (answer) => current && setExisting({ key: idsKey, ids: new Set(answer as number[]) }),
      () => {},
    );
    return () => {
      current = false;
    };
  }, [idsKey, ids]);
  // Until the answer for these very ids is in, every entry is shown.
  const keep = (entry: PersonRef) => existing?.key !== idsKey || existing.ids.has(entry.id);

  const { refresh: refreshBookmarks } = stored;
  const toggleBookmark = useCallback(
    async (entry: PersonRef) => {
      const next = toggledBookmark(bookmarks, entry);
      await invoke("ui_setting_set", { name: "bookmarks", value: next.length === 0 ? null : JSON.stringify(next) });
      refreshBookmarks();
    },
    [bookmarks, refreshBookmarks],
  );
  const { refresh: refreshHome } = home;
  const setHome = useCallback(async (id: number) => {
    await invoke("ui_setting_set", { name: "home_person", value: String(id) });
    refreshHome();
  }, [refreshHome]);
  const visit = useCallback((entry: PersonRef) => setHistory((previous) => withVisit(previous, entry)), []);

  return {
    bookmarks: bookmarks.filter(keep),
    history: history.filter(keep),
    homeId: typeof home.data === "number" ? home.data : null,
    isBookmarked: (id) => bookmarks.some((entry) => entry.id === id),
    toggleBookmark,
    setHome,
    visit,
  };
}
