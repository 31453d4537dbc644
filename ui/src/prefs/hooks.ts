// The preferences as React reads them: every reader re-renders on each
// change, through React's external-store facility.
import { useCallback, useSyncExternalStore } from "react";
import { getPreference, preferencesVersion, setPreferences, subscribePreferences } from "./store";
import type { PreferenceKey, Preferences, PreferenceValue } from "./table";

/** Re-renders its component on every change of any preference. */
export function usePreferencesVersion(): number {
  return useSyncExternalStore(subscribePreferences, preferencesVersion, preferencesVersion);
}

/** The key's effective value and a setter that stores that one key. */
export function usePreference<K extends PreferenceKey>(
  key: K,
): [PreferenceValue<K>, (value: PreferenceValue<K>) => Promise<void>] {
  usePreferencesVersion();
  const set = useCallback(
    (value: PreferenceValue<K>) => setPreferences({ [key]: value } as Partial<Preferences>),
    [key],
  );
  return [getPreference(key), set];
}
