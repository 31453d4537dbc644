// The People index with AKA entries and married names, in a real browser
// against the real program on royal92: a person's further name and nickname
// each get a row of their own that selects the person, a married woman is
// listed under her husband's surname, and the whole list follows the labels.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { fixturePath, openQuorvel, runMenu, scratchFolder, screenshot, treeShown } from "./harness.mjs";

const ROW_HEIGHT = 26;

async function setNameOptions(page, labels) {
  await runMenu(page, "Tools", "Options…");
  const options = page.getByRole("dialog", { name: "Options" });
  await options.getByRole("tab", { name: /^Dates/ }).click();
  for (const label of labels) await options.getByLabel(label).check();
  await options.getByRole("button", { name: "OK" }).click();
  await options.waitFor({ state: "detached" });
}

test("AKA entries and married names in the People index on royal92", { timeout: 180_000 }, async () => {
  const folder = scratchFolder("aka");
  const gedcom = join(folder, "royal92.ged");
  writeFileSync(gedcom, readFileSync(fixturePath("gedcom/other/royal92.ged")));
  const q = await openQuorvel({ gedcom });
  const { page } = q;
  page.setDefaultTimeout(30_000);
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(error.stack ?? error.message));
  try {
    await treeShown(page, "Smoke Test Tree");
    await page.waitForFunction(() => document.body.dataset.ready === "true");

    // Victoria gets her childhood nickname and her first given name as a further name.
    const victoria = (await q.call("list_persons", { query: "Victoria Hanover", limit: 50 })).find((person) => person.display_name === "Victoria Hanover");
    assert.ok(victoria, "Victoria is in royal92");
    const stored = await q.call("get_person", { id: victoria.id });
    const names = stored.names.map((name, index) => (index === 0 ? { ...name, nickname: "Drina" } : name));
    names.push({ kind: "alternate", given: "Alexandrina", surname: "Hanover", prefix: null, suffix: null, nickname: null, preferred: false });
    await q.call("save_person", { id: victoria.id, input: { names, sex: stored.sex, private: stored.private } });
    // A married woman whose husband has a surname other than hers.
    const everyone = await q.call("list_persons", { query: "", limit: 5000 });
    const parts = await q.call("name_index_parts", { ids: everyone.map((person) => person.id) });
    const wife = parts.find((entry) => entry.sex === "F" && entry.given && entry.surname && entry.married_surname && entry.married_surname !== entry.surname);
    assert.ok(wife, "royal92 has a married woman whose husband has another surname");
    const wifeShown = everyone.find((person) => person.id === wife.id).display_name;

    await setNameOptions(page, ["Use AKA if available as an additional entry", "Use married name for females"]);
    const list = page.getByRole("listbox", { name: "People" });
    const find = page.getByLabel("Find person");
    await find.fill("Victoria");
    const drina = list.getByRole("option", { name: /^Hanover, Drina \(AKA\)/ });
    await drina.waitFor();
    await list.getByRole("option", { name: /^Hanover, Alexandrina \(AKA\)/ }).waitFor();
    await list.getByRole("option", { name: /^Hanover, Victoria/ }).first().waitFor();
    // An AKA row selects the person, and shows the selection itself.
    await drina.click();
    await page.getByRole("region", { name: "Summary" }).getByRole("heading", { name: "Victoria Hanover" }).waitFor();
    assert.equal(await drina.getAttribute("aria-selected"), "true");
    assert.equal(await list.getByRole("option", { name: /^Hanover, Victoria/ }).first().getAttribute("aria-selected"), "false");
    await screenshot(page, "people-aka-entries");

    await find.fill(wifeShown);
    const married = `${wife.married_surname}, ${wife.given} (born ${wife.surname})`;
    await list.getByRole("option", { name: married }).first().waitFor();
    await screenshot(page, "people-married-name");

    // The whole list: a row for each person and two more for Victoria, in label order.
    await find.fill("");
    const rows = list.locator(".index-rows");
    await page.waitForFunction(
      ({ expected, height }) => document.querySelector(".index-list[role=listbox] .index-rows")?.style.height === `${expected * height}px`,
      { expected: everyone.length + 2, height: ROW_HEIGHT },
    );
    assert.equal(await rows.evaluate((element) => element.style.height), `${(everyone.length + 2) * ROW_HEIGHT}px`);
    const collator = new Intl.Collator("en-US", { sensitivity: "base" });
    for (const at of [0, 0.4, 0.8]) {
      await list.evaluate((element, fraction) => (element.scrollTop = fraction * (element.scrollHeight - element.clientHeight)), at);
      await page.waitForFunction(() => document.querySelectorAll(".index-list[role=listbox] .index-row:not(.pending)").length > 5);
      const labels = await list.locator(".index-row:not(.pending) .index-name").allInnerTexts();
      for (let i = 1; i < labels.length; i++) assert.ok(collator.compare(labels[i - 1], labels[i]) <= 0, `${labels[i - 1]} before ${labels[i]}`);
    }
    await list.evaluate((element) => (element.scrollTop = 0));
    await screenshot(page, "people-label-order");
    assert.deepEqual(pageErrors, []);
  } finally {
    assert.equal(await q.stop(), 0);
  }
});
