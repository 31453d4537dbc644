// The seven colour themes and how one becomes the page's look: a base
// (light or dark, which also picks the form controls' colour scheme) and
// an optional variant with a palette of its own. "System" follows the
// computer's appearance while the page runs.
import { getPreference, subscribePreferences } from "../prefs/store";
import type { ThemeId } from "../prefs/table";

type ThemeBase = "light" | "dark";
type ThemeVariant = "sepia" | "slate" | "contrast";

export interface ThemeEntry {
  id: ThemeId;
  label: string;
  /** Null for "system", which follows the computer. */
  base: ThemeBase | null;
  variant: ThemeVariant | null;
}

/** In the order of the Theme select. */
export const THEMES: readonly ThemeEntry[] = [
  { id: "system", label: "System", base: null, variant: null },
  { id: "light", label: "Light", base: "light", variant: null },
  { id: "dark", label: "Dark", base: "dark", variant: null },
  { id: "sepia", label: "Sepia", base: "light", variant: "sepia" },
  { id: "slate", label: "Slate", base: "dark", variant: "slate" },
  { id: "contrast", label: "High Contrast Light", base: "light", variant: "contrast" },
  { id: "contrast-dark", label: "High Contrast Dark", base: "dark", variant: "contrast" },
];

export interface ResolvedTheme {
  base: ThemeBase;
  variant: ThemeVariant | null;
}

const DARK_QUERY = "(prefers-color-scheme: dark)";

function darkQuery(): MediaQueryList | undefined {
  return typeof window !== "undefined" && typeof window.matchMedia === "function" ? window.matchMedia(DARK_QUERY) : undefined;
}

/** Where the query cannot be asked, the computer counts as light. */
function systemPrefersDark(): boolean {
  return darkQuery()?.matches ?? false;
}

/** An unknown id counts as "system". */
export function resolveTheme(id: string, prefersDark = systemPrefersDark()): ResolvedTheme {
  const entry = THEMES.find((theme) => theme.id === id) ?? THEMES[0]!;
  return { base: entry.base ?? (prefersDark ? "dark" : "light"), variant: entry.variant };
}

export function applyTheme(theme: ResolvedTheme, root: HTMLElement = document.documentElement): void {
  root.dataset.theme = theme.base;
  if (theme.variant) root.dataset.themeVariant = theme.variant;
  else delete root.dataset.themeVariant;
}

/** Writes the stored theme, interface and density onto the root element. */
function applyAppearance(root: HTMLElement = document.documentElement): void {
  applyTheme(resolveTheme(getPreference("general.theme")), root);
  root.dataset.interface = getPreference("general.interface");
  root.dataset.density = getPreference("general.interfaceDensity");
}

/**
 * Applies the appearance now and again whenever a preference or the
 * computer's light or dark appearance changes; gives the function that
 * stops following them.
 */
export function followAppearance(root: HTMLElement = document.documentElement): () => void {
  const apply = () => applyAppearance(root);
  apply();
  const stopPreferences = subscribePreferences(apply);
  const query = darkQuery();
  query?.addEventListener("change", apply);
  return () => {
    stopPreferences();
    query?.removeEventListener("change", apply);
  };
}
