// A first start as a new user meets it: the usage question, then the update
// question (each only in a build with that service); the Plan page of the tree with its counts, backup health, a
// backup made now and the change log; the tree browser; a research task
// created, tagged, filtered and completed; Options changed and still there
// after the program is started again. Screens in both interfaces.
import { execFileSync } from "node:child_process";
import { test } from "node:test";
import assert from "node:assert/strict";
import { openQuorvel, program, runMenu, screenshot, treeShown } from "./harness.mjs";

/** Whether the program's build variant says it has the update service. */
function buildHasUpdates() {
  return JSON.parse(execFileSync(program, ["--smoke", "identity"], { encoding: "utf8" })).updates;
}

async function atRest(page) {
  await page.mouse.move(1270, 790);
  await page.waitForFunction(() => document.querySelector("[role=status]")?.textContent !== "Working…");
}

async function planScreens(page, prefix) {
  await page.keyboard.press("Control+1");
  await atRest(page);
  await screenshot(page, `${prefix}-plan-page`);
}

test("first start, the Plan page, research tasks and Options kept over a restart", async (t) => {
  const updating = buildHasUpdates();
  // A launch choice kept over the restart: the update check where the build has one.
  const kept = updating
    ? { label: "Check for updates", flag: "check_for_updates" }
    : { label: "Send crash reports", flag: "send_crash_reports" };
  const app = await openQuorvel({ firstStart: true });
  const { page } = app;
  page.setDefaultTimeout(15_000);
  let restarted = null;
  try {
    await treeShown(page, "Smoke Test Tree");

    await t.test("the usage question comes first, then the update question", async () => {
      // The usage question is asked only by a build that has a service to
      // send to (an analytics key or a crash-report address); the update
      // question only by one with the update service (an endpoint and a
      // key), and after the usage question has been answered, never beside it.
      const usage = page.getByRole("dialog", { name: "Help Improve Quorvel" });
      const updates = page.getByRole("dialog", { name: "Check for Updates Automatically?" });
      const reporting = process.env.QUORVEL_REPORTING_BUILD === "1";
      if (reporting || updating) await usage.or(updates).first().waitFor();
      assert.equal(await usage.count(), reporting ? 1 : 0);
      if (reporting) {
        assert.equal(await updates.count(), 0);
        await screenshot(page, "prompt-usage");
        await usage.getByRole("button", { name: "No Thanks" }).click();
        await usage.waitFor({ state: "detached" });
      }
      if (updating) {
        await updates.waitFor();
        await screenshot(page, "prompt-updates");
        await updates.getByRole("button", { name: "Not Now" }).click();
        await updates.waitFor({ state: "detached" });
      } else {
        // Asked and answered by the back end: no question, no Help item.
        assert.equal(await app.call("update_prompt_needed"), false);
        assert.equal(await updates.count(), 0);
        await page.getByRole("menubar", { name: "Application menus" }).getByRole("menuitem", { name: "Help", exact: true }).click();
        const help = page.getByRole("menu", { name: "Help", exact: true });
        await help.getByRole("menuitem", { name: "Privacy" }).waitFor();
        assert.equal(await help.getByRole("menuitem", { name: /^Check for Updates/ }).count(), 0);
        await screenshot(page, "help-menu-without-updates");
        await page.keyboard.press("Escape");
        await help.waitFor({ state: "detached" });
      }
      const launch = await app.call("launch_preferences");
      assert.equal(launch.privacy_prompted, reporting);
      assert.equal(launch.updates_prompted, updating);
      assert.equal(launch.share_usage_statistics, false);
      assert.equal(launch.check_for_updates, false);
      assert.equal(await app.call("update_prompt_needed"), false);
    });

    await t.test("the Plan page sums the tree up and backs it up now", async () => {
      // One edit, so the change log has a line of this session.
      const [ada] = await app.call("list_persons", { query: "Ada" });
      await app.call("create_task", { text: "Find Ada's baptism", target: { kind: "person", id: ada.id }, priority: 2, dueDate: null });
      await page.keyboard.press("Control+1");
      const home = page.locator(".m-home");
      await home.getByRole("heading", { name: "Smoke Test Tree" }).waitFor();
      await home.getByText(/3 people/).first().waitFor();
      await home.getByText("Never backed up.", { exact: true }).waitFor();
      await home.getByRole("list", { name: "Recent changes" }).getByRole("listitem").first().waitFor();
      await screenshot(page, "modern-plan-before-backup");

      await home.getByRole("button", { name: "Back up now" }).click();
      await home.getByRole("status").filter({ hasText: /^Backed up to / }).waitFor({ timeout: 20_000 });
      await home.getByText("Never backed up.", { exact: true }).waitFor({ state: "detached" });
      const status = await app.call("backup_status");
      assert.ok(status.last?.ok, JSON.stringify(status.last));
      assert.ok(status.auto_backups.length >= 1);
      await planScreens(page, "modern");
    });

    await t.test("the tree browser lists the open tree", async () => {
      await runMenu(page, "File", "Tree Browser…");
      const browser = page.getByRole("dialog", { name: "Tree Browser" });
      await browser.waitFor();
      const table = browser.getByRole("table", { name: "Trees" });
      await table.getByText("Smoke Test Tree").first().waitFor({ timeout: 20_000 });
      await atRest(page);
      await screenshot(page, "modern-tree-browser");
      await browser.getByRole("searchbox", { name: "Find a tree by name" }).fill("zzqx");
      await table.getByText("Smoke Test Tree").waitFor({ state: "detached" });
      await page.keyboard.press("Escape");
      await browser.waitFor({ state: "detached" });
    });

    await t.test("a research task is created, tagged, filtered and completed", async () => {
      await runMenu(page, "Tools", "Research Tasks & Tags…");
      const view = page.locator(".m-research:not(.m-research--compact)");
      const filters = view.getByRole("group", { name: "Task filters" });
      const add = view.locator(".m-research__add");
      await add.getByLabel("Description").fill("Search the 1841 census for William");
      await add.getByLabel("Priority").selectOption({ label: "High" });
      await add.getByRole("button", { name: "Add task" }).click();
      const table = view.getByRole("table", { name: "Research tasks" });
      await table.getByText("Search the 1841 census for William").waitFor();
      await table.getByText("Find Ada's baptism").waitFor();

      // A tag made here; without a current person it is only created.
      await view.getByRole("textbox", { name: "New research tag" }).fill("Census");
      await view.getByRole("button", { name: /^Create( and attach)? tag$/ }).click();
      await view.locator(".m-research__tags").getByText("Census").waitFor();
      const tags = await app.call("list_tags");
      assert.ok(tags.some((tag) => tag.name === "Census"));

      // The words filter, then the priority filter.
      await filters.getByPlaceholder("Words in the task").fill("census");
      await table.getByText("Find Ada's baptism").waitFor({ state: "detached" });
      await filters.getByPlaceholder("Words in the task").fill("");
      await filters.getByLabel("Priority").selectOption({ label: "High" });
      await table.getByText("Search the 1841 census for William").waitFor();
      await filters.getByLabel("Priority").selectOption({ label: "Any priority" });
      await atRest(page);
      await screenshot(page, "modern-research-tasks");

      // Completed: it leaves the open tasks and is one undoable step.
      await table.getByRole("checkbox", { name: "Complete task: Search the 1841 census for William" }).click();
      await table.getByText("Search the 1841 census for William").waitFor({ state: "detached" });
      await filters.getByLabel("Status").selectOption({ label: "Completed tasks" });
      await table.getByText("Search the 1841 census for William").waitFor();
      assert.ok(await table.getByRole("checkbox", { name: "Complete task: Search the 1841 census for William" }).isChecked());
      const done = (await app.call("list_tasks", { showCompleted: true })).find((task) => task.text === "Search the 1841 census for William");
      assert.equal(done?.complete, true);
      await page.keyboard.press("Control+z");
      await page.getByRole("status").filter({ hasText: /^Undid: / }).waitFor();
      await filters.getByLabel("Status").selectOption({ label: "Open tasks" });
      await table.getByText("Search the 1841 census for William").waitFor();
    });

    await t.test("the same screens in the classic interface", async () => {
      await runMenu(page, "View", "Classic Interface");
      await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
      await planScreens(page, "classic");
      await runMenu(page, "Tools", "Research Tasks & Tags…");
      await page.getByRole("table", { name: "Research tasks" }).waitFor();
      await atRest(page);
      await screenshot(page, "classic-research-tasks");
      await runMenu(page, "File", "Tree Browser…");
      await page.getByRole("dialog", { name: "Tree Browser" }).getByText("Smoke Test Tree").first().waitFor({ timeout: 20_000 });
      await atRest(page);
      await screenshot(page, "classic-tree-browser");
      await page.keyboard.press("Escape");
    });

    await t.test("Options changed are kept after a restart", async () => {
      await runMenu(page, "Tools", "Options…");
      const options = page.getByRole("dialog", { name: "Options" });
      await options.waitFor();
      await atRest(page);
      await screenshot(page, "classic-options");
      await options.getByRole("combobox", { name: "Theme" }).selectOption({ label: "Sepia" });
      await options.getByLabel(kept.label).check();
      await options.getByRole("tab", { name: /^Dates/ }).click();
      await screenshot(page, "classic-options-dates");
      await options.getByRole("button", { name: "OK" }).click();
      await options.waitFor({ state: "detached" });
      await page.waitForFunction(() => document.documentElement.dataset.themeVariant === "sepia");
      assert.equal((await app.call("user_preferences"))["general.theme"], "sepia");
      assert.equal((await app.call("launch_preferences"))[kept.flag], true);

      let mark = performance.now();
      assert.equal(await app.stop(), 0);
      t.diagnostic(`the program ended ${Math.round(performance.now() - mark)} ms after its last window closed`);
      mark = performance.now();
      restarted = await openQuorvel({ again: app });
      const again = restarted.page;
      again.setDefaultTimeout(15_000);
      await treeShown(again, "Smoke Test Tree");
      t.diagnostic(`started again and showing the tree after ${Math.round(performance.now() - mark)} ms`);
      await again.waitForFunction(() => document.documentElement.dataset.interface === "classic");
      await again.waitForFunction(() => document.documentElement.dataset.themeVariant === "sepia");
      // Answered once, the questions are not asked again.
      await again.waitForTimeout(500);
      assert.equal(await again.getByRole("dialog", { name: "Help Improve Quorvel" }).count(), 0);
      await runMenu(again, "Tools", "Options…");
      const reopened = again.getByRole("dialog", { name: "Options" });
      assert.equal(await reopened.getByRole("combobox", { name: "Theme" }).inputValue().then(async (value) => reopened.locator(`select[aria-label=Theme] option[value="${value}"]`).textContent()), "Sepia");
      assert.ok(await reopened.getByLabel(kept.label).isChecked());
      assert.equal(await reopened.getByLabel("Check for updates").count(), updating ? 1 : 0);
      await atRest(again);
      await screenshot(again, "classic-options-after-restart");
      await reopened.getByRole("button", { name: "Cancel" }).click();
      await runMenu(again, "View", "Modern Interface");
      await again.waitForFunction(() => document.documentElement.dataset.interface === "modern");
      await runMenu(again, "Tools", "Options…");
      await again.getByRole("dialog", { name: "Options" }).waitFor();
      await atRest(again);
      await screenshot(again, "modern-options");
      await again.keyboard.press("Escape");
    });
  } finally {
    if (restarted) assert.equal(await restarted.stop(), 0);
    else assert.equal(await app.stop(), 0);
  }
});
