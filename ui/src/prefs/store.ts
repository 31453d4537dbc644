// The preferences store. Reads come from memory at once and never wait for
// the back end; writes are validated, sent (user keys to the user
// preferences, the two tree keys to the open tree's settings) and only then
// kept. The user values are mirrored in local storage so that the first
// screen already shows the user's theme, interface and date order.
import { invokeIfAvailable } from "../api/bridge";
import { readLocal, removeLocal, writeLocal } from "./localStore";
import {
  isPreferenceKey,
  PREFERENCE_KEYS,
  PREFERENCE_TABLE,
  type PreferenceKey,
  type PreferenceRule,
  type Preferences,
  type PreferenceScope,
  type PreferenceValue,
} from "./table";

const MIRROR_KEY = "quorvel-preferences";
const DATE_INPUT_KEY = "quorvel-date-input";
const DATE_WARNINGS_KEY = "quorvel-date-warnings";
const EARLIER_THEME_KEY = "vantrelo-theme";
const TREE_SETTING_PREFIX = "pref.";

/** Kept locally first: a back end that lacks them receives the local value. */
const LOCAL_FIRST_KEYS = ["dates.inputOrder", "warnings.unlikelyDates", "general.theme", "general.interface"] as const;

/** Stored as they are even when they equal the default. */
const ALWAYS_STORED: ReadonlySet<string> = new Set(["general.interface", "general.theme"]);

type StoredValues = Record<string, unknown>;

// The user values may also hold keys the table does not know; they are
// kept and mirrored, never read.
let userValues: StoredValues = {};
let treeValues: StoredValues = {};
let version = 0;
let treeLoad = 0;
const subscribers = new Set<() => void>();

function ruleOf(key: PreferenceKey): PreferenceRule<boolean | number | string> {
  return PREFERENCE_TABLE[key];
}

function isValid(key: PreferenceKey, value: unknown): boolean {
  const rule = ruleOf(key);
  if (value === undefined || value === null || typeof value !== typeof rule.default) return false;
  if (typeof value === "number") {
    if (!Number.isFinite(value) || value < 0) return false;
    if (rule.range) return Number.isInteger(value) && value >= rule.range[0] && value <= rule.range[1];
  }
  if (rule.allowed) return (rule.allowed as readonly unknown[]).includes(value);
  return true;
}

function announce(): void {
  version += 1;
  for (const subscriber of [...subscribers]) subscriber();
}

function asObject(value: unknown): StoredValues | undefined {
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as StoredValues) : undefined;
}

function writeMirror(): void {
  writeLocal(MIRROR_KEY, JSON.stringify(userValues));
  writeLocal(DATE_INPUT_KEY, getPreference("dates.inputOrder"));
  writeLocal(DATE_WARNINGS_KEY, getPreference("warnings.unlikelyDates") ? "on" : "off");
}

/** The effective value: the stored one when it is valid, else the default. */
export function getPreference<K extends PreferenceKey>(key: K): PreferenceValue<K>;
export function getPreference(key: string): boolean | number | string | undefined;
export function getPreference(key: string): boolean | number | string | undefined {
  if (!isPreferenceKey(key)) return undefined;
  const rule = ruleOf(key);
  const stored = (rule.scope === "tree" ? treeValues : userValues)[key];
  return isValid(key, stored) ? (stored as boolean | number | string) : rule.default;
}

export function allPreferences(): Preferences {
  return Object.fromEntries(PREFERENCE_KEYS.map((key) => [key, getPreference(key)])) as Preferences;
}

export const defaultPreferences: Readonly<Preferences> = Object.freeze(
  Object.fromEntries(PREFERENCE_KEYS.map((key) => [key, ruleOf(key).default])) as Preferences,
);

export function allowedValues<K extends PreferenceKey>(key: K): readonly PreferenceValue<K>[] {
  return (ruleOf(key).allowed ?? []) as readonly PreferenceValue<K>[];
}

export function valueRange(key: PreferenceKey): readonly [number, number] | undefined {
  return ruleOf(key).range;
}

export function keyScope(key: PreferenceKey): PreferenceScope {
  return ruleOf(key).scope;
}

/** Calls `subscriber` after every change of any preference. */
export function subscribePreferences(subscriber: () => void): () => void {
  subscribers.add(subscriber);
  return () => subscribers.delete(subscriber);
}

/** Raised by one on every change; what the hooks compare. */
export function preferencesVersion(): number {
  return version;
}

/**
 * Reads the local mirror, taking over the earlier product's theme once.
 * Runs when the module loads, before any screen is drawn.
 */
export function initPreferences(): void {
  let values: StoredValues = {};
  try {
    values = asObject(JSON.parse(readLocal(MIRROR_KEY) ?? "{}")) ?? {};
  } catch {
    values = {};
  }
  const dateInput = readLocal(DATE_INPUT_KEY);
  if (dateInput !== null && !Object.hasOwn(values, "dates.inputOrder")) values["dates.inputOrder"] = dateInput;
  const dateWarnings = readLocal(DATE_WARNINGS_KEY);
  if (dateWarnings !== null && !Object.hasOwn(values, "warnings.unlikelyDates"))
    values["warnings.unlikelyDates"] = dateWarnings !== "off";
  const earlierTheme = readLocal(EARLIER_THEME_KEY);
  if (earlierTheme !== null) {
    if (!Object.hasOwn(values, "general.theme")) values["general.theme"] = earlierTheme === "dark" ? "dark" : "light";
    if (!Object.hasOwn(values, "general.interface")) values["general.interface"] = "classic";
  }
  userValues = values;
  treeValues = {};
  if (earlierTheme !== null) {
    writeMirror();
    removeLocal(EARLIER_THEME_KEY);
  }
  announce();
}

/** Takes the user preferences of the back end, once, at start. */
export async function loadUserPreferences(): Promise<void> {
  let answer: StoredValues | undefined;
  try {
    answer = asObject(await invokeIfAvailable("user_preferences"));
  } catch {
    return;
  }
  if (!answer) return;
  const carried: StoredValues = {};
  for (const key of LOCAL_FIRST_KEYS)
    if (!Object.hasOwn(answer, key) && Object.hasOwn(userValues, key)) carried[key] = userValues[key];
  userValues = { ...answer, ...carried };
  if (Object.keys(carried).length > 0) {
    try {
      await invokeIfAvailable("set_user_preferences", { values: carried });
    } catch {
      // The local value still counts; the back end gets it with the next write.
    }
  }
  writeMirror();
  announce();
}

function treeKeys(): PreferenceKey[] {
  return PREFERENCE_KEYS.filter((key) => keyScope(key) === "tree");
}

/** Reads the tree-scoped keys of the tree now open in this window. */
export async function loadTreePreferences(): Promise<void> {
  const load = ++treeLoad;
  const loaded: StoredValues = {};
  await Promise.all(
    treeKeys().map(async (key) => {
      try {
        const text = await invokeIfAvailable("ui_setting_get", { name: TREE_SETTING_PREFIX + key });
        if (typeof text === "string") loaded[key] = JSON.parse(text);
      } catch {
        // A failed read or a broken value leaves the key at its default.
      }
    }),
  );
  // A newer load, or the tree closing, overtook this one.
  if (load !== treeLoad) return;
  treeValues = loaded;
  announce();
}

export function clearTreePreferences(): void {
  treeLoad += 1;
  treeValues = {};
  announce();
}

/**
 * Validates and stores several keys at once. Fails, sending nothing, with
 * "Unknown preference: " or "Invalid value for " followed by the key; a
 * refused call fails it with the back end's text and keeps memory as it was.
 */
export async function setPreferences(changes: Partial<Preferences>): Promise<void> {
  const userChanges: StoredValues = {};
  const treeChanges: [PreferenceKey, unknown][] = [];
  for (const [key, value] of Object.entries(changes)) {
    if (!isPreferenceKey(key)) throw `Unknown preference: ${key}`;
    if (!isValid(key, value)) throw `Invalid value for ${key}`;
    const stored = value === ruleOf(key).default && !ALWAYS_STORED.has(key) ? null : value;
    if (keyScope(key) === "tree") treeChanges.push([key, stored]);
    else userChanges[key] = stored;
  }
  if (Object.keys(userChanges).length > 0) await invokeIfAvailable("set_user_preferences", { values: userChanges });
  for (const [key, stored] of treeChanges)
    await invokeIfAvailable("ui_setting_set", {
      name: TREE_SETTING_PREFIX + key,
      value: stored === null ? null : JSON.stringify(stored),
    });

  const apply = (target: StoredValues, key: string, stored: unknown) => {
    if (stored === null) delete target[key];
    else target[key] = stored;
  };
  userValues = { ...userValues };
  for (const [key, stored] of Object.entries(userChanges)) apply(userValues, key, stored);
  treeValues = { ...treeValues };
  for (const [key, stored] of treeChanges) apply(treeValues, key, stored);
  writeMirror();
  announce();
}

initPreferences();
