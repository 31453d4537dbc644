// What a fast typist types is never lost: the letters typed right after the
// command that opens Add Person land in its name field however long the
// dialog's code takes to come, and a place typed while the fact's date is
// still saving keeps its list and active suggestion when the row is drawn
// again with the saved fact. Both interfaces.
import { test } from "node:test";
import assert from "node:assert/strict";
import { measure, openQuorvel, runMenu, screenshot, treeShown } from "./harness.mjs";

function focusName(page) {
  return page.evaluate(() => {
    const active = document.activeElement;
    if (!active || active === document.body) return "(the page)";
    return (active.getAttribute("aria-label") || active.textContent || "").trim().replace(/\s+/g, " ");
  });
}

async function untilFocus(page, wanted) {
  await page.waitForFunction(
    (source) => new RegExp(source).test((document.activeElement?.getAttribute("aria-label") || document.activeElement?.textContent || "").trim()),
    wanted.source,
    { timeout: 20_000 },
  );
}

/** Notes in the page the moment Enter is pressed and the moment a dialog's field first takes the focus. */
function watchFirstField(page) {
  return page.evaluate(() => {
    window.__typedKeys = { pressed: null, focused: null };
    document.addEventListener("keydown", (event) => {
      if (event.key === "Enter" && window.__typedKeys.pressed === null) window.__typedKeys.pressed = performance.now();
    }, { capture: true, once: true });
    document.addEventListener("focusin", function first(event) {
      if (!event.target.matches?.("dialog input")) return;
      window.__typedKeys.focused = performance.now();
      document.removeEventListener("focusin", first);
    });
  });
}

test("typed keys land where they are meant to in both interfaces", { timeout: 180_000 }, async (t) => {
  const app = await openQuorvel();
  const { page } = app;
  try {
    await treeShown(page, "Smoke Test Tree");
    for (const ui of ["modern", "classic"]) {
      if (ui === "classic") {
        await runMenu(page, "View", "Classic Interface");
        await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
      }
      const given = ui === "modern" ? "Annabel" : "Clarissa";

      await t.test(`${ui}: Add Person takes the name typed at once`, async () => {
        // Each reload starts with no chunk loaded, as the first use of a session does.
        await page.reload();
        await treeShown(page, "Smoke Test Tree");
        await page.keyboard.press("Alt+p");
        await untilFocus(page, /^Add Person…$/);
        await watchFirstField(page);
        await page.keyboard.press("Enter");
        await page.keyboard.type(`${given} Typewell`);
        const dialog = page.getByRole("dialog", { name: "Add Person" });
        await dialog.waitFor();
        await page.waitForFunction(() => window.__typedKeys.focused !== null);
        const field = dialog.getByRole("textbox").first();
        await screenshot(page, `typed-keys/${ui}-1-add-person`);
        const { pressed, focused } = await page.evaluate(() => window.__typedKeys);
        measure(t, `${ui}: Add Person, the command to its focused name field`, Math.round(focused - pressed), "ms");
        assert.equal(await field.inputValue(), `${given} Typewell`, `the focus is on ${await focusName(page)}`);
        await page.keyboard.press("Enter");
        await dialog.waitFor({ state: "detached" });
      });

      await t.test(`${ui}: a place typed while the date saves keeps its active suggestion`, async () => {
        const [person] = (await app.call("list_persons", { query: `${given} Typewell` })).filter((each) => each.display_name === `${given} Typewell`);
        assert.ok(person, "the new person is there");
        await untilFocus(page, new RegExp(`${given} Typewell`));
        if (ui === "modern") {
          await page.getByRole("button", { name: "Edit", exact: true }).first().click();
        } else {
          await page.keyboard.press("Control+2");
          await page.getByRole("tab", { name: /^Facts/ }).first().click();
        }
        await page.getByRole("button", { name: "Add fact" }).first().click();
        const addFact = page.getByRole("dialog", { name: "Add Fact" });
        await addFact.waitFor();
        await page.keyboard.type("bapt");
        await addFact.getByRole("row", { name: /Baptism/ }).first().waitFor();
        await page.keyboard.press("ArrowDown");
        await page.keyboard.press("Enter");
        await addFact.waitFor({ state: "detached" });
        await page.waitForFunction(() => document.activeElement?.matches(".fact-editor-panel input"));

        // The date's save is held until the place's list shows an active suggestion.
        let releaseSave;
        const held = new Promise((resolve) => (releaseSave = resolve));
        let saveHeld;
        const saveSeen = new Promise((resolve) => (saveHeld = resolve));
        let saveSent;
        const saveGone = new Promise((resolve) => (saveSent = resolve));
        const holdSave = async (route) => {
          saveHeld();
          await held;
          await route.continue();
          saveSent();
        };
        await page.route("**/ipc/update_fact", holdSave, { times: 1 });
        await page.keyboard.type("12 Feb 1850");
        await page.keyboard.press("Tab");
        await page.keyboard.type("Lond");
        await page.getByRole("listbox", { name: "Place suggestions" }).waitFor();
        await page.keyboard.press("ArrowDown");
        const place = page.getByRole("combobox", { name: "Baptism place" });
        const activeOption = () => place.evaluate((input) => document.getElementById(input.getAttribute("aria-activedescendant") ?? "")?.textContent ?? null);
        await page.waitForFunction(() => document.activeElement?.getAttribute("aria-activedescendant"));
        const chosen = await activeOption();
        assert.match(chosen ?? "", /London/);
        await saveSeen;
        releaseSave();
        await saveGone;
        // The row is drawn again with the saved date: it shows outside its own field.
        const baptism = async () => (await app.call("get_person", { id: person.id })).facts.find((fact) => fact.tag === "BAPM");
        for (let tries = 0; !(await baptism())?.date; tries += 1) {
          assert.ok(tries < 100, "the baptism's date is saved");
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
        assert.equal((await baptism()).place ?? "", "", "the date's save stores no half-typed place");
        await page.waitForFunction(() => [...document.querySelectorAll("body *:not(input)")].some((element) => element.childElementCount === 0 && element.textContent.includes("12 Feb 1850")));
        await screenshot(page, `typed-keys/${ui}-2-place`);
        assert.equal(await place.inputValue(), "Lond");
        assert.equal(await place.getAttribute("aria-expanded"), "true", "the list is still open");
        assert.equal(await activeOption(), chosen, "the active suggestion stays");
        await page.keyboard.press("Enter");
        await page.keyboard.press("Tab");
        for (let tries = 0; ; tries += 1) {
          const saved = await baptism();
          if (saved?.place?.startsWith("London")) break;
          assert.ok(tries < 100, `the baptism's place is saved: ${JSON.stringify(saved)}`);
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
      });
    }
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
