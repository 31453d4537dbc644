// The in-page menu bar and the keyboard shortcuts: keyboard navigation with
// wrap-around, the shortcut texts in the menus, the digit shortcuts, Save As
// by its shortcut, and a menu item posted to the program coming back to
// this window as a menu command.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openQuorvel, screenshot, treeShown } from "./harness.mjs";

test("menus work with the keyboard and the shortcuts run their commands", async () => {
  const app = await openQuorvel();
  const { page } = app;
  try {
    await treeShown(page, "Smoke Test Tree");
    const bar = page.getByRole("menubar", { name: "Application menus" });
    const focusedText = () => page.evaluate(() => document.activeElement?.textContent ?? "");

    // ↓ opens File on its first item; ← in a top-level drop wraps to Help.
    await bar.getByRole("button", { name: "File", exact: true }).focus();
    await page.keyboard.press("ArrowDown");
    assert.match(await focusedText(), /^New Tree…Ctrl\+N$/);
    await page.keyboard.press("ArrowUp");
    assert.match(await focusedText(), /^Close Tree/);
    await page.keyboard.press("ArrowLeft");
    await page.getByRole("menu", { name: "Help" }).waitFor();
    assert.match(await focusedText(), /^About Quorvel/);
    await page.keyboard.press("Escape");
    assert.equal(await page.getByRole("menu").count(), 0);
    assert.equal(await focusedText(), "Help");

    // The shortcut texts beside the items.
    await bar.getByRole("button", { name: "Edit", exact: true }).click();
    await page.getByRole("menuitem", { name: /^Edit Person…/ }).getByText("Ctrl+F3").waitFor();
    await screenshot(page, "menu-edit");
    await bar.getByRole("button", { name: "View", exact: true }).hover();
    await page.getByRole("menuitem", { name: /^Back/ }).getByText("Ctrl+Alt+Left").waitFor();
    await page.getByRole("menuitem", { name: /^Command Palette…/ }).getByText("Ctrl+K").waitFor();
    await page.mouse.click(900, 500);
    assert.equal(await page.getByRole("menu").count(), 0);

    // Ctrl and a digit choose the workspace.
    await page.keyboard.press("Control+4");
    await page.getByRole("region", { name: "Media workspace" }).waitFor();
    await page.keyboard.press("Control+1");
    await page.getByRole("region", { name: "Plan workspace" }).waitFor();

    // Ctrl+Shift+S opens Save tree as and never saves.
    await page.keyboard.press("Control+Shift+S");
    await page.getByRole("dialog", { name: "Save tree as" }).waitFor();
    assert.ok(!app.sent.includes("save_tree"));
    // No shortcut fires while the dialog is open.
    await page.keyboard.press("Control+3");
    assert.equal(await page.getByRole("region", { name: "Places workspace" }).count(), 0);
    await page.keyboard.press("Escape");
    assert.equal(await page.getByRole("dialog").count(), 0);

    // Ctrl+S saves and checkpoints.
    await page.keyboard.press("Control+s");
    await page.getByRole("status").filter({ hasText: "Saved and checkpointed Smoke Test Tree" }).waitFor();

    // The native menu is offered once and refused; the in-page bar stays.
    assert.equal(app.sent.filter((command) => command === "set_native_menu").length, 1);

    // An item posted to the program comes back to this window as "menu-command".
    await app.post("/menu", { id: "view-places" });
    await page.getByRole("region", { name: "Places workspace" }).waitFor();
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
