#!/usr/bin/env node
// Every entry of Publish's catalogue on one tree, as a person would print
// it: each report, chart and the book opened with its default options and
// saved as a PDF, each tree view printed by Chromium as the browser's print
// would, and page 1 and a middle page of each drawn to PNG with pdftoppm,
// to be looked at. Not a test: a tool for judging the printed pages.
//
//   QUORVEL_BIN=build/release/quorvel node ui/tests/e2e/publish_pages.mjs <tree.ged> <folder> [entry…]
//
// Writes <folder>/<entry>.pdf, <entry>-1.png and <entry>-<middle>.png, and
// pages.json: per entry its page count, the pages drawn and any failure.
// Given entries (catalogue ids such as "individual" or "fan") limit the run.
import { execFileSync } from "node:child_process";
import { mkdirSync, renameSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { openQuorvel, runMenu, treeShown } from "./harness.mjs";
import { firstPageShown, openPublish } from "./reportViewer.mjs";

// The catalogue in its categories' order: [entry, category button, kind].
const ENTRIES = [
  ["book", "Books", "book"],
  ["pedigree", "Charts", "treeView"],
  ["descendant-chart", "Charts", "treeView"],
  ["fan", "Charts", "treeView"],
  ...["relationship-chart", "hourglass", "vertical-pedigree", "horizontal-hourglass", "bowtie", "family-tree", "extended-family"].map((entry) => [entry, "Charts", "chart"]),
  ...["ahnentafel", "descendant-report", "outlineAncestor", "ldsOrdinances", "ldsSummary"].map((entry) => [entry, "Genealogy Reports", "report"]),
  ...["custom", "data-errors", "individual", "list-individuals", "notes", "surname", "tasks", "timeline", "index", "duplicates"].map((entry) => [entry, "Person Reports", "report"]),
  ...["family-group", "family-view", "kinship", "marriage", "outline-descendant", "parentage"].map((entry) => [entry, "Relationship Reports", "report"]),
  ["place-usage", "Place Reports", "report"],
  ...["media-item", "media-usage", "photo-album"].map((entry) => [entry, "Media Reports", "report"]),
  ...["bibliography", "documented", "source-usage", "undocumented"].map((entry) => [entry, "Source Reports", "report"]),
  ...["changes", "calendar"].map((entry) => [entry, "Other", "report"]),
];

const [gedcomArgument, folderArgument, ...only] = process.argv.slice(2);
if (!gedcomArgument || !folderArgument) {
  console.error("usage: QUORVEL_BIN=<quorvel> node publish_pages.mjs <tree.ged> <folder> [entry…]");
  process.exit(2);
}
const folder = resolve(folderArgument);
mkdirSync(folder, { recursive: true });
const chosen = only.length > 0 ? ENTRIES.filter(([entry]) => only.includes(entry)) : ENTRIES;
const saved = chosen.filter(([, , kind]) => kind !== "treeView").map(([entry]) => join(folder, `${entry}.pdf`));

const pageCount = (pdf) => Number(/^Pages:\s+(\d+)/m.exec(execFileSync("pdfinfo", [pdf], { encoding: "utf8" }))?.[1] ?? 0);

/** Draws page 1 and the middle page; gives their numbers. */
function drawPages(pdf, entry) {
  const pages = pageCount(pdf);
  const drawn = [...new Set([1, Math.floor(pages / 2) + 1])].filter((number) => number <= pages);
  for (const number of drawn)
    execFileSync("pdftoppm", ["-png", "-r", "70", "-f", String(number), "-l", String(number), "-singlefile", pdf, join(folder, `${entry}-${number}`)]);
  return { pages, drawn };
}

async function openEntry(page, category, entry) {
  await page.getByRole("tab", { name: /^Collection$/ }).click();
  await page.getByRole("navigation", { name: "Publication types" }).getByRole("button", { name: new RegExp(`^${category}`) }).first().click();
  await page.locator(`.publish-entry[data-entry="${entry}"]`).dblclick();
}

/**
 * Waits for the status that names the saved file; an entry that failed
 * before saving leaves its answer to the next, whose file is then renamed.
 */
async function savedTo(status, pdf) {
  const line = status.filter({ hasText: /PDF saved to / });
  await line.waitFor({ timeout: 600_000 });
  const path = /PDF saved to (.*\.pdf)/.exec(await line.textContent())?.[1];
  if (path && path !== pdf) renameSync(path, pdf);
}

async function printReport(page, category, entry, pdf) {
  await openEntry(page, category, entry);
  const viewer = page.locator(".report-viewer");
  await viewer.waitFor();
  await firstPageShown(page, entry);
  const save = viewer.getByRole("button", { name: "Save PDF…" });
  await save.and(page.locator(":enabled")).waitFor({ timeout: 600_000 });
  await save.click();
  await savedTo(viewer.getByRole("status"), pdf);
}

async function printChart(page, entry, pdf) {
  await openEntry(page, "Charts", entry);
  const viewer = page.locator(".chart-viewer");
  await viewer.waitFor();
  await viewer.locator(".chart-page[aria-label^='Page 1 of'] svg").waitFor({ timeout: 120_000 });
  await viewer.getByRole("status", { name: "Chart size" }).filter({ hasNotText: "updating" }).filter({ hasText: /^Pages: / }).waitFor({ timeout: 120_000 });
  await viewer.getByRole("button", { name: "Save PDF…" }).click();
  await savedTo(viewer.getByRole("status", { name: "Chart status" }), pdf);
}

async function printTreeView(page, entry, pdf) {
  await openEntry(page, "Charts", entry);
  // The tree view draws its boxes or slices once the person's data is in.
  await page.locator(".tree-chart .tree-node, .fan-slice").first().waitFor({ timeout: 60_000 });
  await page.waitForLoadState("networkidle");
  await page.emulateMedia({ media: "print" });
  // The sheet the tree view asks for (its size and orientation), as the browser's print takes it.
  writeFileSync(pdf, await page.pdf({ preferCSSPageSize: true, printBackground: true }));
  await page.emulateMedia({ media: "screen" });
  await openPublish(page);
}

async function printBook(app, page, pdf) {
  // The book of a person as the composer starts it, with a saved report, a
  // saved chart and the person's story added.
  const home = await app.call("home_person").catch(() => null);
  const rootId = home?.id ?? (await app.call("report_snapshot")).people[0].id;
  await app.call("ui_setting_set", { name: "publish.saved_reports", value: JSON.stringify([{ id: "r1", name: "Family Group Sheet", kind: "family", rootId, options: {} }]) });
  await app.call("ui_setting_set", { name: "publish.saved_charts", value: JSON.stringify([{ id: "c1", name: "Ancestors", kind: "verticalPedigree", rootId, options: {} }]) });
  await runMenu(page, "View", "People");
  await openPublish(page);
  await openEntry(page, "Books", "book");
  const composer = page.locator(".book-composer");
  await composer.waitFor();
  const savedItem = composer.getByLabel("Saved publication");
  await savedItem.selectOption({ label: "Family Group Sheet" });
  await savedItem.selectOption({ label: "Ancestors" });
  await composer.getByLabel("Story about").selectOption(String(rootId));
  await composer.getByRole("button", { name: "Add story" }).click();
  await page.locator(".report-page[data-page='1'] canvas[data-rendered='yes']").waitFor({ timeout: 300_000 });
  await composer.locator(".report-page-count").filter({ hasText: /^\d+ pages?$/ }).waitFor({ timeout: 300_000 });
  await composer.getByRole("button", { name: "Save PDF…" }).click();
  await savedTo(composer.getByRole("status"), pdf);
}

const app = await openQuorvel({ gedcom: resolve(gedcomArgument), dialogs: saved });
const { page } = app;
page.setDefaultTimeout(60_000);
const results = {};
try {
  await treeShown(page, "Smoke Test Tree");
  await openPublish(page);
  for (const [entry, category, kind] of chosen) {
    const pdf = join(folder, `${entry}.pdf`);
    const started = performance.now();
    try {
      if (kind === "report") await printReport(page, category, entry, pdf);
      else if (kind === "chart") await printChart(page, entry, pdf);
      else if (kind === "treeView") await printTreeView(page, entry, pdf);
      else await printBook(app, page, pdf);
      results[entry] = { ...drawPages(pdf, entry), seconds: Math.round((performance.now() - started) / 100) / 10 };
    } catch (error) {
      results[entry] = { failed: String(error.message ?? error).split("\n")[0] };
      await page.screenshot({ path: join(folder, `${entry}-failed.png`) });
      await page.keyboard.press("Escape");
      await openPublish(page).catch(() => {});
    }
    console.log(entry, JSON.stringify(results[entry]));
  }
} finally {
  writeFileSync(join(folder, "pages.json"), JSON.stringify(results, null, 2));
  await app.stop();
}
