// What a careful program does around everyday entry, in a real browser
// against the real program: a new empty tree opens where its first person
// is asked for, the status bar confirms an edit, "Cite a source" and "Add
// media" do what they say in one click, the classic fact grid lists a life
// in its order when the birth has a phrase date, and Open Recent tells two
// trees of one name apart.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { openQuorvel, runMenu, scratchFolder, screenshot, statusText, treeShown } from "./harness.mjs";

// A real picture of one pixel, to link as a media file.
const ONE_PIXEL_PNG = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

test("everyday entry confirms, cites and links in one step, and orders a life", { timeout: 200_000 }, async (t) => {
  const folder = scratchFolder("careful");
  const picture = join(folder, "portrait.png");
  writeFileSync(picture, Buffer.from(ONE_PIXEL_PNG, "base64"));
  const app = await openQuorvel({ dialogs: [picture] });
  const { page } = app;
  page.setDefaultTimeout(20_000);
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(error.stack ?? error.message));
  try {
    await treeShown(page, "Smoke Test Tree");
    await page.waitForFunction(() => document.body.dataset.ready === "true");
    await page.setViewportSize({ width: 1440, height: 900 });
    const byron = (await app.call("list_persons", { query: "Byron" }))[0];

    await t.test("the status bar names an edit once it is saved", async () => {
      const owner = { kind: "person", id: byron.id };
      await app.call("add_fact", { input: { owner, tag: "OCCU", date_text: null, place: null, description: "Poet", status: null, private: false, preferred: true } });
      await page.waitForFunction(() => document.querySelector("[role=status]")?.textContent?.trim() === "Saved: Add fact");
    });

    await t.test("modern profile: Cite a source and Add media in one click", async () => {
      // Byron on show in the tree, as the window left him last time.
      await app.call("ui_setting_set", { name: "view.last", value: JSON.stringify({ workspace: "people", personId: byron.id }) });
      await page.reload();
      await page.waitForFunction(() => document.body.dataset.ready === "true");
      await page.getByRole("region", { name: "Summary" }).getByRole("button", { name: "Open profile" }).click();
      const profile = page.getByRole("article", { name: "Profile of Byron King" });
      await profile.getByRole("button", { name: "Cite a source" }).click();
      const cite = page.getByRole("dialog", { name: "Add Source Citation for Name of Byron King" });
      await cite.waitFor();
      await screenshot(page, "careful-cite-a-source-modern-1440");
      await page.keyboard.press("Escape");
      await cite.waitFor({ state: "detached" });
      await profile.getByRole("button", { name: "Add media" }).click();
      await profile.getByRole("list", { name: "Media for this person" }).waitFor();
      assert.equal((await app.call("media_for", { target: { kind: "person", id: byron.id } })).length, 1);
      await screenshot(page, "careful-add-media-modern-1440");
    });

    await t.test("classic fact grid: a birth with a phrase date comes first", async () => {
      const owner = { kind: "person", id: byron.id };
      const fact = (tag, date_text) => ({ owner, tag, date_text, place: null, description: null, status: null, private: false, preferred: false });
      const person = await app.call("get_person", { id: byron.id });
      const birth = person.facts.find((each) => each.tag === "BIRT");
      await app.call("update_fact", { id: birth.id, input: { ...fact("BIRT", "(about Christmas 1835)"), preferred: true }, preserveDate: false });
      await app.call("add_fact", { input: fact("BAPM", "8 JAN 1836") });
      await app.call("add_fact", { input: fact("DEAT", "1862") });
      await runMenu(page, "View", "Classic Interface");
      await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
      await page.getByRole("tab", { name: "Person" }).first().click();
      const grid = page.locator("table", { has: page.getByRole("columnheader", { name: "Place / Description" }) });
      await grid.getByRole("row", { name: /^Death/ }).waitFor();
      const facts = await grid.locator("tr").evaluateAll((rows) => {
        const start = rows.findIndex((row) => row.textContent?.trim() === "Individual Facts");
        const names = [];
        for (const row of rows.slice(start + 1)) {
          if (row.classList.contains("group-row")) break;
          names.push(row.querySelector("td")?.textContent?.trim() ?? "");
        }
        return names;
      });
      assert.deepEqual(facts.filter((name) => ["Birth", "Baptism", "Death"].includes(name)), ["Birth", "Baptism", "Death"]);
      await screenshot(page, "careful-fact-grid-classic-1440");
      await runMenu(page, "View", "Modern Interface");
      await page.waitForFunction(() => document.documentElement.dataset.interface === "modern");
    });

    await t.test("a new empty tree opens on People with its prompt for the first person", async () => {
      await page.keyboard.press("Control+4");
      await page.getByRole("region", { name: "Media workspace" }).waitFor();
      await app.call("new_tree", { path: join(folder, "Empty.qvl"), name: "Whitaker Family" });
      await treeShown(page, "Whitaker Family");
      await page.getByRole("button", { name: "Add the first person" }).waitFor();
      assert.equal(await page.getByRole("region", { name: "People workspace" }).count(), 1);
      await screenshot(page, "careful-empty-tree-modern-1440");
    });

    await t.test("Open Recent tells two trees of one name apart", async () => {
      await app.call("new_tree", { path: join(folder, "Restored.qvl"), name: "Whitaker Family" });
      await treeShown(page, "Whitaker Family");
      await page.getByRole("menubar", { name: "Application menus" }).getByRole("menuitem", { name: "File", exact: true }).click();
      await page.getByRole("menuitem", { name: /^Open Recent/ }).hover();
      const recent = page.getByRole("menu", { name: "Open Recent", exact: true });
      await recent.getByText(`— ${join(folder, "Empty.qvl")}`).waitFor();
      await recent.getByText(`— ${join(folder, "Restored.qvl")}`).waitFor();
      await screenshot(page, "careful-open-recent-1440");
      await page.keyboard.press("Escape");
    });
    assert.match((await statusText(page)) ?? "", /^(Opened |Changes saved locally)/);
    assert.deepEqual(pageErrors, []);
  } catch (failure) {
    await screenshot(page, "careful-failure");
    if (pageErrors.length) failure.message += `\npage errors: ${pageErrors.join("\n")}`;
    throw failure;
  } finally {
    await app.stop();
  }
});
