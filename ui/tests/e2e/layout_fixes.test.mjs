// Layout faults seen on public trees, checked where they showed: a check
// box's label sits on the box's line, the classic quick editor's banner keeps
// the name readable in a narrow panel, and the profile's edit-mode family
// table keeps its columns whole. At 1440 × 900 and 1024 × 768, with
// screenshots of each.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openQuorvel, runMenu, screenshot, treeShown } from "./harness.mjs";

const SIZES = [
  [1440, 900],
  [1024, 768],
];

/** How far the middle of a check box's label lies from the middle of its box, in pixels. */
async function labelOffset(page, text) {
  return page.evaluate((wanted) => {
    const box = [...document.querySelectorAll("label > input[type=checkbox]")].find((input) => input.parentElement.textContent.trim() === wanted);
    const range = document.createRange();
    range.selectNodeContents(box.parentElement);
    const label = [...range.getClientRects()].at(-1);
    const input = box.getBoundingClientRect();
    return Math.abs(label.top + label.height / 2 - (input.top + input.height / 2));
  }, text);
}

test("check boxes, the classic quick editor's banner and the profile's family table at two sizes", { timeout: 240_000 }, async () => {
  const app = await openQuorvel();
  const { page } = app;
  page.setDefaultTimeout(20_000);
  try {
    await treeShown(page, "Smoke Test Tree");
    for (const kind of ["Modern", "Classic"]) {
      await runMenu(page, "View", `${kind} Interface`);
      await page.locator(`html[data-interface='${kind.toLowerCase()}']`).waitFor();
      await page.keyboard.press("Control+2");
      if (kind === "Classic") await page.getByRole("tab", { name: "Tree" }).click();
      await page.locator(".people-index .index-row", { hasText: "Lovelace, Ada" }).click();
      for (const [width, height] of SIZES) {
        await page.setViewportSize({ width, height });
        await page.getByText("Apply", { exact: true }).waitFor();
        assert.ok((await labelOffset(page, "Apply")) <= 4, `${kind} ${width}: "Apply" sits on its box's line`);
        if (kind === "Classic") {
          const banner = page.locator(".quick-banner-text");
          const lines = await banner.evaluate((element) => element.getBoundingClientRect().height / parseFloat(getComputedStyle(element).lineHeight || "18"));
          assert.ok(lines <= 4.5, `classic ${width}: the quick editor's banner takes ${lines.toFixed(1)} lines`);
        }
        await screenshot(page, `layout-fixes-${kind.toLowerCase()}-tree-${width}`);
      }
    }

    await runMenu(page, "View", "Modern Interface");
    await page.locator("html[data-interface='modern']").waitFor();
    await page.setViewportSize({ width: 1440, height: 900 });
    await page.getByRole("button", { name: "Open profile" }).first().click();
    await page.getByRole("group", { name: "Person actions" }).getByRole("button", { name: "Edit", exact: true }).click();
    const table = page.locator("#m-profile-family .family-link-table");
    await table.waitFor();
    const cut = await table.evaluate((element) =>
      [...element.querySelectorAll("th, td")].filter((cell) => cell.scrollWidth > cell.clientWidth + 1).map((cell) => cell.textContent),
    );
    assert.deepEqual(cut, [], "no cell of the family table is cut");
    await page.locator("#m-profile-family").scrollIntoViewIfNeeded();
    await screenshot(page, "layout-fixes-profile-family-edit-1440");
  } finally {
    await app.stop();
  }
});
