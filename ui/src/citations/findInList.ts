// Finding as one types in a manager's list: the record whose label starts
// with the text, else the first that holds it.

/** The first label starting with the typed text, else the first containing it; nothing for an empty text. */
export function findInList<T>(items: readonly T[], label: (item: T) => string, typed: string): T | undefined {
  const text = typed.trim().toLowerCase();
  if (!text) return undefined;
  return items.find((item) => label(item).toLowerCase().startsWith(text)) ?? items.find((item) => label(item).toLowerCase().includes(text));
}
