// Text contrast in every theme of both interfaces, each chosen through
// View › Theme as a person would: axe-core's color-contrast rule on every
// workspace, and the selected states measured one by one (pressed view
// buttons, the selected index, place and fact rows, the current workspace),
// which axe often passes over: a state it cannot resolve counts as unseen,
// not as passed. Text needs 4.5:1, large text 3:1 (WCAG 1.4.3). In each
// theme the first Tab stops of the People workspace (menu bar, workspace
// strip or top bar, tree tools) show a focus ring that stands out by 3:1.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { measure, openQuorvel, runMenu, screenshot, treeShown } from "./harness.mjs";
import { tabThrough } from "./focusVisible.mjs";

const FOCUS_STOPS = 16;
const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
// Each theme's label with the base and variant the page takes from it
// (System takes Light's or Dark's palette).
const THEMES = [
  ["Light", "light", undefined],
  ["Dark", "dark", undefined],
  ["Sepia", "light", "sepia"],
  ["Slate", "dark", "slate"],
  ["High Contrast Light", "light", "contrast"],
  ["High Contrast Dark", "dark", "contrast"],
];

// Each screen, opened from where the one before it left off, with a selected
// state on show where the screen has one.
const SCREENS = [
  ["plan", (page) => workspace(page, 1)],
  ["people", (page) => workspace(page, 2)],
  ["places", async (page) => {
    await workspace(page, 3);
    await page.locator(".places-list__record").first().click();
    await page.locator('.places-list__record[aria-selected="true"]').waitFor();
  }],
  ["media", (page) => workspace(page, 4)],
  ["sources", (page) => workspace(page, 5)],
  ["publish", (page) => workspace(page, 6)],
];

// The classic person view's fact grid, with a fact row selected.
const CLASSIC_FACTS = ["person-facts", async (page) => {
  await workspace(page, 2);
  await page.getByRole("tablist", { name: "People views" }).getByRole("tab", { name: "Person", exact: true }).click();
  await page.locator(".facts-grid tr", { hasText: "Birth" }).first().click();
  await page.locator(".facts-grid tr.selected").waitFor();
}];

async function workspace(page, digit) {
  await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
  await page.keyboard.press(`Control+${digit}`);
  await page.mouse.move(1270, 790);
  await page.waitForFunction(() => document.querySelector("[role=status]")?.textContent !== "Working…");
}

/** The nodes axe's color-contrast rule finds too faint, as "target (ratio)". */
async function axeContrast(page) {
  if (!(await page.evaluate(() => typeof window.axe === "object"))) await page.evaluate(axeSource);
  const found = await page.evaluate(() => window.axe.run(document, { runOnly: { type: "rule", values: ["color-contrast"] }, resultTypes: ["violations"] }));
  return found.violations.flatMap((violation) => violation.nodes.map((node) => `${node.target.join(" ")} (${node.any[0]?.data?.contrastRatio ?? "?"}:1)`));
}

/**
 * Every selected, pressed or current element with text on show: its
 * contrast with the colour behind it, as axe computes both, and the
 * least it needs.
 */
function selectedStates() {
  const { color } = window.axe.commons;
  // On a gradient (which axe leaves unresolved): the text's colour against
  // the gradient's lowest-contrast stop.
  const againstGradient = (holder) => {
    for (let element = holder; element; element = element.parentElement) {
      const image = getComputedStyle(element).backgroundImage;
      if (image === "none") continue;
      const stops = image.match(/rgba?\([^)]*\)/g);
      if (!stops) return null;
      const fg = new color.Color();
      fg.parseString(getComputedStyle(holder).color);
      return Math.min(...stops.map((stop) => {
        const bg = new color.Color();
        bg.parseString(stop);
        return color.getContrast(bg, fg);
      }));
    }
    return null;
  };
  window.axe.setup(document);
  try {
    const states = [];
    const selector = '[aria-pressed="true"], [aria-selected="true"], [aria-current="page"], [aria-current="true"], [aria-checked="true"][role="tab"], .selected';
    for (const element of document.querySelectorAll(selector)) {
      const box = element.getBoundingClientRect();
      if (box.width === 0 || box.height === 0 || element.closest("svg")) continue;
      // The text itself: the element's own, or the first text-holding child's.
      const holder = [element, ...element.querySelectorAll("*")].find((each) => [...each.childNodes].some((node) => node.nodeType === 3 && node.textContent.trim() !== ""));
      if (!holder) continue;
      const style = getComputedStyle(holder);
      const size = parseFloat(style.fontSize);
      const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
      const name = `${element.tagName.toLowerCase()}.${[...element.classList].join(".")} "${element.textContent.trim().slice(0, 24)}"`;
      const bg = color.getBackgroundColor(holder, []);
      const fg = bg && color.getForegroundColor(holder, false, bg);
      const ratio = bg && fg ? color.getContrast(bg, fg) : againstGradient(holder);
      states.push({ name, ratio: ratio === null ? null : Math.round(ratio * 100) / 100, needed: large ? 3 : 4.5 });
    }
    return states;
  } finally {
    window.axe.teardown();
  }
}

test("text reads at 4.5:1 in every theme of both interfaces, selected states included", { timeout: 280_000 }, async (t) => {
  const app = await openQuorvel();
  const { page } = app;
  const faint = [];
  try {
    await page.emulateMedia({ reducedMotion: "reduce" });
    await treeShown(page, "Smoke Test Tree");
    for (const ui of ["modern", "classic"]) {
      if (ui === "classic") {
        await runMenu(page, "View", "Classic Interface");
        await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
      }
      for (const [theme, base, variant] of THEMES) {
        await runMenu(page, "View", theme, "Theme");
        await page.waitForFunction(([b, v]) => document.documentElement.dataset.theme === b && document.documentElement.dataset.themeVariant === v, [base, variant]);
        let lowest = Infinity;
        for (const [screen, open] of ui === "classic" ? [...SCREENS, CLASSIC_FACTS] : SCREENS) {
          await open(page);
          const key = `${ui}/${theme}/${screen}`;
          const nodes = await axeContrast(page);
          faint.push(...nodes.map((node) => `${key} ${node}`));
          for (const state of await page.evaluate(selectedStates)) {
            if (state.ratio === null) faint.push(`${key} ${state.name}: unseen`);
            else if (state.ratio < state.needed) faint.push(`${key} ${state.name}: ${state.ratio}:1`);
            if (state.ratio !== null) lowest = Math.min(lowest, state.ratio);
          }
          measure(t, `contrast ${key}: axe color-contrast nodes`, nodes.length, "nodes", "0");
          if (screen === "people") {
            const focus = await tabThrough(page, `focus/${ui}-${theme.replaceAll(" ", "-")}`, { limit: FOCUS_STOPS, revisit: true });
            faint.push(...focus.missing.map((stop) => `${key} focus ${stop}`));
          }
          if (screen === "people" || screen === "places" || screen === "person-facts") await screenshot(page, `themes/${ui}-${theme.replaceAll(" ", "-")}-${screen}`);
        }
        measure(t, `contrast ${ui}/${theme}: lowest selected-state ratio`, lowest, ":1", "4.5");
      }
    }
    assert.deepEqual(faint, []);
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
