// The shell as a person first sees it: the tree's name soon after the launch
// address, the status bar's counts in both interfaces, every theme, and a
// screenshot of each main screen in both interfaces, light and dark.
import { test } from "node:test";
import assert from "node:assert/strict";
import { measure, openQuorvel, runMenu, screenshot, statusText, treeShown } from "./harness.mjs";

const THEMES = [
  ["system", "System", "light", null],
  ["light", "Light", "light", null],
  ["dark", "Dark", "dark", null],
  ["sepia", "Sepia", "light", "sepia"],
  ["slate", "Slate", "dark", "slate"],
  ["contrast", "High Contrast Light", "light", "contrast"],
  ["contrast-dark", "High Contrast Dark", "dark", "contrast"],
];

const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

async function rootData(page) {
  return page.evaluate(() => ({ ...document.documentElement.dataset }));
}

// The main screens: the Plan page, a workspace, the File menu, the search
// dialog with results and the new-tree dialog.
async function mainScreens(page, prefix) {
  // Shown at rest: no pending work in the status, no pointer over a button.
  await page.mouse.move(1200, 700);
  await page.waitForFunction(() => document.querySelector("[role=status]")?.textContent !== "Working…");
  await page.keyboard.press("Control+1");
  await screenshot(page, `${prefix}-plan`);
  await page.keyboard.press("Control+2");
  await screenshot(page, `${prefix}-people`);
  await page.keyboard.press("Control+1");
  await page.getByRole("menubar").getByRole("menuitem", { name: "File", exact: true }).click();
  await screenshot(page, `${prefix}-file-menu`);
  await page.keyboard.press("Escape");
  await page.keyboard.press("Control+f");
  await page.getByPlaceholder("Enter two or more characters").fill("King");
  await page.getByText("People (2)").waitFor();
  await screenshot(page, `${prefix}-search`);
  await page.keyboard.press("Escape");
  await page.keyboard.press("Control+n");
  await page.getByRole("heading", { name: "New Tree — Create family tree" }).waitFor();
  await page.waitForFunction(() => document.querySelector("#tree-path")?.value.endsWith(".qvl"));
  await screenshot(page, `${prefix}-new-tree`);
  await page.keyboard.press("Escape");
}

test("the shell shows the tree, its counts in both interfaces and every theme", async (t) => {
  const app = await openQuorvel();
  const { page } = app;
  try {
    await treeShown(page, "Smoke Test Tree");
    const shownAt = await page.evaluate(() => window.__treeShownAt);
    measure(t, "launch address to the first screen with the tree's name, in the page", Math.round(shownAt), "ms", "< 1500 ms");
    measure(t, "launch address to the tree's name, as the test saw it (browser start-up included)", Math.round(performance.now() - app.started), "ms");
    // The floor under it: the page's document, and the first tree_info answer, arrived.
    const floor = await page.evaluate(() => ({
      document: performance.getEntriesByType("navigation")[0]?.responseEnd,
      treeInfo: performance.getEntriesByType("resource").find((entry) => entry.name.endsWith("/ipc/tree_info"))?.responseEnd,
    }));
    measure(t, "floor: the launch page's document arrived", Math.round(floor.document), "ms");
    measure(t, "floor: the first tree_info answer arrived", Math.round(floor.treeInfo), "ms");
    await page.waitForLoadState("load");
    const scripts = await page.evaluate(() =>
      performance
        .getEntriesByType("resource")
        .concat(performance.getEntriesByType("navigation"))
        .filter((entry) => new URL(entry.name).pathname.endsWith(".js"))
        .map((entry) => ({ encoded: entry.encodedBodySize, decoded: entry.decodedBodySize })),
    );
    const kb = (bytes) => Math.round(bytes / 102.4) / 10;
    measure(t, "first-load JavaScript, as sent (compressed)", kb(scripts.reduce((sum, s) => sum + s.encoded, 0)), "KB", "< 400 KB");
    measure(t, "first-load JavaScript, unpacked", kb(scripts.reduce((sum, s) => sum + s.decoded, 0)), "KB");

    // The modern interface is the default.
    const { stats } = await app.call("tree_info");
    assert.equal((await rootData(page)).interface, "modern");
    const modern = [plural(stats.persons, "person", "people"), plural(stats.facts, "fact", "facts"), plural(stats.master_sources, "source", "sources")].join(" · ");
    await page.locator(".status-counts", { hasText: modern }).waitFor();
    assert.equal(await statusText(page), `Opened ${app.tree}`);
    assert.ok(await page.getByRole("button", { name: /^Undo \(\d+\)$/ }).isVisible());

    await runMenu(page, "View", "Light", "Theme");
    await mainScreens(page, "modern-light");
    await runMenu(page, "View", "Dark", "Theme");
    await mainScreens(page, "modern-dark");

    await runMenu(page, "View", "Classic Interface");
    await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
    const counted = (count, one, many) => `${count} ${count === 1 ? one : many}`;
    const counts = [counted(stats.persons, "person", "people"), counted(stats.facts, "fact", "facts"), counted(stats.master_sources, "source", "sources")];
    await page.locator(".status-counts", { hasText: counts.join(" · ") }).waitFor();
    assert.ok(await page.getByRole("button", { name: /^↶ Undo \(\d+\)$/ }).isVisible());
    assert.equal(await page.getByRole("menuitemcheckbox", { name: /Compact Spacing/ }).count(), 0);
    await mainScreens(page, "classic-dark");
    await runMenu(page, "View", "Light", "Theme");
    await mainScreens(page, "classic-light");

    await runMenu(page, "View", "Modern Interface");
    await page.waitForFunction(() => document.documentElement.dataset.interface === "modern");
    for (const [id, label, base, variant] of THEMES) {
      await runMenu(page, "View", label, "Theme");
      await page.waitForFunction(([b, v]) => {
        const data = document.documentElement.dataset;
        return data.theme === b && (data.themeVariant ?? null) === v;
      }, [base, variant]);
      await screenshot(page, `theme-${id}`);
    }
    // The choice is the user's preference, kept by the back end.
    const preferences = await app.call("user_preferences");
    assert.equal(preferences["general.theme"], "contrast-dark");
    assert.equal(preferences["general.interface"], "modern");
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
