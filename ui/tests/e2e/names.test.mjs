// Surnames with a particle ("de", "van der", "d'") as another program wrote
// them, in a real browser against the real program: the People index lists
// them under the surname proper with the particle behind the given names,
// and a tree box and the profile show the name as written.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { openQuorvel, runMenu, scratchFolder, screenshot, treeShown } from "./harness.mjs";

const GEDCOM = [
  "0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8",
  "0 @I1@ INDI", "1 NAME Maria /de MEDICIS/", "2 GIVN Maria", "2 SPFX de", "2 SURN MEDICIS", "1 SEX F", "1 FAMS @F1@",
  "0 @I2@ INDI", "1 NAME Jan /van der Berg/", "2 GIVN Jan", "2 SPFX van der", "2 SURN Berg", "1 SEX M", "1 FAMS @F1@",
  "0 @I3@ INDI", "1 NAME Charles /d'Artagnan/", "2 GIVN Charles", "2 SPFX d'", "2 SURN Artagnan", "1 SEX M", "1 FAMC @F1@",
  "0 @I4@ INDI", "1 NAME Anna /Lund/", "1 SEX F",
  "0 @F1@ FAM", "1 HUSB @I2@", "1 WIFE @I1@", "1 CHIL @I3@",
  "0 TRLR", "",
];

async function indexLabels(page) {
  const list = page.getByRole("listbox", { name: "People" });
  await list.getByRole("option").nth(3).waitFor();
  return list.locator(".index-name").allInnerTexts();
}

test("surname particles in the People index, a tree box and the profile", { timeout: 120_000 }, async () => {
  const folder = scratchFolder("names");
  const file = join(folder, "particles.ged");
  writeFileSync(file, GEDCOM.join("\n"));
  const q = await openQuorvel({ gedcom: file });
  const { page } = q;
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(error.stack ?? error.message));
  try {
    await treeShown(page, "Smoke Test Tree");
    await page.waitForFunction(() => document.body.dataset.ready === "true");

    // Sorted under the surname proper, each labelled by its whole surname.
    assert.deepEqual(await indexLabels(page), ["d'Artagnan, Charles", "van der Berg, Jan", "Lund, Anna", "de MEDICIS, Maria"]);
    const stored = await q.call("get_person", { id: 1 });
    assert.equal(stored.names[0].surname, "de MEDICIS");
    // The name record keeps its own members; the particle read from SPFX
    // stays with the person's kept GEDCOM lines, for the index.
    assert.deepEqual(Object.keys(stored.names[0]).sort(), ["given", "id", "kind", "nickname", "preferred", "prefix", "suffix", "surname"]);
    const [parts] = await q.call("name_index_parts", { ids: [1] });
    assert.deepEqual(Object.keys(parts), [
      "id", "sex", "given", "surname", "prefix", "suffix", "nickname", "title", "aka_fact", "alternates", "married_surname",
    ]);
    assert.equal(parts.surname, "de MEDICIS");
    assert.equal(stored.names[0].prefix, null);

    // Charles's tree shows his parents' boxes by their names as written.
    await page.getByRole("option", { name: /^d'Artagnan, Charles/ }).click();
    const summary = page.getByRole("region", { name: "Summary" });
    await summary.getByRole("heading", { name: "Charles d'Artagnan" }).waitFor();
    await page.locator('.tree-node [aria-label="Maria de MEDICIS"]').first().waitFor();
    await page.locator('.tree-node [aria-label="Jan van der Berg"]').first().waitFor();
    await screenshot(page, "names-particles-tree");

    // The profile's title.
    await page.locator('.tree-node [aria-label="Maria de MEDICIS"]').first().click();
    await summary.getByRole("heading", { name: "Maria de MEDICIS" }).waitFor();
    await summary.getByRole("button", { name: "Open profile" }).click();
    await page.getByRole("article", { name: "Profile of Maria de MEDICIS" }).waitFor();
    await screenshot(page, "names-particles-profile");
    await page.getByRole("button", { name: "Show in tree" }).click();

    // With family names in capitals the index reads the name parts and
    // capitalises the whole surname; the order stays the surname proper's.
    await runMenu(page, "Tools", "Options…");
    const options = page.getByRole("dialog", { name: "Options" });
    await options.getByRole("tab", { name: /^Dates/ }).click();
    await options.getByLabel("Show family names in capitals").check();
    await options.getByRole("button", { name: "OK" }).click();
    await options.waitFor({ state: "detached" });
    await page.getByRole("option", { name: /^D'ARTAGNAN, Charles/ }).waitFor();
    assert.deepEqual(await indexLabels(page), ["D'ARTAGNAN, Charles", "VAN DER BERG, Jan", "LUND, Anna", "DE MEDICIS, Maria"]);
    await screenshot(page, "names-particles-index-capitals");
    assert.deepEqual(pageErrors, []);
  } finally {
    assert.equal(await q.stop(), 0);
  }
});
