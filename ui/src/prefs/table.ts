// The one table of preference keys: each key's default (whose type is the
// key's type), its allowed values or its integer range, and whether it is
// kept for the user or with the open tree. No other keys exist.

export type PreferenceScope = "user" | "tree";

export interface PreferenceRule<T extends boolean | number | string> {
  default: T;
  scope: PreferenceScope;
  allowed?: readonly T[];
  range?: readonly [number, number];
}

function choice<const A extends readonly string[]>(fallback: A[number], allowed: A): PreferenceRule<A[number]> {
  return { default: fallback, scope: "user", allowed };
}

function flag(fallback: boolean): PreferenceRule<boolean> {
  return { default: fallback, scope: "user" };
}

function text(fallback: string, scope: PreferenceScope = "user"): PreferenceRule<string> {
  return { default: fallback, scope };
}

/** A number of 0 or more; with a range, an integer within it. */
function count(fallback: number, range?: readonly [number, number], scope: PreferenceScope = "user"): PreferenceRule<number> {
  return range ? { default: fallback, scope, range } : { default: fallback, scope };
}

const THEME_IDS = ["system", "light", "dark", "sepia", "slate", "contrast", "contrast-dark"] as const;

export const PREFERENCE_TABLE = {
  "general.interface": choice("modern", ["classic", "modern"]),
  "general.theme": choice("system", THEME_IDS),
  "general.interfaceDensity": choice("comfortable", ["comfortable", "compact"]),
  "general.defaultTreeFolder": text(""),
  "general.defaultWorkspace": choice("last", ["last", "plan", "people", "places", "media", "sources", "publish"]),
  "general.checkPlaceNames": flag(true),
  "general.relationshipDeceased": flag(false),
  "general.cropPortrait": flag(false),
  "general.fastfields.name": flag(true),
  "general.fastfields.sourceTitles": flag(true),
  "general.fastfields.place": flag(true),
  "general.fastfields.description": flag(true),
  "general.factLinked.media": flag(false),
  "general.factLinked.notes": flag(false),
  "general.mediaCaption": flag(true),
  "backup.auto": flag(true),
  "backup.onClose": flag(true),
  "backup.intervalMinutes": count(0),
  "backup.afterEdits": count(0),
  "backup.keep": count(5),
  "backup.folder": text(""),
  "backup.includeMedia": flag(false),
  "dates.displayOrder": choice("dmy", ["dmy", "mdy"]),
  "dates.dayStyle": choice("05", ["05", "5", "05.", "5."]),
  "dates.monthStyle": choice("Mar", ["Mar", "MAR", "March", "MARCH", "03", "3"]),
  "dates.separator": choice(" ", [" ", "-", "/", "."]),
  "dates.inputOrder": choice("dmy", ["dmy", "mdy"]),
  "dates.ancient": choice("BC & AD", ["BC & AD", "BCE & CE"]),
  "dates.labelAbout": choice("Abt.", ["Abt.", "About", "Circa", "Ca.", "Cir."]),
  "dates.labelBefore": choice("Bef.", ["Bef.", "Before"]),
  "dates.labelAfter": choice("Aft.", ["Aft.", "After"]),
  "dates.labelBetween": choice("Bet.", ["Bet.", "Between", "Btw."]),
  "dates.labelEstimated": choice("Est.", ["Est.", "Estimated"]),
  "dates.labelCalculated": choice("Cal.", ["Cal.", "Calculated"]),
  "names.akaAfterMiddle": flag(false),
  "names.akaAsEntry": flag(false),
  "names.useTitles": flag(false),
  "names.marriedNameForFemales": flag(false),
  "names.uppercaseSurnames": flag(false),
  "dates.doubleDateCutoff": count(1752, [0, 9999], "tree"),
  "places.homeCountry": text("", "tree"),
  "warnings.nonCritical": flag(true),
  "warnings.unlikelyDates": flag(true),
  "warnings.infoAlerts": flag(true),
  "warnings.unrecognizedPlace": flag(true),
  "warnings.sortChildren": flag(true),
  "warnings.backupReminder": flag(true),
  "warnings.maxAge": count(120, [80, 200]),
  "warnings.minParentAge": count(13, [5, 30]),
  "warnings.maxMotherAge": count(60, [40, 80]),
  "warnings.maxFatherAge": count(80, [50, 120]),
  "warnings.minMarriageAge": count(13, [5, 30]),
} as const;

export type PreferenceKey = keyof typeof PREFERENCE_TABLE;

export type PreferenceValue<K extends PreferenceKey> =
  (typeof PREFERENCE_TABLE)[K] extends PreferenceRule<infer T> ? T : never;

/** Every preference with its value type. */
export type Preferences = { [K in PreferenceKey]: PreferenceValue<K> };

export type ThemeId = (typeof THEME_IDS)[number];

export const PREFERENCE_KEYS = Object.keys(PREFERENCE_TABLE) as PreferenceKey[];

export function isPreferenceKey(key: string): key is PreferenceKey {
  return Object.hasOwn(PREFERENCE_TABLE, key);
}
