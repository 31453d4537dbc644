// What a fast typist types is never lost: the letters typed right after the
// command that opens Add Person land in its name field however long the
// dialog's code takes to come, a place typed while the fact's date is still
// saving keeps its list and active suggestion when the row is drawn again
// with the saved fact, the name typed into User Information while its
// stored details are read stays when the read fills the other fields, and
// the name of a father added from the empty slot of someone not selected
// lands in the dialog while that person is read. Both interfaces.
import { test } from "node:test";
import assert from "node:assert/strict";
import { holdRequests, measure, openQuorvel, runMenu, screenshot, treeShown } from "./harness.mjs";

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

/** Waits until the open dialog's email field shows `email`. */
function emailShown(page, email) {
  return page.waitForFunction((wanted) => document.querySelector("dialog[open] input[type=email]")?.value === wanted, email, { timeout: 20_000 });
}

/** Holds back the answers of `command` for the calls whose arguments `held` picks. */
function holdAnswers(page, command, held) {
  return holdRequests(page, `**/ipc/${command}`, (request) => held(request.postDataJSON() ?? {}));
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
        const save = await holdAnswers(page, "update_fact", () => true);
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
        await save.seen;
        await save.release();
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

      await t.test(`${ui}: User Information takes what is typed while its stored details are read`, async () => {
        const stored = { name: "Stored Keeper", address: "1 High Street\nSmallville", phone: "555 0100", email: `keeper.${ui}@example.org` };
        await app.call("ui_setting_set", { name: "user.info", value: JSON.stringify(stored) });
        // Opened once first, so its code is in and what follows is the read alone.
        await runMenu(page, "Tools", "User Information…");
        const dialog = page.getByRole("dialog", { name: "User Information" });
        await emailShown(page, stored.email);
        await page.keyboard.press("Escape");
        await dialog.waitFor({ state: "detached" });

        const read = await holdAnswers(page, "ui_setting_get", (args) => args.name === "user.info");
        try {
          await runMenu(page, "Tools", "User Information…");
          await page.keyboard.type(`${given} Keeper`);
          await read.seen;
          // Enter while the read is pending saves nothing: the details not yet shown would go as blanks.
          await page.keyboard.press("Enter");
          await screenshot(page, `typed-keys/${ui}-3-user-information-reading`);
          assert.equal(await dialog.getByLabel("Name").inputValue({ timeout: 5_000 }), `${given} Keeper`, `the focus is on ${await focusName(page)}`);
          assert.equal(await dialog.getByRole("button", { name: "OK" }).isDisabled(), true, "OK waits for the read");
        } finally {
          await read.release();
        }
        await emailShown(page, stored.email);
        await screenshot(page, `typed-keys/${ui}-4-user-information-read`);
        assert.equal(await dialog.getByLabel("Name").inputValue(), `${given} Keeper`, "the read leaves the typed name");
        assert.equal(await dialog.getByLabel("Address").inputValue(), stored.address);
        assert.equal(await dialog.getByLabel("Phone").inputValue(), stored.phone);
        assert.deepEqual(JSON.parse(await app.call("ui_setting_get", { name: "user.info" })), stored, "nothing was saved while the read was pending");
        await page.keyboard.press("Enter");
        await dialog.waitFor({ state: "detached" });
        assert.deepEqual(JSON.parse(await app.call("ui_setting_get", { name: "user.info" })), { ...stored, name: `${given} Keeper` });
      });
    }
  } finally {
    assert.equal(await app.stop(), 0);
  }
});

test("a parent added from another person's empty slot takes the name typed at once in both interfaces", { timeout: 180_000 }, async (t) => {
  const app = await openQuorvel();
  const { page } = app;
  try {
    await treeShown(page, "Smoke Test Tree");
    const [byron] = (await app.call("list_persons", { query: "Byron King" })).filter((each) => each.display_name === "Byron King");
    for (const ui of ["modern", "classic"]) {
      if (ui === "classic") {
        await runMenu(page, "View", "Classic Interface");
        await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
      }
      const given = ui === "modern" ? "Edmund" : "Godfrey";

      await t.test(`${ui}: Add Father from the slot of Byron's parent`, async () => {
        await page.keyboard.press("Control+2");
        await page.getByLabel("Find person").fill("Byron");
        await page.getByRole("option", { name: /^King, Byron\b/ }).first().click();
        await page.getByLabel("Find person").fill("");
        await page.getByRole("group", { name: "Tree layout" }).getByRole("button", { name: "Pedigree", exact: true }).click();
        // Byron's parents are recorded: every empty father slot belongs to
        // someone not selected, whom the slot's press selects and reads.
        const slot = page.getByRole("button", { name: /^Add father$/i }).first();
        await slot.waitFor();

        const read = await holdAnswers(page, "get_person", (args) => args.id !== byron.id);
        const dialog = page.getByRole("dialog", { name: /^Add Father/ });
        try {
          await slot.focus();
          await page.keyboard.press("Enter");
          await page.keyboard.type(`${given} Slotfather`);
          await read.seen;
          await dialog.waitFor({ timeout: 5_000 });
          await screenshot(page, `typed-keys/${ui}-5-add-father-reading`);
          assert.equal(await dialog.getByLabel("Name", { exact: true }).inputValue({ timeout: 5_000 }), `${given} Slotfather`, `the focus is on ${await focusName(page)}`);
          assert.equal(await dialog.getByRole("button", { name: "OK" }).isDisabled(), true, "OK waits for the person");
        } finally {
          await read.release();
        }
        // William's or Ada's slot, or the slot of the father the modern round added to one of them.
        const named = page.getByRole("dialog", { name: /^Add Father to (?!Byron King$)\S/ });
        await named.waitFor();
        await screenshot(page, `typed-keys/${ui}-6-add-father-read`);
        const child = (await named.getByRole("heading").first().textContent()).replace(/^Add Father to /, "");
        assert.equal(await named.getByLabel("Name", { exact: true }).inputValue(), `${given} Slotfather`);
        await page.keyboard.press("Enter");
        await named.waitFor({ state: "detached" });
        const [added] = (await app.call("list_persons", { query: child })).filter((each) => each.display_name === child);
        const parents = (await app.call("get_person", { id: added.id })).parents.map((entry) => entry.person.display_name);
        assert.ok(parents.includes(`${given} Slotfather`), `${child}'s parents: ${parents}`);
      });
    }
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
