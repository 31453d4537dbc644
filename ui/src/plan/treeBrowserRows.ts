// Which trees the Tree Browser lists and in what order.

export interface TreeBrowserEntry {
  path: string;
  name: string;
  folder: string;
  exists: boolean;
  size: number | null;
  modified: number | null;
  opened_at: number | null;
  recent: boolean;
  open: boolean;
}

export type TreeBrowserTab = "recent" | "all";
export type TreeBrowserSort = "opened" | "name" | "size";

export function treeBrowserRows(
  entries: readonly TreeBrowserEntry[],
  tab: TreeBrowserTab,
  find: string,
  sort: TreeBrowserSort,
): TreeBrowserEntry[] {
  const wanted = find.trim().toLowerCase();
  const rows = entries.filter(
    (entry) => (tab === "all" || entry.recent) && (wanted === "" || `${entry.name}\n${entry.path}`.toLowerCase().includes(wanted)),
  );
  // The back end lists recent trees most recent first already.
  if (tab === "recent" && sort === "opened") return rows;
  const sorted = [...rows];
  if (sort === "name") sorted.sort((a, b) => a.name.localeCompare(b.name));
  else if (sort === "size") sorted.sort((a, b) => (b.size ?? -1) - (a.size ?? -1));
  else sorted.sort((a, b) => (b.opened_at ?? b.modified ?? 0) - (a.opened_at ?? a.modified ?? 0));
  return sorted;
}
