// The tree's saved charts ("publish.saved_charts") and books
// ("publish.saved_books") as Publish lists them: each entry with a text
// name, its id (the name when missing) and kind. The stored entry is kept
// whole, so that writing a list back never loses what the chart viewer or
// the book composer stored in it.
export const SAVED_CHARTS_SETTING = "publish.saved_charts";
export const SAVED_BOOKS_SETTING = "publish.saved_books";

export interface SavedPublication {
  id: string;
  name: string;
  kind: string;
  raw: Record<string, unknown>;
}

export function parseSavedPublications(stored: string | null | undefined): SavedPublication[] {
  let value: unknown;
  try {
    value = JSON.parse(stored ?? "");
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  return value.flatMap((entry): SavedPublication[] => {
    if (typeof entry !== "object" || entry === null || Array.isArray(entry)) return [];
    const raw = entry as Record<string, unknown>;
    if (typeof raw.name !== "string") return [];
    const id = typeof raw.id === "string" || typeof raw.id === "number" ? String(raw.id) : raw.name;
    return [{ id, name: raw.name, kind: typeof raw.kind === "string" ? raw.kind : "", raw }];
  });
}
