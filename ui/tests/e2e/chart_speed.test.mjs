// How fast Publish's chart viewer answers on a generated tree of 100,000
// persons, measured in the browser against the real program: a
// 10-generation ancestor chart and a descendant chart of 5,461 boxes, each
// from opening to its first drawn page, a drawing option changed and a
// layout option changed to the redrawn page, and the longest main-thread
// task of each step (goal 200 ms). The floor beside them: the same number of
// plain rectangles drawn as one SVG in the same page. Minutes of import: run
// only with QUORVEL_CHART_SPEED=1.
import { test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { measure, openQuorvel, runMenu, scratchFolder, treeShown } from "./harness.mjs";

const PERSONS = 100_000;
const CLAN_CHILDREN = 4;
const CLAN_GENERATIONS = 6;
const CLAN = (CLAN_CHILDREN ** (CLAN_GENERATIONS + 1) - 1) / (CLAN_CHILDREN - 1);
const PEDIGREE = PERSONS - CLAN;

// Persons 0 … PEDIGREE-1: person i's parents are 2i+1 and 2i+2. Then a clan
// of one founder whose every descendant down six generations has four children.
function generatedGedcom(path) {
  const lines = ["0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8"];
  const person = (id, given, surname, male, year) =>
    lines.push(`0 @I${id}@ INDI`, `1 NAME ${given} /${surname}/`, `1 SEX ${male ? "M" : "F"}`, "1 BIRT", `2 DATE ${year}`);
  for (let i = 0; i < PEDIGREE; i++) {
    person(i, `${i % 2 ? "Anders" : "Kari"} ${i}`, "Lund", i % 2 === 1, 2000 - 25 * Math.floor(Math.log2(i + 1)));
    if (2 * i + 2 < PEDIGREE) lines.push(`1 FAMC @F${i}@`);
    if (i > 0) lines.push(`1 FAMS @F${Math.floor((i - 1) / 2)}@`);
  }
  for (let i = 0; 2 * i + 2 < PEDIGREE; i++) lines.push(`0 @F${i}@ FAM`, `1 HUSB @I${2 * i + 1}@`, `1 WIFE @I${2 * i + 2}@`, `1 CHIL @I${i}@`);
  // The clan: member k's children are members 4k+1 … 4k+4.
  for (let k = 0; k < CLAN; k++) {
    person(PEDIGREE + k, `Clan ${k}`, "Berg", true, 1700 + 25 * Math.floor(Math.log(3 * k + 1) / Math.log(4)));
    if (k > 0) lines.push(`1 FAMC @C${Math.floor((k - 1) / CLAN_CHILDREN)}@`);
    if (CLAN_CHILDREN * k + 1 < CLAN) lines.push(`1 FAMS @C${k}@`);
  }
  for (let k = 0; CLAN_CHILDREN * k + 1 < CLAN; k++) {
    lines.push(`0 @C${k}@ FAM`, `1 HUSB @I${PEDIGREE + k}@`);
    for (let c = 1; c <= CLAN_CHILDREN; c++) lines.push(`1 CHIL @I${PEDIGREE + CLAN_CHILDREN * k + c}@`);
  }
  lines.push("0 TRLR", "");
  writeFileSync(path, lines.join("\n"));
}

/** Runs a step in the page's view and gives its time to `done` and its longest main-thread task. */
async function timed(page, step, done) {
  await page.evaluate(() => {
    window.__longest = 0;
    window.__longTasks ??= new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.__longest = Math.max(window.__longest, entry.duration);
    });
    window.__longTasks.observe({ type: "longtask" });
  });
  const start = performance.now();
  await step();
  await done();
  const elapsed = performance.now() - start;
  // A task still running when the page is drawn is reported once it ends.
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 300)));
  return { ms: Math.round(elapsed), longest: Math.round(await page.evaluate(() => window.__longest)) };
}

/** The floor: `count` plain rectangles written as one SVG into the page and drawn. */
function rectanglesFloor(page, count) {
  return page.evaluate(async (n) => {
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    const host = document.createElement("div");
    document.body.append(host);
    const start = performance.now();
    let svg = `<svg xmlns="http://www.w3.org/2000/svg" width="4000" height="3000">`;
    for (let i = 0; i < n; i++) svg += `<rect x="${(i % 80) * 50}" y="${Math.floor(i / 80) * 20}" width="44" height="16" fill="#fff" stroke="#000"/>`;
    host.innerHTML = svg + "</svg>";
    host.getBoundingClientRect();
    await frame();
    await frame();
    const elapsed = performance.now() - start;
    host.remove();
    return Math.round(elapsed);
  }, count);
}

const firstPage = (page) => page.locator(".chart-page[aria-label^='Page 1 of'] svg").waitFor({ timeout: 300_000 });
const settled = (page) =>
  page.getByRole("status", { name: "Chart size" }).filter({ hasNotText: "updating" }).filter({ hasText: /^Pages: / }).waitFor({ timeout: 300_000 });
const firstPageMarkup = (page) => page.locator(".chart-page[aria-label^='Page 1 of'] svg").evaluate((svg) => svg.outerHTML);
const redrawn = (page, before) =>
  page.waitForFunction((was) => {
    const svg = document.querySelector(".chart-page[aria-label^='Page 1 of'] svg");
    return svg && svg.outerHTML !== was && !/updating/.test(document.querySelector(".chart-viewer__lines")?.textContent ?? "");
  }, before, { timeout: 300_000 });

test("chart viewer speed on a large tree", { skip: process.env.QUORVEL_CHART_SPEED !== "1", timeout: 3_600_000 }, async (t) => {
  const gedcom = join(scratchFolder("chart-speed"), "large.ged");
  generatedGedcom(gedcom);
  const app = await openQuorvel({ gedcom });
  const { page } = app;
  page.setDefaultTimeout(300_000);
  try {
    await treeShown(page, "Smoke Test Tree");
    assert.equal((await app.call("tree_info")).stats.persons, PERSONS);
    const find = async (query, name) => (await app.call("list_persons", { query, limit: 50 })).find((person) => person.display_name === name);
    const root = await find("Kari 0", "Kari 0 Lund");
    const founder = await find("Clan 0", "Clan 0 Berg");
    assert.ok(root && founder, "the generated persons are there");
    // Both charts as saved charts, so each opens at its size.
    const saved = [
      { id: "speed-ancestors", name: "Ten generations", kind: "verticalPedigree", rootId: root.id, options: { generations: 10 } },
      { id: "speed-descendants", name: "Clan descendants", kind: "hourglass", rootId: founder.id, options: { generations: 0, descendantGenerations: CLAN_GENERATIONS } },
    ];
    await app.call("ui_setting_set", { name: "publish.saved_charts", value: JSON.stringify(saved) });
    await runMenu(page, "View", "Publish");
    await page.locator(".publish-workspace").waitFor();

    for (const [chart, boxes] of [
      [saved[0], 2 ** 10 - 1],
      [saved[1], CLAN],
    ]) {
      await page.getByRole("tab", { name: /^Collection$/ }).click();
      await page.getByRole("button", { name: /^Saved charts/ }).click();
      const opened = await timed(
        page,
        () => page.locator(".publish-entry", { hasText: chart.name }).dblclick(),
        async () => {
          await firstPage(page);
          await settled(page);
        },
      );
      const line = await page.getByRole("status", { name: "Chart size" }).textContent();
      const before = await firstPageMarkup(page);
      const drawing = await timed(page, () => page.getByLabel("Lines", { exact: true }).selectOption("2"), () => redrawn(page, before));
      const afterDrawing = await firstPageMarkup(page);
      const layoutField = page.getByLabel(chart.kind === "hourglass" ? "Generations: Descendants" : "Generations", { exact: true });
      const layout = await timed(
        page,
        async () => {
          await layoutField.fill(String(chart.kind === "hourglass" ? CLAN_GENERATIONS - 1 : 9));
          await layoutField.press("Enter");
        },
        () => redrawn(page, afterDrawing),
      );
      const floor = await rectanglesFloor(page, boxes);
      const label = `${chart.name} (${boxes} boxes; ${line})`;
      measure(t, `${label}: opening to the first drawn page`, opened.ms, "ms");
      measure(t, `${label}: longest main-thread task while opening`, opened.longest, "ms", "≤ 200 ms");
      measure(t, `${label}: line width changed to the redrawn page`, drawing.ms, "ms");
      measure(t, `${label}: longest main-thread task of the drawing change`, drawing.longest, "ms", "≤ 200 ms");
      measure(t, `${label}: generations changed to the redrawn page`, layout.ms, "ms");
      measure(t, `${label}: longest main-thread task of the layout change`, layout.longest, "ms", "≤ 200 ms");
      measure(t, `${label}: floor, ${boxes} plain rectangles drawn as SVG`, floor, "ms");
      measure(t, `${label}: opening / floor`, Math.round((opened.ms / Math.max(1, floor)) * 10) / 10, "×");
    }
  } finally {
    await app.stop();
  }
});
