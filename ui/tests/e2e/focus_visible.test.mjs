// Every Tab stop of every workspace in both interfaces shows where the
// focus is (WCAG 2.4.7): each stop is compared with and without focus, and
// the indicator must stand out from what it is drawn on by 3:1.
import { test } from "node:test";
import assert from "node:assert/strict";
import { measure, openQuorvel, runMenu, treeShown } from "./harness.mjs";
import { tabThrough } from "./focusVisible.mjs";

const WORKSPACES = ["plan", "people", "places", "media", "sources", "publish"];

async function walkInterface(t, page, name) {
  const missing = [];
  for (const [index, workspace] of WORKSPACES.entries()) {
    await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
    await page.keyboard.press(`Control+${index + 1}`);
    await page.mouse.move(1270, 790);
    await page.waitForFunction(() => document.querySelector("[role=status]")?.textContent !== "Working…");
    const walk = await tabThrough(page, `focus/${name}-${workspace}`);
    measure(t, `focus ${name}/${workspace}: new Tab stops`, walk.stops, "stops");
    measure(t, `focus ${name}/${workspace}: stops without a visible focus`, walk.missing.length, "stops", "0");
    missing.push(...walk.missing.map((stop) => `${name}/${workspace} ${stop}`));
  }
  return missing;
}

test("every Tab stop of every workspace shows a visible focus in both interfaces", { timeout: 280_000 }, async (t) => {
  const app = await openQuorvel();
  const { page } = app;
  try {
    await page.emulateMedia({ reducedMotion: "reduce" });
    await treeShown(page, "Smoke Test Tree");
    const missing = await walkInterface(t, page, "modern");
    await runMenu(page, "View", "Classic Interface");
    await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
    missing.push(...(await walkInterface(t, page, "classic")));
    assert.deepEqual(missing, []);
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
