// Layout faults a walk through a small public-style tree showed at
// 1024 × 768, checked there and at 1440 × 900: the classic Places list keeps
// its locate button's text inside the button and its find hint whole, the
// classic Plan keeps the home person's years on one line, and the modern
// top bar stays on one line over a person's profile. The Places list is also
// checked in the smallest window, 1024 × 640, where its list must still fit
// its pane. Screenshots of each.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openQuorvel, runMenu, screenshot, treeShown } from "./harness.mjs";

const FIXTURE = new URL("./fixtures/walkthrough.ged", import.meta.url).pathname;
const SIZES = [
  [1024, 768],
  [1440, 900],
];

/** How far a control's content runs past its box, in pixels, each way; and how much wider its placeholder is than its text room. */
async function spill(locator) {
  return locator.evaluate((element) => {
    const style = getComputedStyle(element);
    const room = element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const context = document.createElement("canvas").getContext("2d");
    context.font = style.font;
    return {
      across: element.scrollWidth - element.clientWidth,
      down: element.scrollHeight - element.clientHeight,
      placeholder: element.placeholder ? context.measureText(element.placeholder).width - room : 0,
    };
  });
}

/** The rows the top bar's controls take: the distinct vertical middles of its visible children. */
async function topBarRows(page) {
  return page.locator(".m-topbar").evaluate((bar) => {
    const middles = [...bar.children]
      .map((child) => child.getBoundingClientRect())
      .filter((box) => box.width > 0 && box.height > 0)
      .map((box) => box.top + box.height / 2);
    return middles.filter((middle, index) => middles.findIndex((other) => Math.abs(other - middle) < 6) === index).length;
  });
}

test("the classic Places list, the classic Plan and the modern top bar at 1024 and 1440 pixels", { timeout: 180_000 }, async () => {
  const q = await openQuorvel({ gedcom: FIXTURE });
  const { page } = q;
  page.setDefaultTimeout(20_000);
  try {
    await treeShown(page, "Smoke Test Tree");
    await runMenu(page, "View", "Classic Interface");
    await page.locator("html[data-interface='classic']").waitFor();

    await page.keyboard.press("Control+3");
    const locate = page.getByRole("button", { name: /^Locate \d+ unmapped places$/ });
    const find = page.getByRole("navigation", { name: "Places list" }).locator("input[type=search]");
    for (const [width, height] of [...SIZES, [1024, 640]]) {
      await page.setViewportSize({ width, height });
      await locate.waitFor();
      const button = await spill(locate);
      assert.ok(button.across <= 1 && button.down <= 1, `classic Places ${width}: the locate button's text stays inside it (${JSON.stringify(button)})`);
      const hint = await spill(find);
      assert.ok(hint.placeholder <= 0, `classic Places ${width}: the find hint is ${hint.placeholder.toFixed(1)} px wider than its field`);
      const listBelowPane = await page.locator(".places-list__scroller").evaluate((list) => {
        const pane = list.closest(".places-index").getBoundingClientRect();
        return list.getBoundingClientRect().bottom - pane.bottom;
      });
      assert.ok(listBelowPane <= 0, `classic Places ${width} × ${height}: the list runs ${listBelowPane.toFixed(0)} px past its pane`);
      await screenshot(page, `layout-narrow-classic-places-${width}x${height}`);
    }

    await page.keyboard.press("Control+1");
    const years = page.locator(".plan-classic__years");
    for (const [width, height] of SIZES) {
      await page.setViewportSize({ width, height });
      await years.filter({ hasText: "100 B.C. - 44 B.C." }).waitFor();
      const lines = await years.evaluate((element) => new Set([...element.getClientRects()].map((box) => Math.round(box.top))).size);
      assert.equal(lines, 1, `classic Plan ${width}: the home person's years stay on one line`);
      await screenshot(page, `layout-narrow-classic-plan-${width}`);
    }

    await runMenu(page, "View", "Modern Interface");
    await page.locator("html[data-interface='modern']").waitFor();
    await page.keyboard.press("Control+2");
    await page.locator(".people-index .index-row", { hasText: "Hartley, Brutus" }).click();
    await page.getByRole("button", { name: "Open profile" }).first().click();
    await page.getByRole("article", { name: "Profile of Brutus Hartley" }).waitFor();
    for (const [width, height] of SIZES) {
      await page.setViewportSize({ width, height });
      await page.getByRole("navigation", { name: "Breadcrumb" }).waitFor();
      assert.equal(await topBarRows(page), 1, `modern profile ${width}: the top bar keeps one line`);
      await screenshot(page, `layout-narrow-modern-profile-${width}`);
    }
  } finally {
    assert.equal(await q.stop(), 0);
  }
});
