// What the report browser tests share: opening Publish and a report kind,
// waiting for page 1 of the preview, and reading a saved PDF back with
// poppler's pdftotext and pdffonts.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { artifacts, runMenu } from "./harness.mjs";

export const REPORTS_SHOWN = join(artifacts, "reports");

export async function openPublish(page) {
  await runMenu(page, "View", "Publish");
  await page.locator(".publish-workspace").waitFor();
}

export async function openReport(page, category, entry) {
  await page.getByRole("tab", { name: /^Collection$/ }).click();
  await page.getByRole("navigation", { name: "Publication types" }).getByRole("button", { name: new RegExp(`^${category}`) }).click();
  await page.locator(`.publish-entry[data-entry="${entry}"]`).dblclick();
  const viewer = page.locator(".report-viewer");
  await viewer.waitFor();
  return viewer;
}

/** Waits until page 1 of the whole document (not of its opening, which names no count) is drawn; gives the page count the preview names. */
export async function firstPageShown(page, label) {
  await page.locator(".report-page[data-page='1']:not([aria-label$='…']) canvas[data-rendered='yes']").waitFor({ timeout: 120_000 });
  const name = await page.locator(".report-page[data-page='1']").getAttribute("aria-label");
  const match = /^Page 1 of (\d+)$/.exec(name ?? "");
  assert.ok(match, `${label}: ${name}`);
  return Number(match[1]);
}

export function pdfTextOf(path) {
  return execFileSync("pdftotext", ["-enc", "UTF-8", path, "-"], { encoding: "utf8" });
}

export function pdfFontsOf(path) {
  return execFileSync("pdffonts", [path], { encoding: "utf8" })
    .split("\n")
    .slice(2)
    .filter((line) => line.trim())
    .map((line) => {
      const columns = line.trim().split(/\s+/);
      return { name: columns[0], embedded: columns[columns.length - 5] === "yes" };
    });
}
