// The copied citation: one per window for the life of the page. Every
// Paste button subscribes, so copying in one panel enables Paste in all of
// them. A paste is refused before the back end is asked when the window
// now holds another tree than the one the citation was copied from.
import { useSyncExternalStore } from "react";
import type { JsonValue, LinkTarget } from "../api/commands";

export interface CopiedCitation {
  citationId: number;
  treeId: string;
  data: JsonValue;
  certainty: number;
}

export const PASTE_OTHER_TREE = "Copy a citation from the current tree first.";

let copied: CopiedCitation | null = null;
const listeners = new Set<() => void>();

function publish(next: CopiedCitation | null) {
  copied = next;
  for (const listener of listeners) listener();
}

function copiedCitation(): CopiedCitation | null {
  return copied;
}

export function clearCopiedCitation() {
  publish(null);
}

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useCopiedCitation(): CopiedCitation | null {
  return useSyncExternalStore(subscribe, copiedCitation, copiedCitation);
}

/** What copying and pasting ask of the back end. */
export interface ClipboardBackend {
  copyCitationData: (args: { id: number }) => Promise<unknown>;
  treeInfo: () => Promise<unknown>;
  pasteCitation: (args: { id: number; data: JsonValue; expectedTreeId: string; target: LinkTarget | null; certainty: number }) => Promise<number>;
}

export async function copyCitation(backend: ClipboardBackend, citationId: number, certainty: number | null | undefined): Promise<void> {
  const answer = (await backend.copyCitationData({ id: citationId })) as { data: JsonValue; tree_id: string };
  publish({ citationId, treeId: answer.tree_id, data: answer.data, certainty: certainty ?? 0 });
}

/** Pastes the copied citation onto the target (or unlinked); answers the new citation's id. */
export async function pasteCopiedCitation(backend: ClipboardBackend, target: LinkTarget | null): Promise<number> {
  const clip = copied;
  if (!clip) throw new Error(PASTE_OTHER_TREE);
  const info = (await backend.treeInfo()) as { tree_id?: string };
  if (info.tree_id !== clip.treeId) {
    publish(null);
    throw new Error(PASTE_OTHER_TREE);
  }
  return backend.pasteCitation({ id: clip.citationId, data: clip.data, expectedTreeId: clip.treeId, target, certainty: clip.certainty });
}
