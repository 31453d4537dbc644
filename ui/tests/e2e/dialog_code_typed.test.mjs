// What is typed right after the command that opens a dialog whose code has
// not come yet is kept: the dialog's frame takes the keyboard at once, and
// once the code is in the text lands in the dialog's first field as if
// typed there, and is what OK saves. Enter pressed meanwhile submits
// nothing and a workspace shortcut pressed meanwhile does nothing. Each
// dialog's code is held back by holding the page's fetch of it. Both
// interfaces.
import { test } from "node:test";
import assert from "node:assert/strict";
import { holdRequests, inBothInterfaces, openQuorvel, runMenu, screenshot, treeShown } from "./harness.mjs";

/** Holds back the page's fetches of the code file `name` (its build adds a hash to the name). */
function holdCode(page, name) {
  return holdRequests(page, new RegExp(`/assets/${name}-[\\w-]+\\.js$`));
}

function workspaceOnShow(page) {
  return page.evaluate(() => [...document.querySelectorAll("[aria-current=page]")].map((element) => element.textContent.trim()).join(" / "));
}

const DIALOGS = [
  {
    title: "User Information",
    // The tools share one code file, and its frame knows no tool's title.
    frame: "Please wait",
    code: "ToolDialog",
    menu: ["Tools", "User Information…"],
    field: "Name",
    typed: (given) => `${given} Keeper`,
    async finish(app, page, dialog, typed) {
      const stored = () => app.call("ui_setting_get", { name: "user.info" }).then((value) => (value ? JSON.parse(value).name : null));
      assert.notEqual(await stored(), typed, "nothing was saved before OK");
      await page.keyboard.press("Enter");
      await dialog.waitFor({ state: "detached" });
      assert.equal(await stored(), typed);
    },
  },
  {
    title: "Find Individual",
    code: "FindIndividualDialog",
    menu: ["Edit", "Find Individual…"],
    field: "Search",
    typed: () => "Byron",
    async finish(_app, page, dialog) {
      await page.keyboard.press("Enter");
      await dialog.getByRole("option", { name: /Byron King/, selected: true }).waitFor();
      await page.keyboard.press("Enter");
      await dialog.waitFor({ state: "detached" });
      await page.locator(".status-person", { hasText: "Byron King" }).waitFor();
    },
  },
];

test("keys typed while a dialog's code comes land in its first field in both interfaces", { timeout: 240_000 }, async (t) => {
  const app = await openQuorvel();
  const { page } = app;
  try {
    await treeShown(page, "Smoke Test Tree");
    await inBothInterfaces(page, async (ui) => {
      for (const each of DIALOGS) {
        await t.test(`${ui}: ${each.title}`, async () => {
          const typed = each.typed(ui === "modern" ? "Annabel" : "Clarissa");
          const code = await holdCode(page, each.code);
          const dialog = page.getByRole("dialog", { name: each.title });
          const frame = page.getByRole("dialog", { name: each.frame ?? each.title });
          try {
            // Each reload starts with no dialog's code in, as the first use of a session does.
            await page.reload();
            await treeShown(page, "Smoke Test Tree");
            const workspace = await workspaceOnShow(page);
            await runMenu(page, ...each.menu);
            const half = Math.ceil(typed.length / 2);
            await page.keyboard.type(typed.slice(0, half));
            // Neither may reach what is under the frame: Enter would submit a dialog not drawn yet.
            await page.keyboard.press("Enter");
            await page.keyboard.press("Control+3");
            await page.keyboard.type(typed.slice(half));
            await code.seen;
            await frame.getByRole("status").waitFor();
            await screenshot(page, `dialog-code-typed/${ui}-${each.code}-1-coming`);
            assert.ok(await frame.evaluate((element) => element.contains(document.activeElement)), "the frame has the keyboard");
            assert.equal(await workspaceOnShow(page), workspace, "the shortcut did nothing");
          } finally {
            await code.release();
          }
          const field = dialog.getByRole("textbox", { name: each.field, exact: true }).or(dialog.getByRole("searchbox", { name: each.field, exact: true }));
          await page.waitForFunction(
            ({ title, wanted }) => {
              const active = document.activeElement;
              return active?.closest("dialog")?.querySelector("h2")?.textContent === title && active.value === wanted;
            },
            { title: each.title, wanted: typed },
            { timeout: 20_000 },
          );
          await screenshot(page, `dialog-code-typed/${ui}-${each.code}-2-drawn`);
          assert.equal(await field.inputValue(), typed);
          await each.finish(app, page, dialog, typed);
        });
      }
    });
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
