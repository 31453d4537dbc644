// What the Print buttons of People, the profile and Sources put on paper:
// the content of the screen without what is there to work on it (index rows,
// find boxes, the tree's slider and tools, the fact editor, the Sources
// index, actions and citation fields). Each screen is printed as Chromium
// prints it; the first sheet is kept as a picture beside the screenshots.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { artifacts, openQuorvel, runMenu, screenshot, treeShown } from "./harness.mjs";

const WORKING_PARTS = [
  ".people-index",
  ".people-index-find",
  ".tree-rail input[type=range]",
  ".tree-toolbar",
  ".fact-editor-column",
  ".person-panel",
  ".m-tree-drawer",
  ".sources-index",
  ".sources-find",
  ".sources-head__actions",
  ".sources-fields",
  ".sources-classic-pane",
  ".sources-classic-find",
  "input[type=search]",
];

/** The working parts the page shows when it is printed, each with its selector. */
async function shownInPrint(page) {
  await page.emulateMedia({ media: "print" });
  try {
    return await page.evaluate(
      (selectors) =>
        selectors.filter((selector) => [...document.querySelectorAll(selector)].some((element) => element.checkVisibility())),
      WORKING_PARTS,
    );
  } finally {
    await page.emulateMedia({ media: "screen" });
  }
}

/** The first sheet's text, with the sheet kept as a picture. */
async function printed(page, name) {
  const path = join(artifacts, `${name}.pdf`);
  await page.emulateMedia({ media: "print" });
  writeFileSync(path, await page.pdf({ format: "A4", printBackground: true }));
  await page.emulateMedia({ media: "screen" });
  execFileSync("pdftoppm", ["-png", "-r", "60", "-l", "1", path, join(artifacts, name)]);
  return execFileSync("pdftotext", ["-l", "1", path, "-"], { encoding: "utf8" });
}

test("People, the profile and Sources print their content without their working parts", { timeout: 240_000 }, async (t) => {
  const app = await openQuorvel();
  const { page } = app;
  page.setDefaultTimeout(20_000);
  try {
    await page.setViewportSize({ width: 1440, height: 900 });
    await treeShown(page, "Smoke Test Tree");

    await t.test("classic People: the tree and family, no index or slider", async () => {
      await runMenu(page, "View", "Classic Interface");
      await page.locator("html[data-interface='classic']").waitFor();
      await page.keyboard.press("Control+2");
      await page.getByRole("tab", { name: "Tree" }).click();
      await page.locator(".people-index .index-row", { hasText: "Lovelace, Ada" }).click();
      await page.locator(".tree-rail input[type=range]").waitFor();
      await screenshot(page, "print-people-classic-screen");
      assert.deepEqual(await shownInPrint(page), []);
      const text = await printed(page, "print-people-classic");
      // The family pane keeps the names of the spouse and children.
      assert.match(text, /Ada Lovelace[\s\S]*William King[\s\S]*Byron King/);
      assert.doesNotMatch(text, /Lovelace, Ada|King, Byron|Find person|Print/);
    });

    await t.test("classic person view: the facts, no fact editor", async () => {
      await page.getByRole("tab", { name: "Person" }).click();
      await page.getByRole("cell", { name: "Birth" }).first().waitFor();
      assert.deepEqual(await shownInPrint(page), []);
      const text = await printed(page, "print-person-classic");
      assert.match(text, /Individual Facts/);
      assert.doesNotMatch(text, /Lovelace, Ada/);
    });

    await t.test("modern profile and Sources: no index, actions or citation fields", async () => {
      await runMenu(page, "View", "Modern Interface");
      await page.locator("html[data-interface='modern']").waitFor();
      await page.keyboard.press("Control+2");
      await page.getByRole("article", { name: /^Profile of Ada Lovelace/ }).waitFor();
      assert.deepEqual(await shownInPrint(page), []);
      const profile = await printed(page, "print-profile-modern");
      assert.match(profile, /Spouse\s+William King/);
      assert.match(profile, /Children\s+Byron King/);
      assert.doesNotMatch(profile, /Find anyone/);

      await page.keyboard.press("Control+5");
      await page.getByRole("navigation", { name: "Sources list" }).getByText("Parish register of Marylebone").first().click();
      await page.locator(".sources-citation-row").first().click();
      await page.locator(".sources-fields").waitFor();
      await screenshot(page, "print-sources-modern-screen");
      assert.deepEqual(await shownInPrint(page), []);
      const sources = await printed(page, "print-sources-modern");
      assert.match(sources, /Parish register of Marylebone/);
      assert.doesNotMatch(sources, /Find anyone|Sources list|New citation/);
    });
  } finally {
    await app.stop();
  }
});
