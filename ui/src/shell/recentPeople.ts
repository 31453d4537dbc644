// The people last opened in a tree, kept in the web view's local storage per
// tree, so the home page's "Continue with" still lists them at the next start.

import { readLocal, writeLocal } from "../prefs/localStore";

export interface RecentPerson {
  id: number;
  name: string;
}

const key = (treeId: string) => `quorvel.recentPeople.${treeId}`;

/** The stored recent people of a tree, most recent first; none when unreadable. */
export function readRecentPeople(treeId: string): RecentPerson[] {
  try {
    const stored: unknown = JSON.parse(readLocal(key(treeId)) ?? "[]");
    if (!Array.isArray(stored)) return [];
    return stored.filter(
      (entry): entry is RecentPerson => Number.isInteger(entry?.id) && typeof entry?.name === "string",
    );
  } catch {
    return [];
  }
}

export function storeRecentPeople(treeId: string, people: readonly RecentPerson[]): void {
  writeLocal(key(treeId), JSON.stringify(people));
}
