// The Options dialog's working copy: every preference copied when the
// dialog opens, changed only in memory while the user picks, and compared
// with the stored values when OK is pressed. Restore Defaults resets one
// page's keys; the two keys saved with a tree are left alone while no tree
// is open, since there is nowhere to save them.
import { clampPreferenceNumber } from "../prefs/numbers";
import { allPreferences, defaultPreferences, keyScope } from "../prefs/store";
import { PREFERENCE_KEYS, type PreferenceKey, type Preferences } from "../prefs/table";

export type OptionsPage = "general" | "dates" | "warnings";

export const OPTIONS_PAGES: readonly { id: OptionsPage; label: string; summary: string }[] = [
  { id: "general", label: "General", summary: "Interface, files, backups, editing" },
  { id: "dates", label: "Dates/Names/Places", summary: "Date display and entry, names, places" },
  { id: "warnings", label: "Warnings", summary: "Alerts, indicators and prompts" },
];

const PAGE_PREFIXES: Readonly<Record<OptionsPage, readonly string[]>> = {
  general: ["general.", "backup."],
  dates: ["dates.", "names.", "places."],
  warnings: ["warnings."],
};

function pageOfKey(key: PreferenceKey): OptionsPage {
  return (Object.keys(PAGE_PREFIXES) as OptionsPage[]).find((page) => PAGE_PREFIXES[page].some((prefix) => key.startsWith(prefix)))!;
}

export function copyPreferences(): Preferences {
  return { ...allPreferences() };
}

/** The copy with the page's keys at their defaults. */
export function restoreDefaults(copy: Preferences, page: OptionsPage, treeOpen: boolean): Preferences {
  const next = { ...copy } as Record<PreferenceKey, Preferences[PreferenceKey]>;
  for (const key of PREFERENCE_KEYS)
    if (pageOfKey(key) === page && (treeOpen || keyScope(key) !== "tree")) next[key] = defaultPreferences[key];
  return next as Preferences;
}

/** The keys OK writes: those that differ and may be saved now. */
export function changedPreferences(copy: Preferences, current: Preferences, treeOpen: boolean): Partial<Preferences> {
  const changes: Partial<Record<PreferenceKey, Preferences[PreferenceKey]>> = {};
  for (const key of PREFERENCE_KEYS)
    if (copy[key] !== current[key] && (treeOpen || keyScope(key) !== "tree")) changes[key] = copy[key];
  return changes as Partial<Preferences>;
}

/** The copy with a typed number taken in, or unchanged when the text is no number. */
export function withNumber(copy: Preferences, key: PreferenceKey, text: string): Preferences {
  const value = clampPreferenceNumber(key, text);
  return value === undefined ? copy : ({ ...copy, [key]: value } as Preferences);
}

/** The start-up and consent flags of `launch_preferences`. */
export type LaunchFlags = {
  reopen_last_tree: boolean;
  check_for_updates: boolean;
  share_usage_statistics: boolean;
  send_crash_reports: boolean;
  privacy_prompted: boolean;
  updates_prompted: boolean;
};

export type LaunchChoice = "reopen_last_tree" | "check_for_updates" | "share_usage_statistics" | "send_crash_reports";

/** Ticking a box also records that its question no longer needs asking. */
export function withLaunchFlag(flags: LaunchFlags, choice: LaunchChoice, on: boolean): LaunchFlags {
  const next = { ...flags, [choice]: on };
  if (on && choice === "check_for_updates") next.updates_prompted = true;
  if (on && (choice === "share_usage_statistics" || choice === "send_crash_reports")) next.privacy_prompted = true;
  return next;
}
