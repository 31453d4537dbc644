// The program at 200 % zoom: a 1280 by 800 window zoomed to 200 % lays out
// as a 640 by 400 page. The classic Places list stays within reach, and the
// modern summary card leaves the tree and its tools uncovered.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openQuorvel, runMenu, screenshot, treeShown } from "./harness.mjs";

const ZOOMED = { width: 640, height: 400 };

function overlaps(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

async function workspace(page, digit) {
  await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
  await page.keyboard.press(`Control+${digit}`);
}

test("at 200 % zoom the Places list is reachable and the summary card covers neither the tree nor its zoom buttons", async (t) => {
  const app = await openQuorvel();
  const { page } = app;
  try {
    await treeShown(page, "Smoke Test Tree");
    await page.setViewportSize(ZOOMED);

    await t.test("modern: the summary card sits clear of the tree canvas and its zoom buttons", async () => {
      await workspace(page, 2);
      const card = page.getByRole("region", { name: "Summary" });
      await card.waitFor();
      await page.locator(".tree-node.selected").waitFor();
      const cardBox = await card.boundingBox();
      const covered = [];
      for (const [name, locator] of [
        ["Zoom in", page.getByRole("button", { name: "Zoom in", exact: true })],
        ["Zoom out", page.getByRole("button", { name: "Zoom out", exact: true })],
        ["the tree canvas", page.locator(".tree-canvas")],
      ]) {
        if (overlaps(cardBox, await locator.boundingBox())) covered.push(name);
      }
      await screenshot(page, "zoom-200/modern-people");
      assert.deepEqual(covered, []);
    });

    await t.test("classic: the stacked Places list can be scrolled to and shows its places", async () => {
      await page.setViewportSize({ width: 1280, height: 800 });
      await runMenu(page, "View", "Classic Interface");
      await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
      await page.setViewportSize(ZOOMED);
      await workspace(page, 3);
      await page.locator(".places-list__record").first().waitFor();
      // The page scrolled as a person scrolls it, to the list's top: how
      // much of the list is then on show, inside every box that clips it.
      const shown = await page.evaluate(() => {
        const list = document.querySelector(".places-list__scroller");
        const page = document.querySelector(".workspace");
        page.scrollTop += list.getBoundingClientRect().top - page.getBoundingClientRect().top;
        const box = list.getBoundingClientRect();
        let [top, bottom] = [Math.max(0, box.top), Math.min(innerHeight, box.bottom)];
        for (let outer = list.parentElement; outer; outer = outer.parentElement) {
          if (getComputedStyle(outer).overflowY === "visible") continue;
          const clip = outer.getBoundingClientRect();
          [top, bottom] = [Math.max(top, clip.top), Math.min(bottom, clip.bottom)];
        }
        return Math.max(0, Math.round(bottom - top));
      });
      await screenshot(page, "zoom-200/classic-places");
      // At least two rows of places.
      assert.ok(shown >= 84, `${shown} pixels of the list on show`);
    });
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
