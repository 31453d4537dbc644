import { openQuorvel, treeShown, runMenu } from "./harness.mjs";
const app = await openQuorvel();
const { page } = app;
await treeShown(page, "Smoke Test Tree");
const shots = async (ui) => {
  for (const [digit, tabs, name] of [[1, 1, "menu"], [1, 24, "plan-link"], [2, 30, "people"], [3, 28, "places"]]) {
    await page.evaluate(() => document.activeElement?.blur());
    await page.keyboard.press(`Control+${digit}`);
    await page.waitForTimeout(800);
    await page.evaluate(() => document.activeElement?.blur());
    for (let i = 0; i < tabs; i++) await page.keyboard.press("Tab");
    await page.screenshot({ path: `/tmp/a11y2/ring-${ui}-${name}.png` });
  }
};
await shots("modern");
await runMenu(page, "View", "Classic Interface");
await page.waitForTimeout(800);
await shots("classic");
await app.stop();
