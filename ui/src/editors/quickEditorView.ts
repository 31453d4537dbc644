// Which facts the quick editor shows, as the per-tree "info_pane" setting
// keeps them: individual and shared tags, with birth and death (individual)
// and marriage (shared) always present. Stored views come from trees made
// elsewhere, so they are read leniently and resolved against the tree's
// fact types.

export interface QuickEditorView {
  individual: string[];
  shared: string[];
}

export const FIXED_INDIVIDUAL = ["BIRT", "DEAT"] as const;
export const FIXED_SHARED = ["MARR"] as const;
export const DEFAULT_VIEW: QuickEditorView = { individual: [...FIXED_INDIVIDUAL], shared: [...FIXED_SHARED] };
const NEVER_SHOWN = new Set(["NAME", "SEX"]);

function readList(value: unknown, fixed: readonly string[], otherFixed: readonly string[]): string[] {
  const tags: string[] = [];
  for (const entry of Array.isArray(value) ? value : []) {
    if (typeof entry !== "string" || tags.includes(entry) || NEVER_SHOWN.has(entry) || otherFixed.includes(entry)) continue;
    tags.push(entry);
  }
  return [...fixed.filter((tag) => !tags.includes(tag)), ...tags];
}

/** The stored view, or the default for anything unreadable. */
// The setting holds JSON text; text that does not parse reads as the default.
function parsedSetting(stored: unknown): unknown {
  if (typeof stored !== "string") return stored;
  try {
    return JSON.parse(stored);
  } catch {
    return null;
  }
}

export function readQuickEditorView(setting: unknown): QuickEditorView {
  const stored = parsedSetting(setting);
  const object = typeof stored === "object" && stored !== null && !Array.isArray(stored) ? (stored as Record<string, unknown>) : {};
  return {
    individual: readList(object.individual, FIXED_INDIVIDUAL, FIXED_SHARED),
    shared: readList(object.shared, FIXED_SHARED, FIXED_INDIVIDUAL),
  };
}

function sameTags(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((tag, index) => tag === b[index]);
}

/** What is stored for a view: its JSON text, or null when it equals the default. */
export function storedQuickEditorView(view: QuickEditorView): string | null {
  const isDefault = sameTags(view.individual, DEFAULT_VIEW.individual) && sameTags(view.shared, DEFAULT_VIEW.shared);
  return isDefault ? null : JSON.stringify(view);
}

export interface FactTypeRow {
  tag: string;
  name: string;
  fact_class: string;
}

/** A fact type whose class does not begin with "person" belongs to a couple. */
export function isSharedType(type: Pick<FactTypeRow, "fact_class">): boolean {
  return !type.fact_class.startsWith("person");
}

const FIXED_NAMES: Readonly<Record<string, string>> = { BIRT: "Birth", DEAT: "Death", MARR: "Marriage" };

/** The view's tags with their names; tags without a type of the right kind are dropped. */
export function resolveQuickEditorView(
  view: QuickEditorView,
  types: readonly FactTypeRow[],
): { individual: { tag: string; name: string }[]; shared: { tag: string; name: string }[] } {
  const resolve = (tags: readonly string[], shared: boolean) =>
    tags.flatMap((tag) => {
      if (FIXED_NAMES[tag]) return [{ tag, name: FIXED_NAMES[tag]! }];
      const type = types.find((each) => each.tag === tag && isSharedType(each) === shared);
      return type ? [{ tag, name: type.name }] : [];
    });
  return { individual: resolve(view.individual, false), shared: resolve(view.shared, true) };
}
