// The two switches that let the map and the location search use the
// internet, and the map style. Both switches are off until the user turns
// them on: only the literal value true counts. The object lives in local
// storage and every reader re-renders when it changes.
import { useSyncExternalStore } from "react";
import { readLocal, writeLocal } from "../prefs/localStore";

export type MapStyle = "themed" | "standard" | "satellite";

export interface OnlineServices {
  onlineTiles: boolean;
  onlineSearch: boolean;
  mapStyle: MapStyle;
}

export const ONLINE_SERVICES_KEY = "quorvel-place-online-services";

export const MAP_STYLES: readonly { value: MapStyle; label: string; title: string }[] = [
  { value: "themed", label: "Themed", title: "The offline base map in the colours of the app theme" },
  { value: "standard", label: "Standard", title: "A conventional light map; the online street map when online map tiles are on" },
  { value: "satellite", label: "Satellite", title: "Aerial imagery; needs online map tiles" },
];

const isMapStyle = (value: unknown): value is MapStyle => MAP_STYLES.some((style) => style.value === value);

/** Reads a stored text; anything unreadable gives the defaults. */
export function readOnlineServices(text: string | null): OnlineServices {
  let stored: Record<string, unknown> = {};
  try {
    const parsed: unknown = text === null ? {} : JSON.parse(text);
    if (parsed && typeof parsed === "object" && !Array.isArray(parsed)) stored = parsed as Record<string, unknown>;
  } catch {
    stored = {};
  }
  const onlineTiles = stored.onlineTiles === true;
  const onlineSearch = stored.onlineSearch === true;
  const mapStyle = isMapStyle(stored.mapStyle) ? stored.mapStyle : onlineTiles ? "standard" : "themed";
  return { onlineTiles, onlineSearch, mapStyle };
}

const listeners = new Set<() => void>();
let current: OnlineServices | null = null;

export function onlineServices(): OnlineServices {
  current ??= readOnlineServices(readLocal(ONLINE_SERVICES_KEY));
  return current;
}

export function setOnlineServices(change: Partial<OnlineServices>): void {
  current = { ...onlineServices(), ...change };
  writeLocal(ONLINE_SERVICES_KEY, JSON.stringify(current));
  for (const listener of listeners) listener();
}

/** Forgets the object read, so the next reader takes it from storage again. */
export function reloadOnlineServices(): void {
  current = null;
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useOnlineServices(): OnlineServices {
  return useSyncExternalStore(subscribe, onlineServices, onlineServices);
}
