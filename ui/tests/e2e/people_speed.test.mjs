// How fast the People workspace answers on a 100,000-person tree, measured
// in the browser against the real program: the index's first rows after the
// workspace opens, scrolling without blank rows, a six-generation pedigree
// drawn, and the redraw after moving to another person. Beside each figure
// the floor: the bare `list_persons` and `ancestor_tree` round trips through
// the same host, and the machine's load average. It reports; it never fails
// on time. Minutes of import: run only with QUORVEL_PEOPLE_SPEED=1.
import { test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { measure, openQuorvel, runMenu, scratchFolder, treeShown } from "./harness.mjs";

const PERSONS = Number(process.env.QUORVEL_PEOPLE_SPEED_PERSONS ?? 100_000);

// Person i's parents are persons 2i+1 and 2i+2, so everyone in the first
// half has a full pedigree many generations deep.
function generatedGedcom(path) {
  const lines = ["0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8"];
  const surnames = ["Lund", "Berg", "Holm", "Dahl", "Strand", "Vik", "Moe", "Lie"];
  for (let i = 0; i < PERSONS; i++) {
    const male = i % 2 === 1;
    lines.push(`0 @I${i}@ INDI`, `1 NAME ${male ? "Anders" : "Kari"} ${i} /${surnames[i % surnames.length]}/`, `1 SEX ${male ? "M" : "F"}`);
    lines.push("1 BIRT", `2 DATE ${1 + (i % 28)} JAN ${2000 - 25 * Math.floor(Math.log2(i + 1))}`);
    if (2 * i + 2 < PERSONS) lines.push(`1 FAMC @F${i}@`);
    if (i > 0) lines.push(`1 FAMS @F${Math.floor((i - 1) / 2)}@`);
  }
  for (let i = 0; 2 * i + 2 < PERSONS; i++) lines.push(`0 @F${i}@ FAM`, `1 HUSB @I${2 * i + 1}@`, `1 WIFE @I${2 * i + 2}@`, `1 CHIL @I${i}@`);
  lines.push("0 TRLR", "");
  writeFileSync(path, lines.join("\n"));
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

test("People workspace speed on a large tree", { skip: process.env.QUORVEL_PEOPLE_SPEED !== "1" }, async (t) => {
  const gedcom = join(scratchFolder("speed"), "large.ged");
  generatedGedcom(gedcom);
  const imported = performance.now();
  const app = await openQuorvel({ gedcom });
  const { page } = app;
  page.setDefaultTimeout(60_000);
  try {
    await treeShown(page, "Smoke Test Tree");
    // Where a measured wait goes: every command the page sends, from its
    // request to its answer, printed per phase beside the figure.
    const sent = [];
    page.on("request", (request) => {
      const name = /\/ipc\/([a-z_]+)/.exec(request.url())?.[1];
      if (name) sent.push({ request, name, at: performance.now(), end: null });
    });
    page.on("requestfinished", (request) => {
      const entry = sent.find((each) => each.request === request);
      if (entry) entry.end = performance.now();
    });
    const commandsSince = (from, until) =>
      sent
        .filter((entry) => entry.at >= from && entry.at <= until)
        .map((entry) => `${entry.name} +${Math.round(entry.at - from)}…${entry.end === null ? "?" : Math.round(entry.end - from)}`)
        .join(", ");
    measure(t, `import of ${PERSONS} persons and first screen`, Math.round(performance.now() - imported), "ms");
    assert.equal((await app.call("tree_info")).stats.persons, PERSONS);

    // Floors: the bare round trips the screens stand on.
    const trips = async (command, args) => {
      const times = [];
      for (let i = 0; i < 7; i++) {
        const start = performance.now();
        await app.call(command, args);
        times.push(performance.now() - start);
      }
      return Math.round(median(times) * 10) / 10;
    };
    const listFloor = await trips("list_persons", { query: "", limit: 500, offset: 0 });
    // The first person of the file is the home person.
    const root = (await app.call("list_persons", { query: "Kari 0", limit: 50 })).find((person) => person.display_name === "Kari 0 Lund");
    assert.ok(root, "the first person is there");

    // The index: first rows after the workspace opens.
    let start = performance.now();
    const opened = start;
    await page.keyboard.press("Control+2");
    await page.getByRole("listbox", { name: "People" }).getByRole("option").first().waitFor();
    const firstRows = Math.round(performance.now() - start);
    measure(t, "index: first rows after the workspace opens", firstRows, "ms", "< 300 ms");
    measure(t, "floor: list_persons, 500 rows, round trip", listFloor, "ms");

    // Scrolling: jumps through the whole list; each stop fills in.
    const list = page.getByRole("listbox", { name: "People" });
    const jumpTo = (fraction) =>
      list.evaluate((element, at) => (element.scrollTop = at * (element.scrollHeight - element.clientHeight)), fraction);
    // The rows in view are drawn, none of them still waiting for its page.
    const viewFilled = (options) =>
      page.waitForFunction(
        () => {
          const element = document.querySelector(".index-list[role=listbox]");
          const box = element.getBoundingClientRect();
          const rows = [...element.querySelectorAll(".index-row")].filter((row) => {
            const r = row.getBoundingClientRect();
            return r.bottom > box.top + 1 && r.top < box.bottom - 1;
          });
          return rows.length > 5 && rows.every((row) => !row.classList.contains("pending"));
        },
        undefined,
        options,
      );
    const fills = [];
    for (const fraction of [0.1, 0.25, 0.5, 0.75, 0.9, 1]) {
      const jumped = performance.now();
      await jumpTo(fraction);
      start = performance.now();
      await viewFilled();
      fills.push(performance.now() - start);
      t.diagnostic(`jump to ${fraction}: ${Math.round(fills.at(-1))} ms; commands: ${commandsSince(jumped, performance.now())}`);
    }
    measure(t, "index: a scrolled-to page filled in (median of 6 jumps)", Math.round(median(fills)), "ms", "no blank rows");
    const deep = Math.floor((0.9 * PERSONS) / 500) * 500;
    const sortUsed = JSON.parse(sent.find((entry) => entry.name === "list_persons").request.postData() ?? "{}").sort;
    const deepFloor = await trips("list_persons", { query: "", limit: 500, offset: deep, sort: sortUsed });
    measure(t, `floor: list_persons, 500 rows at offset ${deep}, round trip`, deepFloor, "ms");

    // Once the view has been still, the index fills in the rest of the list
    // in the background; when no page has been asked for a few seconds, a
    // jump anywhere should find its rows held.
    const settled = async () => {
      for (const giveUp = performance.now() + 180_000; performance.now() < giveUp; ) {
        const pages = sent.filter((entry) => entry.name === "list_persons");
        const last = Math.max(...pages.map((entry) => entry.end ?? Infinity));
        if (last !== Infinity && performance.now() - last > 3_000) return last;
        await page.waitForTimeout(250);
      }
      assert.fail("the index still asks for pages after three minutes");
    };
    const held = await settled();
    measure(t, "index: whole list held, after the workspace opened", Math.round(held - opened), "ms");
    const heldJumps = [];
    for (const fraction of [0.05, 0.33, 0.61, 0.87, 0.42, 0.98, 0.15, 0.7]) {
      await jumpTo(fraction);
      const jumped = performance.now();
      await viewFilled({ polling: "raf" });
      heldJumps.push(performance.now() - jumped);
    }
    t.diagnostic(`jumps once held: ${heldJumps.map(Math.round).join(", ")} ms`);
    const slowest = Math.max(...heldJumps);
    measure(t, "index: a jump anywhere once the list is held (slowest of 8)", Math.round(slowest), "ms", "≤ 100 ms");
    measure(t, "index: jump once held, ratio to the deep-page floor", Number((slowest / deepFloor).toFixed(2)), "×");

    // A new person changes the order: the index reloads the pages in view,
    // and with them the order is worked out again; then a jump far away.
    const changed = performance.now();
    await app.call("create_person_quick", { given: "Aaron", surname: "Aalto", sex: "M" });
    for (const giveUp = changed + 60_000; !sent.some((entry) => entry.name === "list_persons" && entry.at > changed && entry.end !== null); ) {
      if (performance.now() > giveUp) assert.fail("the index did not reload after the change");
      await page.waitForTimeout(5);
    }
    const reloaded = performance.now();
    t.diagnostic(`after a new person, the view reloaded in ${Math.round(reloaded - changed)} ms; commands: ${commandsSince(changed, reloaded)}`);
    // Rows of the list as it was may stand in until the new pages come:
    // the figure waits for the pages the jump asks for, when it asks.
    const farJump = async (fraction, mustAsk) => {
      await jumpTo(fraction);
      const jumped = performance.now();
      await viewFilled({ polling: "raf" });
      const askedSince = () => sent.filter((entry) => entry.name === "list_persons" && entry.at >= jumped);
      while ((mustAsk && askedSince().length === 0) || askedSince().some((entry) => entry.end === null)) await page.waitForTimeout(2);
      await viewFilled({ polling: "raf" });
      t.diagnostic(`jump to ${fraction}: commands: ${commandsSince(jumped, performance.now())}`);
      return performance.now() - jumped;
    };
    const afterChange = await farJump(0.66, true);
    measure(t, "index: a far jump once the view has reloaded after a new person", Math.round(afterChange), "ms", "≤ 100 ms");

    // Choosing a person writes a view setting; the order kept for the
    // persons and names stands through it: the first deep page asked right
    // after such a write, and a far jump in the view after another.
    const writeView = (personId) =>
      app.call("ui_setting_set", { name: "view.last", value: JSON.stringify({ workspace: "people", personId }) });
    const afterSetting = [];
    for (const id of [root.id, root.id + 1, root.id + 2]) {
      await writeView(id);
      start = performance.now();
      await app.call("list_persons", { query: "", limit: 500, offset: deep, sort: sortUsed });
      afterSetting.push(performance.now() - start);
    }
    measure(t, "list_persons, 500 rows deep, first call after a written view setting (median of 3)", Math.round(median(afterSetting) * 10) / 10, "ms", "≤ 100 ms");
    measure(t, "first deep page after a written setting, ratio to the deep-page floor", Number((median(afterSetting) / deepFloor).toFixed(2)), "×");
    await writeView(root.id);
    measure(t, "index: a far jump after a written view setting", Math.round(await farJump(0.27, false)), "ms", "≤ 100 ms");
    measure(t, "load average (1 min)", Number(loadavg()[0].toFixed(1)), "");

    // A six-generation pedigree of a person with full ancestry.
    await page.getByRole("group", { name: "Tree layout" }).getByRole("button", { name: "Pedigree", exact: true }).click();
    if (await page.getByRole("button", { name: "Go to home person" }).isEnabled())
      await page.getByRole("button", { name: "Go to home person" }).click();
    const treeFloor = await trips("ancestor_tree", { personId: root.id, depth: 6 });
    start = performance.now();
    await page.getByRole("combobox", { name: "Chart generations" }).selectOption("6");
    await page.waitForFunction(() => document.querySelectorAll(".tree-canvas .tree-node").length >= 63);
    const drawn = performance.now();
    measure(t, "pedigree of 6 generations drawn", Math.round(drawn - start), "ms", "< 100 ms");
    t.diagnostic(`pedigree commands: ${commandsSince(start, drawn)}`);
    measure(t, "floor: ancestor_tree of 6 generations, round trip", treeFloor, "ms");

    // Moving to a parent: the chart is drawn again around them.
    const moves = [];
    for (let step = 0; step < 3; step++) {
      const before = await page.locator(".tree-canvas .tree-node.selected").first().textContent();
      const parent = page.locator(".tree-canvas .tree-node:not(.selected):not(.tree-slot)").first();
      // Straight to the box: the summary card may float over it.
      start = performance.now();
      await parent.dispatchEvent("click");
      await page.waitForFunction((was) => {
        const selected = document.querySelector(".tree-canvas .tree-node.selected")?.textContent;
        return selected && selected !== was && document.querySelectorAll(".tree-canvas .tree-node").length >= 31;
      }, before);
      moves.push(performance.now() - start);
      t.diagnostic(`move ${step + 1}: ${Math.round(moves.at(-1))} ms; commands: ${commandsSince(start, performance.now())}`);
      await page.waitForTimeout(300);
    }
    measure(t, "moving to another person redrawn (median of 3)", Math.round(median(moves)), "ms", "< 150 ms");

    // Married names shown: the index gathers the whole list with every
    // person's name parts and orders its rows by label. The floor is the
    // same calls made bare, the name parts of a run asked side by side as
    // the page asks them.
    let floorStart = performance.now();
    for (let offset = 0; offset < PERSONS; offset += 20_000) {
      const rows = await app.call("list_persons", { query: "", limit: 20_000, offset, sort: sortUsed });
      const calls = [];
      for (let at = 0; at < rows.length; at += 5_000) calls.push(app.call("name_index_parts", { ids: rows.slice(at, at + 5_000).map((row) => row.id) }));
      await Promise.all(calls);
    }
    const wholeFloor = Math.round(performance.now() - floorStart);
    // In the back end's order a married woman stands among her maiden
    // surname: where the Dahl men end, the Holm women follow, labelled
    // "Berg, Kari … (born Holm)" once married names are on, out of label
    // order until the whole list is held and ordered (then Berg wives end
    // there). Those rows are in view when the option is set.
    const dahlEnd = Array.from({ length: PERSONS }, (_, i) => i % 8).filter((slot) => slot === 1 || slot === 3).length;
    await list.evaluate((element, row) => (element.scrollTop = row * 26 - element.clientHeight / 2), dahlEnd);
    const inLabelOrder = (married) => {
      const element = document.querySelector(".index-list[role=listbox]");
      const rows = [...element.querySelectorAll(".index-row")];
      if (rows.length < 6 || rows.some((row) => row.classList.contains("pending"))) return false;
      const labels = rows.map((row) => row.querySelector(".index-name").textContent);
      if (married && !labels.some((label) => label.includes("(born "))) return false;
      const order = new Intl.Collator(undefined, { sensitivity: "base" });
      return labels.every((label, index) => index === 0 || order.compare(labels[index - 1], label) <= 0);
    };
    await runMenu(page, "Tools", "Options…");
    const options = page.getByRole("dialog", { name: "Options" });
    await options.getByRole("tab", { name: /^Dates/ }).click();
    await options.getByLabel("Use married name for females").check();
    start = performance.now();
    await options.getByRole("button", { name: "OK" }).click();
    await page.waitForFunction(inLabelOrder, true, { polling: 50, timeout: 180_000 });
    const resorted = Math.round(performance.now() - start);
    measure(t, "married names on: the whole index in label order", resorted, "ms");
    measure(t, "floor: the whole list and its name parts, bare round trips", wholeFloor, "ms");
    measure(t, "married names on: ratio to the floor", Number((resorted / wholeFloor).toFixed(2)), "×");
    const labelJumps = [];
    for (const fraction of [0.2, 0.55, 0.9, 0.35]) {
      await jumpTo(fraction);
      const jumped = performance.now();
      await page.waitForFunction(inLabelOrder, false, { polling: "raf" });
      labelJumps.push(performance.now() - jumped);
    }
    measure(t, "married names on: a jump anywhere (slowest of 4)", Math.round(Math.max(...labelJumps)), "ms", "≤ 100 ms");
    floorStart = performance.now();
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    measure(t, "floor: two animation frames", Math.round(performance.now() - floorStart), "ms");
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
