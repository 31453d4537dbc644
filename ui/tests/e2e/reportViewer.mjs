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

/** What a letter page's canvas holds when drawn at twice the screen's resolution (816 × 1056 CSS pixels). */
export const SCREEN_CANVAS_BYTES = 2 * 816 * 2 * 1056 * 4;

/**
 * Makes the page's print record what the page holds for it at that moment:
 * the bytes of its canvases' pixels and of the pictures its pages show; with
 * `pause`, the print then stops at a breakpoint (to be printed by Chromium).
 */
export async function recordHeldForPrint(page, { pause = false } = {}) {
  await page.evaluate((pause) => {
    // The bytes behind each picture's URL, as the page makes them.
    const sizes = new Map();
    const makeUrl = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
      const url = makeUrl(blob);
      sizes.set(url, blob.size);
      return url;
    };
    window.print = () => {
      const pictures = [...document.querySelectorAll(".report-page img")].map((picture) => sizes.get(picture.src) ?? 0);
      window.heldForPrint = {
        canvasBytes: [...document.querySelectorAll("canvas")].reduce((sum, canvas) => sum + canvas.width * canvas.height * 4, 0),
        pictures: pictures.length,
        pictureBytes: pictures.reduce((sum, size) => sum + size, 0),
      };
      if (pause) debugger;
    };
  }, pause);
}

/** What the page held when it asked to print (see `recordHeldForPrint`), once it has. */
export async function heldForPrint(page) {
  await page.waitForFunction(() => window.heldForPrint !== undefined);
  return page.evaluate(() => window.heldForPrint);
}

/** Makes the page's print count, in `window.__printed`, the pages it shows drawn for paper (loaded pictures) when it runs. */
export async function countPagesAtPrint(page) {
  await page.evaluate(() => {
    window.__printed = [];
    window.print = () => window.__printed.push([...document.querySelectorAll(".report-page img")].filter((picture) => picture.complete && picture.naturalWidth > 0).length);
  });
}
