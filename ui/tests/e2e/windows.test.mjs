// Windows: the Window menu lists this window, checked; New Window opens a
// second window on the same tree when the program offers it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { notAvailable, openQuorvel, runMenu, screenshot, treeShown } from "./harness.mjs";

test("the Window menu lists the windows and opens a second one", async (t) => {
  const app = await openQuorvel();
  const { page } = app;
  try {
    await treeShown(page, "Smoke Test Tree");
    // One check item per open window, labelled with its title.
    const [{ title }] = await app.call("list_windows");
    await page.getByRole("menubar").getByRole("menuitem", { name: "Window", exact: true }).click();
    const current = page.getByRole("menuitemcheckbox", { name: title, exact: true });
    await current.waitFor();
    assert.equal(await current.getAttribute("aria-checked"), "true");
    await screenshot(page, "menu-window");
    await page.keyboard.press("Escape");

    const address = app.nextWindowAddress();
    await runMenu(page, "Window", "New Window");
    const banner = page.getByRole("alert");
    const outcome = await Promise.race([address.then(() => "opened"), banner.waitFor().then(() => "refused")]);
    if (outcome === "refused") {
      const text = (await banner.textContent()).replace(/×$/, "").trim();
      if (!notAvailable(text)) assert.fail(`New Window failed: ${text}`);
      t.diagnostic(`open_window is not built here: the shell says "${text}"`);
      return;
    }
    // Without a desktop the program prints the new window's address; a person's browser would open it.
    const second = await app.context.newPage();
    await second.goto(await address);
    await treeShown(second, "Smoke Test Tree");
    const windows = await app.call("list_windows");
    assert.equal(windows.length, 2);
    await page.getByRole("menubar").getByRole("menuitem", { name: "Window", exact: true }).click();
    await page.getByRole("menu", { name: "Window" }).getByRole("menuitemcheckbox").nth(1).waitFor();
    await page.keyboard.press("Escape");
    await screenshot(second, "second-window");
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
