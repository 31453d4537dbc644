// What the automatic location has found for each place of the tree on show
// since the page loaded: which places were already looked up, and the state
// each lookup left. It outlives place changes and workspace visits, but not
// the page or a switch to another tree.
import { useSyncExternalStore } from "react";
import { coalesced } from "../kit/coalesced";
import type { AutoLocationState } from "../geo/locationMatch";

// Looked up by a bulk run: such a place no longer counts as unmapped. A
// place only viewed is looked up too, but apart: viewing changes no count.
const lookedUp = new Set<number>();
const shown = new Set<number>();
const states = new Map<number, AutoLocationState>();
const listeners = new Set<() => void>();
let version = 0;

// A bulk run changes a state per place; the screens follow a few times a second.
export const SCREEN_FOLLOWS_MS = 100;
const notify = coalesced(() => {
  for (const listener of listeners) listener();
}, SCREEN_FOLLOWS_MS);

function changed() {
  version += 1;
  notify();
}

export function wasLookedUp(id: number): boolean {
  return lookedUp.has(id);
}

export function markLookedUp(id: number): void {
  lookedUp.add(id);
  changed();
}

/** An abandoned lookup: the place may be tried again. */
export function releaseLookup(id: number): void {
  lookedUp.delete(id);
  changed();
}

export function wasShown(id: number): boolean {
  return shown.has(id);
}

export function markShown(id: number): void {
  shown.add(id);
}

/** An abandoned lookup of a viewed place: it may be tried again. */
export function releaseShown(id: number): void {
  shown.delete(id);
}

export function autoState(id: number): AutoLocationState | undefined {
  return states.get(id);
}

export function recordAutoState(id: number, state: AutoLocationState): void {
  states.set(id, state);
  changed();
}

export function forgetAutoLocations(): void {
  lookedUp.clear();
  shown.clear();
  states.clear();
  changed();
}

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Re-renders the caller whenever any place's automatic location changes. */
export function useAutoLocations(): number {
  return useSyncExternalStore(subscribe, () => version, () => version);
}
