// A walk through the everyday work with the keyboard alone, in both
// interfaces: a new person, a baptism with its date and place, a citation
// for it, a spouse, a child, a search and a report. No step uses the mouse
// or puts the focus anywhere by script: each control is reached with Tab,
// the arrows and the menus' letters, and the focus is pictured at each step.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openQuorvel, runMenu, screenshot, treeShown } from "./harness.mjs";

/** What has the focus, as a person reads it: its label, else its text. */
function focusName(page) {
  return page.evaluate(() => {
    const active = document.activeElement;
    if (!active || active === document.body) return "(the page)";
    return (active.getAttribute("aria-label") || active.textContent || "").trim().replace(/\s+/g, " ");
  });
}

/** Presses `key` until the focus names something `wanted` matches; fails with the stops passed when it never does. */
async function keyTo(page, wanted, key = "Tab", most = 40) {
  const passed = [];
  for (let step = 0; step < most; step += 1) {
    const name = await focusName(page);
    if (wanted.test(name)) return;
    passed.push(name.slice(0, 40));
    await page.keyboard.press(key);
  }
  assert.fail(`${key} never reaches ${wanted}; it passes ${passed.join(" | ")}`);
}

async function untilFocus(page, wanted, when) {
  try {
    await page.waitForFunction(
      (source) => {
        const active = document.activeElement;
        if (!active || active === document.body) return false;
        return new RegExp(source).test((active.getAttribute("aria-label") || active.textContent || "").trim().replace(/\s+/g, " "));
      },
      wanted.source,
      { timeout: 20_000 },
    );
  } catch {
    assert.fail(`${when}: the focus is on ${await focusName(page)}, not on ${wanted}`);
  }
}

test("a keyboard-only walk in both interfaces", { timeout: 240_000 }, async (t) => {
  const app = await openQuorvel();
  const { page } = app;
  try {
    await treeShown(page, "Smoke Test Tree");
    for (const ui of ["modern", "classic"]) {
      if (ui === "classic") {
        await runMenu(page, "View", "Classic Interface");
        await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
        await page.keyboard.press("Control+2");
        // The People views' Tree tab, as the classic interface shows it.
        await keyTo(page, /^Tree$/);
        await page.keyboard.press("Enter");
        await page.locator(".tree-node").first().waitFor();
      }
      const shot = (step) => screenshot(page, `keyboard-walk/${ui}-${step}`);
      const given = ui === "modern" ? "Anna" : "Clara";

      await t.test(`${ui}: a new person from the Person menu`, async () => {
        await page.keyboard.press("Alt+p");
        await untilFocus(page, /^Add Person…$/, "Alt+P");
        await page.keyboard.press("Enter");
        const dialog = page.getByRole("dialog", { name: "Add Person" });
        await dialog.waitFor();
        await page.waitForFunction(() => document.activeElement?.matches("dialog input"));
        await page.keyboard.type(`${given} Walker`);
        await page.keyboard.press("Enter");
        await dialog.waitFor({ state: "detached" });
        await untilFocus(page, new RegExp(`${given} Walker`), "the new person");
        await shot("1-person");
      });

      await t.test(`${ui}: a baptism with its date and place`, async () => {
        if (ui === "modern") {
          await keyTo(page, /^Edit$/);
          await page.keyboard.press("Enter");
          await keyTo(page, /^Add fact$/);
        } else {
          await keyTo(page, /^Facts \d+$/);
          await page.keyboard.press("Enter");
          await untilFocus(page, /Name/, "the person view's facts");
          await keyTo(page, /^Add fact$/, "Shift+Tab");
        }
        await page.keyboard.press("Enter");
        const addFact = page.getByRole("dialog", { name: "Add Fact" });
        await addFact.waitFor();
        await page.keyboard.type("bapt");
        await addFact.getByRole("row", { name: /Baptism/ }).first().waitFor();
        await page.keyboard.press("ArrowDown");
        await page.keyboard.press("Enter");
        await addFact.waitFor({ state: "detached" });
        await page.waitForFunction(() => document.activeElement?.matches(".fact-editor-panel input"));
        await page.keyboard.type("12 Feb 1850");
        await page.keyboard.press("Tab");
        // The date is saved as its field is left; the place follows once the fact has been drawn again.
        const [person] = (await app.call("list_persons", { query: `${given} Walker` })).filter((each) => each.display_name === `${given} Walker`);
        const baptism = async () => (await app.call("get_person", { id: person.id })).facts.find((fact) => fact.tag === "BAPM");
        for (let tries = 0; !(await baptism())?.date; tries += 1) {
          assert.ok(tries < 100, "the baptism's date is saved");
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
        // Drawn again with it: the date shows outside its own field.
        await page.waitForFunction(() => document.body.innerText.includes("12 Feb 1850"));
        await page.keyboard.type("Lond");
        await page.getByRole("listbox", { name: "Place suggestions" }).waitFor();
        await page.keyboard.press("ArrowDown");
        await page.keyboard.press("Enter");
        await shot("2-baptism");
        // The place is checked and saved as the field is left.
        await page.keyboard.press("Tab");
        for (let tries = 0; ; tries += 1) {
          const saved = await baptism();
          if (saved?.place?.startsWith("London")) break;
          assert.ok(tries < 100, `the baptism's place is saved: ${JSON.stringify(saved)}`);
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
      });

      await t.test(`${ui}: a citation for the baptism`, async () => {
        await keyTo(page, /source citations, 0|^0$/);
        await page.keyboard.press("Enter");
        await untilFocus(page, /^Add New Source Citation…$/, "the citation menu");
        await page.keyboard.press("Enter");
        const dialog = page.getByRole("dialog", { name: /^Add Source Citation for Baptism/ });
        await dialog.waitFor();
        await keyTo(page, /^Select a reusable source/, "Shift+Tab");
        await page.keyboard.press("ArrowDown");
        await keyTo(page, /^Choose the version you used/);
        await page.keyboard.press("ArrowDown");
        await page.keyboard.press("Tab");
        await page.keyboard.type("entry 12");
        await shot("3-citation");
        await keyTo(page, /^Save citation$/);
        await page.keyboard.press("Enter");
        await dialog.waitFor({ state: "detached" });
        await page.waitForFunction(() => [...document.querySelectorAll("[aria-label^='Baptism source citations']")].some((button) => button.getAttribute("aria-label").endsWith(", 1")));
      });

      for (const [role, name] of [
        ["Spouse", `Paul ${ui}walker`],
        ["Child", `Emma ${ui}walker`],
      ]) {
        await t.test(`${ui}: a ${role.toLowerCase()}`, async () => {
          if (ui === "modern") {
            await keyTo(page, /^Add relative$/, "Shift+Tab", 80);
            await page.keyboard.press("Enter");
            await keyTo(page, new RegExp(`^Add ${role}…$`, "i"), "ArrowDown", 10);
          } else {
            await keyTo(page, /^Tree$/, "Shift+Tab", 80);
            await page.keyboard.press("Enter");
            await keyTo(page, new RegExp(`^Add ${role}…$`), "Tab", 80);
          }
          await page.keyboard.press("Enter");
          const dialog = page.getByRole("dialog", { name: new RegExp(`^Add ${role} to`) });
          await dialog.waitFor();
          await page.keyboard.type(name);
          await page.keyboard.press("Enter");
          await dialog.waitFor({ state: "detached" });
          await untilFocus(page, new RegExp(name), `the new ${role.toLowerCase()}`);
          await shot(`4-${role.toLowerCase()}`);
        });
      }

      await t.test(`${ui}: a search and its hit`, async () => {
        await page.keyboard.press("Control+f");
        const search = page.getByRole("dialog", { name: "Search" });
        await search.waitFor();
        await page.keyboard.type(`Emma ${ui}`);
        await search.getByRole("button", { name: new RegExp(`Emma ${ui}walker`) }).waitFor();
        await keyTo(page, new RegExp(`Emma ${ui}walker`));
        await page.keyboard.press("Enter");
        await search.waitFor({ state: "detached" });
        await untilFocus(page, new RegExp(`Emma ${ui}walker`), "the hit");
        await shot("5-search-hit");
      });

      await t.test(`${ui}: a report`, async () => {
        await page.keyboard.press("Control+6");
        await page.locator(".publish-workspace").waitFor();
        await keyTo(page, /^Collection$/);
        await page.keyboard.press("Enter");
        await keyTo(page, /^Relationship Reports/);
        await page.keyboard.press("Enter");
        await keyTo(page, /^Family Group Sheet/);
        await page.keyboard.press("Enter");
        await keyTo(page, /^Create/);
        await page.keyboard.press("Enter");
        await untilFocus(page, /^Report preview/, "the new report");
        await page.locator(".report-page[data-page='1'] canvas[data-rendered='yes']").waitFor({ timeout: 120_000 });
        await shot("6-report");
        await page.keyboard.press("Control+2");
      });
    }
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
