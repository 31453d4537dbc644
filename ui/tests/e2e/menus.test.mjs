// The in-page menu bar and the keyboard shortcuts: keyboard navigation with
// wrap-around, the shortcut texts in the menus, the digit shortcuts, Save As
// by its shortcut, and a menu item posted to the program coming back to
// this window as a menu command. The Tools dialogs opened from the menus
// (Spell Check among them) change the tree as one undoable step each.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openQuorvel, runMenu, screenshot, treeShown, undoFromKeyboard } from "./harness.mjs";

test("menus work with the keyboard and the shortcuts run their commands", async () => {
  const app = await openQuorvel();
  const { page } = app;
  try {
    await treeShown(page, "Smoke Test Tree");
    const bar = page.getByRole("menubar", { name: "Application menus" });
    const focusedText = () => page.evaluate(() => document.activeElement?.textContent ?? "");

    // ↓ opens File on its first item; ← in a top-level drop wraps to Help.
    await bar.getByRole("menuitem", { name: "File", exact: true }).focus();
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
    await bar.getByRole("menuitem", { name: "Edit", exact: true }).click();
    await page.getByRole("menuitem", { name: /^Edit Person…/ }).getByText("Ctrl+F3").waitFor();
    await screenshot(page, "menu-edit");
    await bar.getByRole("menuitem", { name: "View", exact: true }).hover();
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

    await toolsChangeTheTree(app);
  } finally {
    assert.equal(await app.stop(), 0);
  }
});

const shownStatus = (page, text) => page.getByRole("status").filter({ hasText: text }).first().waitFor();

async function findAndReplace(page, find, replace) {
  await runMenu(page, "Edit", "Find and Replace…");
  const dialog = page.getByRole("dialog", { name: "Find and Replace" });
  await dialog.getByLabel("Find", { exact: true }).fill(find);
  await dialog.getByLabel("Replace with").fill(replace);
  await dialog.getByRole("button", { name: "Find", exact: true }).click();
  await dialog.getByText(/^2 matches — /).waitFor();
  return dialog;
}

async function convertNames(page, choice, expected) {
  await runMenu(page, "Tools", "Convert Names…");
  const dialog = page.getByRole("dialog", { name: "Convert Names" });
  await dialog.getByRole("radio", { name: choice }).check();
  await dialog.getByText(expected).waitFor();
  return dialog;
}

async function toolsChangeTheTree(app) {
  const { page } = app;
  const surnameHits = (find) => app.call("find_replace_preview", { request: { find, fields: ["surname"] } });

  // Both Kings renamed in one step, and one undo brings both back.
  const replacing = await findAndReplace(page, "King", "Kingsley");
  await screenshot(page, "tools-find-replace-modern");
  await replacing.getByRole("button", { name: "Replace All" }).click();
  await shownStatus(page, "Replaced “King” in 2 records. Undo reverses the whole replacement.");
  assert.equal((await surnameHits("Kingsley")).length, 2);
  await undoFromKeyboard(page);
  await shownStatus(page, "Undid: Replace “King” with “Kingsley”");
  assert.deepEqual(
    [(await surnameHits("Kingsley")).length, (await surnameHits("King")).length],
    [0, 2],
  );

  const converting = await convertNames(page, "Upper case (SMITH)", "3 names will change:");
  await screenshot(page, "tools-convert-names-modern");
  await converting.getByRole("button", { name: "Convert" }).click();
  await shownStatus(page, "Converted 3 surnames.");
  assert.equal((await surnameHits("LOVELACE")).length, 1);

  // The built-in historical events are listed; hiding one is a step of its own.
  await runMenu(page, "Edit", "Manage Historical Events…");
  const events = page.getByRole("dialog", { name: "Manage Historical Events" });
  await events.getByRole("row").nth(1).click();
  const eventName = await events.getByRole("row").nth(1).getByRole("cell").nth(1).textContent();
  await events.getByRole("button", { name: "Hide from Timelines" }).click();
  await shownStatus(page, `Hiding “${eventName}” on timelines.`);
  await events.getByRole("button", { name: "Show on Timelines" }).waitFor();
  await screenshot(page, "tools-historical-events-modern");
  await page.keyboard.press("Escape");

  // A misspelt word of a note changed through Spell Check, and undone as one step.
  const [ada] = await app.call("list_persons", { query: "Ada" });
  const target = { kind: "person", id: ada.id };
  await app.call("add_note", { target, text: "She kept a jurnal of her work." });
  const noteText = async () => (await app.call("notes_for", { target }))[0].text;
  const spelling = await checkSpellingOfNotes(page);
  await screenshot(page, "tools-spell-check-modern");
  // A suggestion double-clicked changes the word at once.
  await spelling.getByRole("option", { name: "journal", exact: true }).dblclick();
  await spelling.getByRole("alertdialog", { name: "Spell check complete." }).waitFor();
  await spelling.getByRole("button", { name: "OK" }).click();
  await shownStatus(page, "Corrected 1 spelling.");
  assert.equal(await noteText(), "She kept a journal of her work.");
  await undoFromKeyboard(page);
  await shownStatus(page, "Undid: Correct spelling of “jurnal”");
  assert.equal(await noteText(), "She kept a jurnal of her work.");

  // The same dialogs in the classic interface.
  await runMenu(page, "View", "Classic Interface");
  await page.locator("html[data-interface='classic']").waitFor();
  await findAndReplace(page, "KING", "King");
  await screenshot(page, "tools-find-replace-classic");
  await page.keyboard.press("Escape");
  await convertNames(page, "Title case (Smith, O'Brien-Lee)", "3 names will change:");
  await screenshot(page, "tools-convert-names-classic");
  await page.keyboard.press("Escape");
  await checkSpellingOfNotes(page, "tools-spell-check-start-classic");
  await screenshot(page, "tools-spell-check-classic");
  await page.keyboard.press("Escape");
}

// Opens Spell Check on the notes alone and waits for the first misspelling;
// `startShot` names a picture of the first page.
async function checkSpellingOfNotes(page, startShot) {
  await runMenu(page, "Tools", "Global Spell Check…");
  const dialog = page.getByRole("dialog", { name: "Spell Check" });
  for (const area of ["Fact descriptions", "Media", "Tasks", "Sources"]) await dialog.getByRole("checkbox", { name: area }).uncheck();
  if (startShot) await screenshot(page, startShot);
  await dialog.getByRole("button", { name: "Begin Checking…" }).click();
  await dialog.getByRole("group", { name: "Suspected misspelling in context" }).getByText("jurnal").waitFor();
  return dialog;
}
