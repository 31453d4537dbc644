// How long a user waits for a small tree to be opened in the window: from
// the launch address to the first screen with the 8-person tree in it, and
// from the press of "Open tree" to the opened tree's screen drawn (its
// index, its home person's pedigree and card). Beside each the floor
// measured in the same run: the same open of an empty tree, and the bare
// `open_tree` round trip between the same two trees. Every command the page
// sends while it waits is listed with its start and end (the browser's own
// resource timings) and the page's long tasks, so the wait can be told
// apart: the back end's answers, the page's drawing, or calls that wait
// for one another. It reports; it never fails on time. Runs only with
// QUORVEL_OPEN_SPEED=1.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { measure, openQuorvel, program, scratchFolder, treeShown } from "./harness.mjs";

const ROUNDS = 5;

// Three generations: a couple, their two children, a child's spouse and
// three grandchildren.
const EIGHT = [
  "0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8",
  ...[1, 2, 3, 4, 5, 6, 7, 8].flatMap((i) => [`0 @I${i}@ INDI`, `1 NAME P${i} /Fam${i % 3}/`, `1 SEX ${i % 2 ? "M" : "F"}`, "1 BIRT", `2 DATE ${1800 + i}`]),
  "0 @F1@ FAM", "1 HUSB @I1@", "1 WIFE @I2@", "1 CHIL @I3@", "1 CHIL @I4@",
  "0 @F2@ FAM", "1 HUSB @I3@", "1 WIFE @I6@", "1 CHIL @I5@", "1 CHIL @I7@", "1 CHIL @I8@",
  "0 TRLR", "",
];
const EMPTY = ["0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8", "0 TRLR", ""];

function treeFrom(folder, name, lines) {
  const gedcom = join(folder, `${name}.ged`);
  writeFileSync(gedcom, lines.join("\n"));
  const tree = join(folder, `${name}.qvl`);
  const made = spawnSync(program, ["--smoke", tree, gedcom], { encoding: "utf8" });
  assert.equal(made.status, 0, made.stderr);
  return { gedcom, tree };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The screen of an opened tree once it is drawn: the counts in the status
// bar and, with persons, the index's rows and the home person's card.
function screenDrawn() {
  return (count) => {
    const counts = document.querySelector(".status-counts")?.textContent ?? "";
    if (!counts.startsWith(`${count} people`) && !counts.startsWith(`${count} person `)) return false;
    if (count === 0) return true;
    return document.body.textContent.includes("Home person") && document.body.textContent.includes("Children");
  };
}

// The page's commands and long tasks from `since` (the page's clock) on.
async function timeline(page, since, until) {
  return page.evaluate(
    ({ since, until }) => ({
      commands: performance
        .getEntriesByType("resource")
        .filter((entry) => entry.startTime >= since && entry.startTime <= until && new URL(entry.name).pathname.startsWith("/ipc/"))
        .map((entry) => ({ name: new URL(entry.name).pathname.slice(5), start: entry.startTime - since, end: entry.responseEnd - since })),
      scripts: performance
        .getEntriesByType("resource")
        .filter((entry) => entry.startTime >= since && entry.startTime <= until && new URL(entry.name).pathname.endsWith(".js")).length,
      longTasks: (window.__longTasks ?? []).filter((task) => task.start >= since && task.start <= until).map((task) => ({ start: task.start - since, duration: task.duration })),
    }),
    { since, until },
  );
}

// Where a wait went: the commands' own time, the time with none in flight
// (the page drawing or waiting on a timer), and the waves of calls that
// waited for an answer before them.
function breakdown({ commands, longTasks }, waited) {
  const sorted = [...commands].sort((a, b) => a.start - b.start);
  let idle = 0;
  let busyUntil = 0;
  let waves = 0;
  for (const call of sorted) {
    if (call.start > busyUntil) {
      idle += call.start - busyUntil;
      waves += 1;
    }
    busyUntil = Math.max(busyUntil, call.end);
  }
  idle += Math.max(0, waited - busyUntil);
  const round = (value) => Math.round(value);
  return {
    calls: sorted.length,
    waves,
    inFlight: round(waited - idle),
    idle: round(idle),
    longTasks: round(longTasks.reduce((sum, task) => sum + task.duration, 0)),
    text: sorted.map((call) => `${call.name} ${round(call.start)}→${round(call.end)}`).join(", "),
  };
}

// From the launch address (the page's clock starts with its navigation)
// to the first screen of a tree of `persons` drawn, and where that went.
async function firstScreen(page, persons) {
  await treeShown(page, "Smoke Test Tree");
  await page.evaluate(() => {
    // Room for every command of every round in the page's resource timings.
    performance.setResourceTimingBufferSize(100_000);
    // The page's long tasks, those before this call included.
    window.__longTasks = [];
    new PerformanceObserver((list) => window.__longTasks.push(...list.getEntries().map((entry) => ({ start: entry.startTime, duration: entry.duration })))).observe({ type: "longtask", buffered: true });
  });
  await page.waitForFunction(screenDrawn(), persons, { polling: "raf" });
  const [name, drawn] = await page.evaluate(() => [window.__treeShownAt, performance.now()]);
  return { name: Math.round(name), drawn: Math.round(drawn), ...breakdown(await timeline(page, 0, drawn), drawn) };
}

test("how long a small tree takes to open in the window, beside an empty tree's open", { skip: process.env.QUORVEL_OPEN_SPEED !== "1", timeout: 600_000 }, async (t) => {
  const folder = scratchFolder("open-speed");
  const eight = treeFrom(folder, "Eight", EIGHT);
  const empty = treeFrom(folder, "Empty", EMPTY);
  const q = await openQuorvel({ gedcom: eight.gedcom });
  const { page } = q;
  page.setDefaultTimeout(60_000);
  try {
    const first = await firstScreen(page, 8);
    t.diagnostic(`first screen: ${first.calls} commands in ${first.waves} waves, ${first.inFlight} ms with a command in flight, ${first.idle} ms without, long tasks ${first.longTasks} ms: ${first.text}`);
    measure(t, "open_first_screen_name_ms", first.name, "ms");
    measure(t, "open_first_screen_drawn_ms", first.drawn, "ms");

    // An open through the Open dialog, alternately of the 8-person tree
    // and of the empty one (its floor), each from the other.
    const opens = { eight: [], empty: [] };
    let last = null;
    for (let round = 0; round < 2 * ROUNDS; round += 1) {
      const target = round % 2 ? eight : empty;
      const kind = round % 2 ? "eight" : "empty";
      await page.keyboard.press("Control+o");
      const dialog = page.getByRole("dialog", { name: "Open family tree" });
      await dialog.getByRole("textbox", { name: ".qvl file path" }).fill(target.tree);
      await dialog.getByRole("button", { name: "Open tree" }).evaluate((button) => button.addEventListener("click", () => (window.__openClickAt = performance.now()), { capture: true, once: true }));
      await dialog.getByRole("button", { name: "Open tree" }).click();
      await page.waitForFunction(screenDrawn(), kind === "eight" ? 8 : 0, { polling: "raf" });
      const [clickAt, drawnAt] = await page.evaluate(() => [window.__openClickAt, performance.now()]);
      const parts = breakdown(await timeline(page, clickAt, drawnAt), drawnAt - clickAt);
      opens[kind].push({ waited: drawnAt - clickAt, ...parts });
      last = { kind, ...parts };
      if (round >= 2 * ROUNDS - 2) t.diagnostic(`open of the ${kind} tree: ${Math.round(drawnAt - clickAt)} ms, ${parts.calls} commands in ${parts.waves} waves, ${parts.inFlight} ms in flight, ${parts.idle} ms without, long tasks ${parts.longTasks} ms: ${parts.text}`);
    }
    assert.equal(last.kind, "eight");

    // The back end's share: the bare open_tree round trip between the two trees.
    const bare = [];
    for (let round = 0; round < 2 * ROUNDS; round += 1) {
      const started = performance.now();
      await q.call("open_tree", { path: round % 2 ? eight.tree : empty.tree });
      if (round % 2) bare.push(performance.now() - started);
    }

    const eightWaited = median(opens.eight.map((open) => open.waited));
    const emptyWaited = median(opens.empty.map((open) => open.waited));
    measure(t, "open_in_window_eight_persons_ms", Math.round(eightWaited), "ms");
    measure(t, "open_in_window_eight_persons_in_flight_ms", median(opens.eight.map((open) => open.inFlight)), "ms");
    measure(t, "open_in_window_eight_persons_idle_ms", median(opens.eight.map((open) => open.idle)), "ms");
    measure(t, "open_in_window_eight_persons_commands", median(opens.eight.map((open) => open.calls)), "");
    measure(t, "open_in_window_eight_persons_waves", median(opens.eight.map((open) => open.waves)), "");
    measure(t, "floor_open_in_window_empty_tree_ms", Math.round(emptyWaited), "ms");
    measure(t, "floor_bare_open_tree_round_trip_ms", Math.round(median(bare)), "ms");
    measure(t, "open_in_window_ratio_to_empty_tree", Number((eightWaited / emptyWaited).toFixed(2)), "×");
    measure(t, "open_load_average_1min", Number(loadavg()[0].toFixed(1)), "");
  } finally {
    await q.stop();
  }
  // The first screen's floor: the same start on the empty tree.
  const bare = await openQuorvel({ gedcom: empty.gedcom });
  try {
    const floor = await firstScreen(bare.page, 0);
    t.diagnostic(`first screen of the empty tree: ${floor.calls} commands in ${floor.waves} waves, ${floor.inFlight} ms in flight, ${floor.idle} ms without, long tasks ${floor.longTasks} ms`);
    measure(t, "floor_first_screen_empty_tree_drawn_ms", floor.drawn, "ms");
    measure(t, "first_screen_load_average_1min", Number(loadavg()[0].toFixed(1)), "");
  } finally {
    await bare.stop();
  }
});
