import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { applyTheme, followAppearance, resolveTheme } from "../../../src/theme/themes";
import { initPreferences, setPreferences } from "../../../src/prefs/store";

const palettes = readFileSync(join(__dirname, "../../../src/theme/palettes.css"), "utf8");
const tokens = readFileSync(join(__dirname, "../../../src/theme/tokens.css"), "utf8");

// The custom properties each rule block of a style sheet sets, by selector.
function blocks(css: string): Map<string, Map<string, string>> {
  const found = new Map<string, Map<string, string>>();
  for (const [, selector, body] of css.replace(/\/\*[\s\S]*?\*\//g, "").matchAll(/([^{}]+)\{([^}]*)\}/g)) {
    const properties = new Map<string, string>();
    for (const [, name, value] of body!.matchAll(/(--[\w-]+):\s*([^;]+);/g)) properties.set(name!, value!.trim());
    found.set(selector!.trim().replace(/\s+/g, " "), properties);
  }
  return found;
}

describe("resolveTheme", () => {
  it.each([
    ["system", false, { base: "light", variant: null }],
    ["system", true, { base: "dark", variant: null }],
    ["light", true, { base: "light", variant: null }],
    ["sepia", true, { base: "light", variant: "sepia" }],
    ["slate", false, { base: "dark", variant: "slate" }],
    ["contrast", true, { base: "light", variant: "contrast" }],
    ["contrast-dark", false, { base: "dark", variant: "contrast" }],
    ["no-such-theme", true, { base: "dark", variant: null }],
  ])("%s with a dark computer %s", (id, dark, expected) => expect(resolveTheme(id, dark)).toEqual(expected));

  it("sets the base and removes a variant that the theme lacks", () => {
    const root = document.createElement("html");
    applyTheme({ base: "dark", variant: "slate" }, root);
    expect([root.dataset.theme, root.dataset.themeVariant]).toEqual(["dark", "slate"]);
    applyTheme({ base: "light", variant: null }, root);
    expect(root.hasAttribute("data-theme-variant")).toBe(false);
  });
});

describe("following the appearance", () => {
  let dark = false;
  const changeListeners = new Set<() => void>();
  beforeEach(() => {
    localStorage.clear();
    initPreferences();
    vi.stubGlobal("matchMedia", (query: string) => ({
      media: query,
      get matches() {
        return dark;
      },
      addEventListener: (_: string, listener: () => void) => changeListeners.add(listener),
      removeEventListener: (_: string, listener: () => void) => changeListeners.delete(listener),
    }));
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    dark = false;
  });

  it("turns a System page dark when the computer does, and Slate stays dark", async () => {
    const root = document.createElement("html");
    const stop = followAppearance(root);
    expect([root.dataset.theme, root.dataset.interface, root.dataset.density]).toEqual(["light", "modern", "comfortable"]);
    dark = true;
    changeListeners.forEach((listener) => listener());
    expect(root.dataset.theme).toBe("dark");

    await setPreferences({ "general.theme": "slate", "general.interface": "classic" });
    dark = false;
    changeListeners.forEach((listener) => listener());
    expect([root.dataset.theme, root.dataset.themeVariant, root.dataset.interface]).toEqual(["dark", "slate", "classic"]);
    stop();
    expect(changeListeners.size).toBe(0);
  });
});

describe("the palettes", () => {
  const sheet = blocks(palettes);
  const selectors = [...sheet.keys()];

  it("give all six palettes the same tokens", () => {
    expect(selectors).toHaveLength(6);
    const names = selectors.map((selector) => [...sheet.get(selector)!.keys()].join(","));
    expect(new Set(names).size).toBe(1);
    expect(sheet.get(selectors[0]!)!.size).toBe(53 + 29);
  });

  it("make High Contrast Dark's modern accent yellow on black with a dark-yellow soft accent", () => {
    const contrastDark = sheet.get(':root[data-theme="dark"][data-theme-variant="contrast"]')!;
    expect([contrastDark.get("--m-accent"), contrastDark.get("--m-bg"), contrastDark.get("--m-accent-soft")]).toEqual([
      "#ffe14d",
      "#000000",
      "#3a3300",
    ]);
    const modern = blocks(tokens).get('html:root[data-interface="modern"][data-theme]')!;
    expect([modern.get("--accent"), modern.get("--selected-bg"), modern.get("--female")]).toEqual([
      "var(--m-accent)",
      "var(--m-accent-soft)",
      "var(--m-neutral-person)",
    ]);
  });
});
