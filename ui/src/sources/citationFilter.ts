// The citations list of the Sources workspace: which citations a typed
// filter keeps, how the arrow keys of its find box step through them, and
// the question asked before one is deleted.
import { citationLabel, type ListedCitation } from "../citations/referenceNote";

/** The citations whose short label or citation text holds the filter text, in list order. */
export function filterCitations<T extends ListedCitation>(citations: readonly T[], filter: string): T[] {
  const text = filter.toLowerCase();
  if (!text) return [...citations];
  return citations.filter((citation) => `${citationLabel(citation)} ${citation.comment ?? ""}`.toLowerCase().includes(text));
}

/** The entry after (or before) the selected one, wrapping at the ends; with nothing selected, next is the first. */
export function stepThrough<T extends { id: number }>(items: readonly T[], selectedId: number | null, forward: boolean): T | undefined {
  if (items.length === 0) return undefined;
  const at = items.findIndex((item) => item.id === selectedId);
  if (at < 0) return forward ? items[0] : items[items.length - 1];
  return items[(at + (forward ? 1 : items.length - 1)) % items.length];
}

/** The find box shows once the list is long enough to need it, and stays while it filters. */
export function showsCitationFind(count: number, filter: string): boolean {
  return count > 4 || filter !== "";
}

/** "Delete this source citation? It is attached to N facts. You can undo this with Ctrl+Z." */
export function deleteCitationQuestion(attachedTo: number): string {
  const attached = attachedTo > 0 ? ` It is attached to ${attachedTo} fact${attachedTo === 1 ? "" : "s"}.` : "";
  return `Delete this source citation?${attached} You can undo this with Ctrl+Z.`;
}
