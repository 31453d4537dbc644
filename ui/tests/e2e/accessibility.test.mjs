// Every main screen and main dialog in both interfaces checked by axe-core
// against WCAG 2.1 A and AA: no critical and no serious violation. The
// counts of each screen are written to measurements.json, so a change that
// adds a violation shows which screen it touched.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { measure, openQuorvel, runMenu, screenshot, treeShown } from "./harness.mjs";

// Given to the page through the test's own channel: the page's
// content policy rightly refuses an inline script.
const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
const WCAG_21_A_AA = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"];

/** Critical and serious violations of the page as it stands: rule id → node count. */
async function violations(page) {
  if (!(await page.evaluate(() => typeof window.axe === "object"))) await page.evaluate(axeSource);
  const found = await page.evaluate(
    (tags) => window.axe.run(document, { runOnly: { type: "tag", values: tags }, resultTypes: ["violations"] }),
    WCAG_21_A_AA,
  );
  const serious = {};
  for (const violation of found.violations)
    if (violation.impact === "critical" || violation.impact === "serious")
      serious[violation.id] = { impact: violation.impact, nodes: violation.nodes.length, where: violation.nodes.slice(0, 3).map((node) => `${node.target.join(" ")} (${node.any[0]?.message ?? node.failureSummary})`) };
  return serious;
}

async function atRest(page) {
  await page.mouse.move(1270, 790);
  await page.waitForFunction(() => document.querySelector("[role=status]")?.textContent !== "Working…");
}

/** Closes the open dialogs from the top one down, as a person pressing Escape would. */
async function closeDialogs(page) {
  const open = () => page.evaluate(() => document.querySelectorAll("dialog:modal").length);
  for (let count = await open(); count > 0; count = await open()) {
    await page.keyboard.press("Escape");
    // A field may take the first Escape (a search clears its text).
    await page.waitForFunction((before) => document.querySelectorAll("dialog:modal").length < before, count, { timeout: 3_000 }).catch(() => null);
  }
}

async function workspace(page, digit) {
  await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
  await page.keyboard.press(`Control+${digit}`);
}

// The screens and dialogs checked, each opened from the one before it; a
// third entry names the one interface the screen is reached in here.
const SCREENS = [
  ["plan", (page) => workspace(page, 1)],
  ["people", (page) => workspace(page, 2)],
  ["places", (page) => workspace(page, 3)],
  ["media", (page) => workspace(page, 4)],
  ["sources", (page) => workspace(page, 5)],
  ["publish", (page) => workspace(page, 6)],
  ["file-menu", async (page) => {
    await page.locator(".menu-bar .menu-button", { hasText: /^File$/ }).click();
    await page.getByRole("menu", { name: "File", exact: true }).waitFor();
  }],
  ["search", async (page) => {
    await page.keyboard.press("Escape");
    await page.keyboard.press("Control+f");
    await page.getByPlaceholder("Enter two or more characters").fill("King");
    await page.getByText("People (2)").waitFor();
  }],
  ["new-tree", async (page) => {
    await closeDialogs(page);
    await page.keyboard.press("Control+n");
    await page.waitForFunction(() => document.querySelector("#tree-path")?.value.endsWith(".qvl"));
  }],
  ["add-person", async (page) => {
    await closeDialogs(page);
    await runMenu(page, "Person", "Add Person…");
    await page.getByRole("dialog", { name: "Add Person" }).waitFor();
  }],
  ["filter", async (page) => {
    await closeDialogs(page);
    await workspace(page, 2);
    await page.getByRole("button", { name: "Filter…" }).first().click();
    await page.getByRole("dialog", { name: "Filter Individuals" }).getByText(/Individuals included in list: 3/).waitFor();
  }],
  ["filter-in", async (page) => {
    await page.getByRole("dialog", { name: "Filter Individuals" }).getByRole("button", { name: "Filter In... ▶" }).click();
    await page.getByRole("dialog", { name: "Filter In", exact: true }).waitFor();
  }],
  ["fan-chart", async (page) => {
    await closeDialogs(page);
    await workspace(page, 2);
    await page.getByRole("group", { name: "Tree layout" }).getByRole("button", { name: "Fan", exact: true }).click();
    await page.locator(".fan-chart .fan-centre").waitFor();
  }],
  ["report-viewer", async (page) => {
    await closeDialogs(page);
    await workspace(page, 6);
    await page.getByRole("tab", { name: /^Collection$/ }).click();
    await page.getByRole("navigation", { name: "Publication types" }).getByRole("button", { name: /^Person Reports/ }).click();
    await page.locator('.publish-entry[data-entry="list-individuals"]').dblclick();
    await page.locator(".report-page[data-page='1'] canvas[data-rendered='yes']").waitFor({ timeout: 60_000 });
  }],
  ["chart-viewer", async (page) => {
    await workspace(page, 6);
    await page.getByRole("tab", { name: /^Collection$/ }).click();
    await page.getByRole("navigation", { name: "Publication types" }).getByRole("button", { name: /^Charts/ }).first().click();
    await page.locator('.publish-entry[data-entry="hourglass"]').dblclick();
    await page.locator(".chart-viewer").waitFor();
    await page.waitForFunction(() => document.querySelector(".chart-viewer canvas, .chart-viewer svg") !== null);
  }],
  ["add-fact", async (page) => {
    await closeDialogs(page);
    await workspace(page, 2);
    await page.getByRole("button", { name: "Open profile" }).first().click();
    await page.getByRole("button", { name: "Edit", exact: true }).click();
    await page.getByRole("button", { name: "Add fact", exact: true }).click();
    await page.getByRole("dialog", { name: "Add Fact" }).getByRole("row", { name: /Occupation/ }).waitFor();
  }, "modern"],
  ["add-fact", async (page) => {
    await closeDialogs(page);
    await workspace(page, 2);
    await page.getByRole("tablist", { name: "People views" }).getByRole("tab", { name: "Person", exact: true }).click();
    await page.getByRole("button", { name: "Add fact", exact: true }).click();
    await page.getByRole("dialog", { name: "Add Fact" }).getByRole("row", { name: /Occupation/ }).waitFor();
  }, "classic"],
  ["options", async (page) => {
    await closeDialogs(page);
    await runMenu(page, "Tools", "Options…");
    await page.getByRole("dialog", { name: "Options" }).getByRole("combobox", { name: /^Theme/ }).waitFor();
  }],
  ["options-dates", (page) => page.getByRole("dialog", { name: "Options" }).getByRole("tab", { name: /^Dates\/Names\/Places/ }).click()],
  ["options-warnings", (page) => page.getByRole("dialog", { name: "Options" }).getByRole("tab", { name: /^Warnings/ }).click()],
];

async function checkInterface(t, page, name) {
  const counts = {};
  for (const [screen, open, only] of SCREENS) {
    if (only && only !== name) continue;
    await open(page);
    await atRest(page);
    const found = await violations(page);
    await screenshot(page, `accessibility/${name}-${screen}`);
    const key = `${name}/${screen}`;
    counts[key] = found;
    const critical = Object.values(found).filter((v) => v.impact === "critical").reduce((sum, v) => sum + v.nodes, 0);
    const serious = Object.values(found).filter((v) => v.impact === "serious").reduce((sum, v) => sum + v.nodes, 0);
    measure(t, `axe ${key}: critical nodes`, critical, "nodes", "0");
    measure(t, `axe ${key}: serious nodes`, serious, "nodes", "0");
    t.diagnostic(`${key}: ${JSON.stringify(found)}`);
  }
  await closeDialogs(page);
  return counts;
}

test("every main screen and dialog in both interfaces has no critical or serious WCAG 2.1 A/AA violation", { timeout: 240_000 }, async (t) => {
  const app = await openQuorvel();
  const { page } = app;
  try {
    await treeShown(page, "Smoke Test Tree");
    const found = await checkInterface(t, page, "modern");
    // Back from the profile, so the classic People opens on its index as before.
    await page.getByRole("button", { name: "Show in tree" }).click();
    await runMenu(page, "View", "Classic Interface");
    await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
    Object.assign(found, await checkInterface(t, page, "classic"));

    const violating = Object.entries(found).filter(([, rules]) => Object.keys(rules).length > 0);
    assert.deepEqual(violating, []);
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
