// The People workspace on a real tree of 3,010 persons (royal92.ged): the
// index scrolled from top to bottom without a blank row, the four views of a
// person zoomed and panned, a portrait set from a picture, a colour code
// applied and cleared, a duplicate pair found, merged and the merge undone,
// the chart exported through the export protocol with the overwrite
// question. Screens of every view in both interfaces.
import { test } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, existsSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { deflateSync } from "node:zlib";
import { openQuorvel, runMenu, scratchFolder, screenshot, treeShown } from "./harness.mjs";

const ROYAL92 = "/work/shared/fixtures/gedcom/other/royal92.ged";
const VIEWS = [
  ["pedigree", "Pedigree"],
  ["family", "Family"],
  ["descendants", "Descendants"],
  ["fan", "Fan"],
];

// A small picture: 24 × 32 pixels of a warm colour, as a real PNG file.
function pngFile(path) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const check = Buffer.alloc(4);
    check.writeUInt32BE(crc(body));
    return Buffer.concat([length, body, check]);
  };
  const [width, height] = [24, 32];
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = Buffer.alloc(height * (1 + width * 3));
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) rows.set([200, 120 + y * 3, 60 + x * 4], y * (1 + width * 3) + 1 + x * 3);
  writeFileSync(
    path,
    Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header), chunk("IDAT", deflateSync(rows)), chunk("IEND", Buffer.alloc(0))]),
  );
}

async function atRest(page) {
  await page.mouse.move(1270, 790);
  await page.waitForFunction(() => document.querySelector("[role=status]")?.textContent !== "Working…");
}

/**
 * Scrolls the index from top to bottom a screenful at a time, in the page
 * itself; at each stop every row in view must fill in (a page of rows still
 * on its way may show for a moment). Gives the rows seen and the stops that
 * never filled in.
 */
async function scrollWholeIndex(page, total) {
  const list = page.getByRole("listbox", { name: "People" });
  await list.getByRole("option").first().waitFor();
  const { seen, blank } = await list.evaluate(async (element) => {
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    const rowsInView = () => {
      const box = element.getBoundingClientRect();
      return [...element.querySelectorAll(".index-row")].filter((row) => {
        const r = row.getBoundingClientRect();
        return r.bottom > box.top + 1 && r.top < box.bottom - 1;
      });
    };
    const tops = new Set();
    let blank = 0;
    for (let step = 0; step < 1000; step++) {
      const waitUntil = performance.now() + 5_000;
      // Drawn for this stop: the rows reach from the top of the view to its
      // bottom, or to the list's end when that comes first. A stop at the end
      // still waits for the last row: rows drawn for the stop before it can
      // reach the view's top and stop short of the end.
      const covered = (rows) => {
        const box = element.getBoundingClientRect();
        const listEnd = box.top - element.scrollTop + element.scrollHeight;
        const top = Math.min(...rows.map((row) => row.getBoundingClientRect().top));
        const bottom = Math.max(...rows.map((row) => row.getBoundingClientRect().bottom));
        return rows.length > 0 && top <= box.top + 1 && bottom >= Math.min(box.bottom, listEnd) - 1;
      };
      const unfinished = (rows) => !covered(rows) || rows.some((row) => row.classList.contains("pending") || !row.textContent?.trim());
      let rows = rowsInView();
      while (unfinished(rows) && performance.now() < waitUntil) {
        await frame();
        rows = rowsInView();
      }
      if (unfinished(rows)) blank++;
      // Rows are placed by their position in the whole list.
      for (const row of rows) if (!row.classList.contains("pending")) tops.add(row.style.top);
      if (element.scrollTop + element.clientHeight >= element.scrollHeight - 2) break;
      element.scrollBy(0, element.clientHeight);
      await frame();
    }
    return { seen: tops.size, blank };
  });
  assert.equal(blank, 0, "stops whose rows never filled in");
  assert.ok(seen >= total, `saw ${seen} of ${total} rows`);
}

async function chartTransform(page) {
  return page.locator(".tree-canvas > svg > g").first().getAttribute("transform");
}

async function viewScreens(page, prefix) {
  for (const [mode, label] of VIEWS) {
    await page.getByRole("group", { name: "Tree layout" }).getByRole("button", { name: label, exact: true }).click();
    await page.locator(`.tree-view svg`).first().waitFor();
    await page.waitForTimeout(150);
    await atRest(page);
    await screenshot(page, `${prefix}-people-${mode}`);
  }
}

test("the People workspace on royal92: index, views, portrait, colours, duplicates, export", async (t) => {
  const folder = scratchFolder("people");
  const gedcom = join(folder, "royal92.ged");
  copyFileSync(ROYAL92, gedcom);
  const picture = join(folder, "portrait.png");
  pngFile(picture);
  const chart = join(folder, "chart.svg");
  const late = join(folder, "late.svg");
  const png = join(folder, "chart.png");
  const latePng = join(folder, "late.png");
  const app = await openQuorvel({ gedcom, dialogs: [picture, chart, chart, late, late, png, latePng] });
  const { page } = app;
  page.setDefaultTimeout(15_000);
  const questions = [];
  page.on("dialog", (dialog) => {
    questions.push(dialog.message());
    void (questions.length === 1 ? dialog.dismiss() : dialog.accept());
  });
  try {
    await treeShown(page, "Smoke Test Tree");
    const { stats } = await app.call("tree_info");
    assert.equal(stats.persons, 3010);
    const victoria = (await app.call("list_persons", { query: "Victoria", limit: 200 })).find(
      (person) => person.display_name === "Victoria Hanover" && String(person.birth).includes("1819"),
    );
    assert.ok(victoria, "Queen Victoria is in the tree");

    await t.test("the index scrolls the whole tree", async () => {
      await page.keyboard.press("Control+2");
      await scrollWholeIndex(page, stats.persons);
    });

    await t.test("the four views of a person, zoomed and panned", async () => {
      // The first person of the file is the home person, selected at the start.
      const summary = page.getByRole("region", { name: "Summary" });
      await summary.getByRole("heading", { name: "Victoria Hanover" }).waitFor();
      // Moving to a child in the tree and back home.
      await page.locator(".tree-node", { hasText: "Edward_VII" }).first().click();
      await summary.getByRole("heading", { name: /^Edward_VII/ }).waitFor();
      await page.getByRole("button", { name: "Go to home person" }).click();
      await summary.getByRole("heading", { name: "Victoria Hanover" }).waitFor();
      await viewScreens(page, "modern");
      await page.getByRole("group", { name: "Tree layout" }).getByRole("button", { name: "Pedigree", exact: true }).click();
      const before = await chartTransform(page);
      await page.getByRole("button", { name: "Zoom in" }).click();
      await page.waitForFunction((was) => document.querySelector(".tree-canvas > svg > g")?.getAttribute("transform") !== was, before);
      const zoomed = await chartTransform(page);
      const canvas = page.locator(".tree-canvas").first();
      const box = await canvas.boundingBox();
      await page.mouse.move(box.x + 12, box.y + 12);
      await page.mouse.down();
      await page.mouse.move(box.x + 112, box.y + 62, { steps: 6 });
      await page.mouse.up();
      await page.waitForFunction((was) => document.querySelector(".tree-canvas > svg > g")?.getAttribute("transform") !== was, zoomed);
      await atRest(page);
      await screenshot(page, "modern-people-zoomed-panned");
      await page.getByRole("button", { name: "Re-center on selected person" }).click();
    });

    await t.test("a portrait set from a picture", async () => {
      const summary = page.getByRole("region", { name: "Summary" });
      await summary.locator(".portrait-control button").first().click();
      await page.getByRole("menuitem", { name: "Add New Picture…" }).click();
      await summary.getByRole("img", { name: `Portrait of ${victoria.display_name}` }).waitFor({ timeout: 20_000 });
      const [portrait] = await app.call("person_portraits", { personIds: [victoria.id], includePrivate: true });
      assert.ok(portrait, "the back end names the portrait");
      await atRest(page);
      await screenshot(page, "modern-people-portrait");
    });

    await t.test("a colour code applied and cleared", async () => {
      await page.getByRole("button", { name: "Color Coding", exact: true }).click();
      const popup = page.getByRole("dialog", { name: /^Color Coding for / });
      await popup.getByRole("group", { name: "All Ancestors", exact: true }).getByRole("radio").first().click();
      await page.waitForFunction(() => document.querySelectorAll(".tree-view .color-mark").length > 1);
      const marks = await app.call("color_marks");
      assert.ok(marks.length > 10, `ancestors marked: ${marks.length}`);
      await atRest(page);
      await screenshot(page, "modern-people-colour-coded");
      if (!(await popup.isVisible())) await page.getByRole("button", { name: "Color Coding", exact: true }).click();
      await popup.getByRole("button", { name: "Clear All Colors" }).click();
      await page.waitForFunction(() => document.querySelectorAll(".tree-view .color-mark").length === 0);
      assert.equal((await app.call("color_marks")).length, 0);
    });

    await t.test("the chart exported as SVG, with the overwrite question when a file appears late", async () => {
      const svgText = async (path, changedFrom) => {
        for (let wait = 0; wait < 100; wait++) {
          if (existsSync(path) && readFileSync(path, "utf8") !== changedFrom) return readFileSync(path, "utf8");
          await page.waitForTimeout(100);
        }
        throw new Error(`${path} was not written`);
      };
      await page.getByRole("button", { name: "Export SVG" }).click();
      const first = await svgText(chart);
      assert.match(first, /^<svg[^>]*xmlns="http:\/\/www.w3.org\/2000\/svg"/);
      assert.match(first, /Victoria/);
      // Chosen in the save dialog over an existing file: replaced, no question.
      writeFileSync(chart, "old");
      await page.getByRole("button", { name: "Export SVG" }).click();
      assert.match(await svgText(chart, "old"), /^<svg/);
      assert.equal(questions.length, 0);

      // A file that appears between the dialog and the write: the back end
      // refuses, the page asks; declined first, accepted the second time.
      await page.route("**/ipc/chart_export", async (route) => {
        writeFileSync(late, "appeared");
        await route.continue();
      });
      await page.getByRole("button", { name: "Export SVG" }).click();
      for (let wait = 0; wait < 100 && questions.length < 1; wait++) await page.waitForTimeout(100);
      await page.waitForTimeout(300);
      assert.equal(readFileSync(late, "utf8"), "appeared");
      rmSync(late);
      await page.getByRole("button", { name: "Export SVG" }).click();
      assert.match(await svgText(late, "appeared"), /^<svg/);
      await page.unroute("**/ipc/chart_export");
      assert.deepEqual(questions, [`Replace the existing file “${late}”?`, `Replace the existing file “${late}”?`]);
    });

    await t.test("the chart exported as PNG from its button, with the overwrite question", async () => {
      const pngWritten = async (path, changedFrom) => {
        for (let wait = 0; wait < 150; wait++) {
          if (existsSync(path) && statSync(path).size !== changedFrom) return readFileSync(path);
          await page.waitForTimeout(100);
        }
        throw new Error(`${path} was not written`);
      };
      await page.getByRole("button", { name: "Export PNG" }).click();
      const first = await pngWritten(png);
      assert.deepEqual([...first.subarray(0, 4)], [137, 80, 78, 71]);
      // Drawn at 150 dots per inch: wider than the chart's own units.
      const svgWidth = Number(/width="([\d.]+)"/.exec(readFileSync(chart, "utf8"))[1]);
      assert.equal(first.readUInt32BE(16), Math.floor(svgWidth * (150 / 72)));
      // The file appears after the dialog: the back end refuses, the page asks, and the answer is yes.
      await page.route("**/ipc/chart_export_png", async (route) => {
        writeFileSync(latePng, "appeared");
        await route.continue();
      });
      const asked = questions.length;
      await page.getByRole("button", { name: "Export PNG" }).click();
      const second = await pngWritten(latePng, "appeared".length);
      await page.unroute("**/ipc/chart_export_png");
      assert.deepEqual([...second.subarray(0, 4)], [137, 80, 78, 71]);
      assert.deepEqual(questions.slice(asked), [`Replace the existing file “${latePng}”?`]);
    });

    await t.test("a duplicate pair found, merged, and the merge undone", async () => {
      // The file holds people recorded twice; the finder lists them in the
      // back end's order, the first pair of one name is merged.
      const pairs = await app.call("find_duplicates", { limit: 100 });
      const index = pairs.findIndex((pair) => pair.a.display_name === pair.b.display_name);
      assert.ok(index >= 0, "a pair of one name");
      const { a, b } = pairs[index];
      await runMenu(page, "Edit", "Find Duplicate People…");
      const dialog = page.getByRole("dialog", { name: "Find Duplicate People" });
      const row = dialog.getByRole("row").nth(index + 1);
      await row.getByRole("button", { name: a.display_name }).first().waitFor({ timeout: 30_000 });
      assert.equal(await row.getByRole("button", { name: b.display_name, exact: true }).count(), 2);
      await atRest(page);
      await screenshot(page, "modern-people-duplicates");
      await row.getByRole("button", { name: "Merge…" }).click();
      const preview = dialog.getByRole("group", { name: "Merge preview" });
      await preview.waitFor();
      await screenshot(page, "modern-people-merge-preview");
      await preview.getByRole("button", { name: "Merge", exact: true }).click();
      await dialog.getByRole("status").filter({ hasText: `Merged person #${b.id} into #${a.id}.` }).waitFor();
      assert.equal((await app.call("tree_info")).stats.persons, 3009);
      await assert.rejects(app.call("get_person", { id: b.id }));
      await dialog.getByRole("button", { name: "Close" }).last().click();
      await page.keyboard.press("Control+z");
      await page.getByRole("status").filter({ hasText: /^Undid: Merge/ }).waitFor();
      assert.equal((await app.call("tree_info")).stats.persons, 3010);
      assert.equal((await app.call("get_person", { id: b.id })).id, b.id);
    });

    await t.test("the spouse order set in its dialog, one step to undo", async () => {
      const henry = (await app.call("list_persons", { query: "Henry_VIII", limit: 20 })).find((person) => person.display_name === "Henry_VIII Tudor");
      assert.ok(henry, "Henry VIII is in the tree");
      const stored = (await app.call("spouse_order", { personId: henry.id })).map((row) => row.relationship_id);
      assert.ok(stored.length >= 2, `Henry VIII has ${stored.length} spouses`);
      await page.getByLabel("Find person").fill("Henry_VIII");
      await page.getByRole("option", { name: /^Tudor, Henry_VIII/ }).first().click();
      await page.getByLabel("Find person").fill("");
      const summary = page.getByRole("region", { name: "Summary" });
      await summary.getByRole("heading", { name: "Henry_VIII Tudor" }).waitFor();
      // The spouse menu of the family pane, in the quick-edit panel beside the tree.
      await summary.getByRole("button", { name: "Quick edit" }).click();
      const quick = page.getByRole("complementary", { name: "Quick edit" });
      await quick.getByRole("button", { name: `Spouses of Henry_VIII Tudor · ${stored.length}` }).click();
      await page.getByRole("menuitem", { name: "Set Spouse Order…" }).click();
      const dialog = page.getByRole("dialog", { name: "Set Spouse Order" });
      await dialog.getByRole("table", { name: "Spouses" }).getByRole("row").nth(stored.length).waitFor();
      await dialog.getByRole("button", { name: "Move down" }).click();
      await atRest(page);
      await screenshot(page, "modern-people-spouse-order");
      await dialog.getByRole("button", { name: "OK" }).click();
      await dialog.waitFor({ state: "detached" });
      const moved = (await app.call("spouse_order", { personId: henry.id })).map((row) => row.relationship_id);
      assert.deepEqual(moved, [stored[1], stored[0], ...stored.slice(2)]);
      await page.keyboard.press("Control+z");
      await page.getByRole("status").filter({ hasText: "Undid: Set spouse order" }).waitFor();
      assert.deepEqual((await app.call("spouse_order", { personId: henry.id })).map((row) => row.relationship_id), stored);
      await quick.getByRole("button", { name: "Close quick edit" }).click();
    });

    await t.test("Open profile on the summary card opens the profile, and Show in tree comes back", async () => {
      const summary = page.getByRole("region", { name: "Summary" });
      await summary.getByRole("button", { name: "Open profile" }).click();
      await page.getByRole("article", { name: /^Profile of Henry_VIII/ }).waitFor();
      await page.getByRole("button", { name: "Show in tree" }).click();
      await summary.getByRole("heading", { name: "Henry_VIII Tudor" }).waitFor();
    });

    await t.test("Add Person… from the Person menu, then a father from the empty slot", async () => {
      await runMenu(page, "Person", "Add Person…");
      const dialog = page.getByRole("dialog", { name: "Add Person" });
      await dialog.getByLabel("Name (given surname)").fill("Wilhelmina Quist");
      await atRest(page);
      await screenshot(page, "modern-people-add-person");
      await dialog.getByRole("button", { name: "OK" }).click();
      await dialog.waitFor({ state: "detached" });
      const [made] = (await app.call("list_persons", { query: "Wilhelmina Quist", limit: 5 })).filter((person) => person.display_name === "Wilhelmina Quist");
      assert.ok(made, "the new person is in the tree");
      assert.equal((await app.call("tree_info")).stats.persons, 3011);
      // The new person is opened; the tree shows her with empty parent slots.
      await page.getByRole("heading", { name: "Wilhelmina Quist" }).first().waitFor();
      await atRest(page);
      await screenshot(page, "modern-people-new-person-opened");
      await page.getByRole("navigation", { name: "Destinations" }).getByRole("button", { name: "Tree" }).click();
      await page.getByRole("group", { name: "Tree layout" }).getByRole("button", { name: "Pedigree", exact: true }).click();
      await page.getByRole("region", { name: "Summary" }).getByRole("heading", { name: "Wilhelmina Quist" }).waitFor();
      await page.locator(".tree-slot", { hasText: "Add father" }).first().click();
      const father = page.getByRole("dialog", { name: "Add Father to Wilhelmina Quist" });
      await father.getByLabel("Name", { exact: true }).fill("Jan Quist");
      await atRest(page);
      await screenshot(page, "modern-people-add-father-from-slot");
      await father.getByRole("button", { name: "OK" }).click();
      await father.waitFor({ state: "detached" });
      const parents = (await app.call("get_person", { id: made.id })).parents.map((entry) => entry.person.display_name);
      assert.deepEqual(parents, ["Jan Quist"]);
      // Home again before both steps are undone, so the selection stays on someone who remains.
      await page.getByRole("button", { name: "Go to home person" }).click();
      await page.getByRole("region", { name: "Summary" }).getByRole("heading", { name: "Victoria Hanover" }).waitFor();
      await page.keyboard.press("Control+z");
      await page.getByRole("status").filter({ hasText: "Undid: Add or attach relative" }).waitFor();
      await page.keyboard.press("Control+z");
      await page.getByRole("status").filter({ hasText: "Undid: Add person" }).waitFor();
      assert.equal((await app.call("tree_info")).stats.persons, 3010);
    });

    await t.test("the classic interface shows the same", async () => {
      await runMenu(page, "View", "Classic Interface");
      await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
      await page.keyboard.press("Control+2");
      await page.getByRole("listbox", { name: "People" }).getByRole("option").first().waitFor();
      await page.locator(".tree-view svg").first().waitFor();
      await viewScreens(page, "classic");
      await page.getByRole("group", { name: "Tree layout" }).getByRole("button", { name: "Pedigree", exact: true }).click();
      await runMenu(page, "View", "Dark", "Theme");
      await atRest(page);
      await screenshot(page, "classic-dark-people-pedigree");
      await runMenu(page, "View", "Light", "Theme");
    });
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
