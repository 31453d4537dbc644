// How long a user waits for the search dialog on a tree of 100,000 persons:
// from the last key stroke to the results on screen, which includes the
// dialog's own 180 ms pause, over common surnames, a two-letter prefix and
// words of one letter. The same texts again, each typed right after a change
// to the tree: what a search has read before holds only while the tree is
// unchanged, so this is its slowest case. Beside them the floor: the pause
// plus the bare `search` round trip of the same texts through the same host,
// and the machine's load average. It reports; it never fails on time. Runs
// only with QUORVEL_SEARCH_SPEED=1: building the tree takes minutes.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { measure, openQuorvel, scratchFolder, treeShown } from "./harness.mjs";

const PERSONS = Number(process.env.QUORVEL_SEARCH_SPEED_PERSONS ?? 100_000);
const PAUSE_MS = 180;
const GIVEN = ["Anna", "Anders", "Karl", "Kari", "Ida", "Nils", "Eva", "Olof", "Maja", "Erik"];
// One person in eight carries each surname: a search for one of them matches 12,500.
const SURNAMES = ["Lund", "Berg", "Holm", "Dahl", "Strand", "Lindqvist", "Ek", "Falk"];
const QUERIES = ["Lund", "Berg", "An", "Lund K", "K L", "Anna Holm", "1850"];
const ROUNDS = 3;

function bigTree() {
  const lines = ["0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8"];
  for (let n = 1; n <= PERSONS; n += 1) {
    lines.push(`0 @I${n}@ INDI`, `1 NAME ${GIVEN[n % GIVEN.length]} /${SURNAMES[Math.floor(n / 10) % SURNAMES.length]}/`, `1 SEX ${n % 2 ? "M" : "F"}`);
    lines.push("1 BIRT", `2 DATE ${1 + (n % 28)} MAR ${1700 + (n % 300)}`);
  }
  lines.push("0 TRLR", "");
  const path = join(scratchFolder("search-speed"), "big.ged");
  writeFileSync(path, lines.join("\r\n"));
  return path;
}

const percentile = (values, share) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.ceil(share * values.length) - 1)];

test("how long the search dialog takes from the last key to its results on 100,000 persons", { skip: process.env.QUORVEL_SEARCH_SPEED !== "1", timeout: 900_000 }, async (t) => {
  const q = await openQuorvel({ gedcom: bigTree() });
  const { page } = q;
  page.setDefaultTimeout(60_000);
  try {
    await treeShown(page, "Smoke Test Tree");
    assert.equal((await q.call("tree_info")).stats.persons, PERSONS);

    // The floor: the same command and arguments the dialog sends, bare.
    const trips = [];
    const firstHit = new Map();
    for (let round = 0; round < ROUNDS; round += 1)
      for (const query of QUERIES) {
        const started = performance.now();
        const answer = await q.call("search", { query, limit: 100 });
        trips.push(performance.now() - started);
        assert.ok(answer.people.length > 0, `“${query}” finds someone`);
        firstHit.set(query, answer.people[0].display_name);
      }

    // The wait split into its steps: the pause's timer firing late, the
    // request (and its first byte), the answer's way to the screen, and the
    // main thread's long tasks during the wait.
    const parts = { timer: [], request: [], firstByte: [], drawn: [], longTasks: [] };
    const byQuery = new Map(QUERIES.map((query) => [query, []]));
    // Where a slow wait goes: every command the page sends while a text is
    // typed and answered, with the text of each search and its round trip.
    let trace = [];
    const sentAt = new Map();
    const onRequest = (request) => {
      const name = /\/ipc\/([a-z_]+)$/.exec(new URL(request.url()).pathname)?.[1];
      if (name) sentAt.set(request, { name, text: name === "search" ? JSON.parse(request.postData() ?? "{}").query : null, at: performance.now() });
    };
    const onDone = (request) => {
      const sent = sentAt.get(request);
      if (sent) trace.push({ ...sent, took: performance.now() - sent.at });
    };
    page.on("request", onRequest);
    page.on("requestfinished", onDone);
    page.on("requestfailed", onDone);
    // One text typed into the dialog; its wait from the last key to the results.
    const typedWait = async (query, label) => {
      await page.keyboard.press("Control+f");
      const dialog = page.getByRole("dialog", { name: "Search" });
      const field = dialog.getByPlaceholder("Enter two or more characters");
      await field.waitFor();
      // Marks taken in the page: the last input and the first drawing of
      // the last text's results. On a busy machine a key can come later
      // than the pause, so an earlier text's results may be drawn first.
      // Beside them, where the wait goes: the `search` requests' own
      // timings and the main thread's long tasks, on the page's clock.
      await page.evaluate((first) => {
        const marks = (window.__searchMarks = { searches: [], longTasks: [] });
        document.querySelector("#search-text").addEventListener("input", () => (marks.lastKey = performance.now()));
        new MutationObserver(() => {
          if (!marks.shown && document.querySelector(".search-results .search-hit strong")?.textContent === first) marks.shown = performance.now();
        }).observe(document.body, { childList: true, subtree: true, characterData: true });
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries())
            if (entry.name.endsWith("/ipc/search")) marks.searches.push({ sent: entry.startTime, answered: entry.responseStart, read: entry.responseEnd });
        }).observe({ type: "resource" });
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) marks.longTasks.push({ start: entry.startTime, took: entry.duration });
        }).observe({ type: "longtask" });
      }, firstHit.get(query));
      // Keys as a quick typist sends them: faster than the pause, so only the last text is asked.
      trace = [];
      const typed = performance.now();
      await field.pressSequentially(query, { delay: 60 });
      await page.waitForFunction(() => window.__searchMarks.shown !== undefined);
      const marks = await page.evaluate(() => window.__searchMarks);
      const waited = marks.shown - marks.lastKey;
      const answered = marks.searches.filter((search) => search.sent >= marks.lastKey && search.read <= marks.shown).at(-1);
      const blocked = marks.longTasks.filter((task) => task.start + task.took > marks.lastKey && task.start < marks.shown).reduce((sum, task) => sum + task.took, 0);
      if (answered) {
        parts.timer.push(answered.sent - marks.lastKey - PAUSE_MS);
        parts.request.push(answered.read - answered.sent);
        parts.firstByte.push(answered.answered - answered.sent);
        parts.drawn.push(marks.shown - answered.read);
      }
      parts.longTasks.push(blocked);
      const calls = trace.map((call) => `${call.name}${call.text === null ? "" : ` “${call.text}”`} at ${Math.round(call.at - typed)} took ${Math.round(call.took)}`);
      const split = answered
        ? `pause +${Math.round(answered.sent - marks.lastKey - PAUSE_MS)}, request ${Math.round(answered.read - answered.sent)} (first byte ${Math.round(answered.answered - answered.sent)}), drawn ${Math.round(marks.shown - answered.read)}, long tasks ${Math.round(blocked)}`
        : `no search of its own answered before the results were drawn, long tasks ${Math.round(blocked)}`;
      t.diagnostic(`“${query}” ${label}: ${Math.round(waited)} ms (${split}); first key to results ${Math.round(performance.now() - typed)} ms; ${calls.join("; ")}`);
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      return waited;
    };
    const waits = [];
    for (let round = 0; round < ROUNDS; round += 1)
      for (const query of QUERIES) {
        const waited = await typedWait(query, `round ${round + 1}`);
        waits.push(waited);
        byQuery.get(query).push(waited);
      }
    // Each text right after a change to the tree (a setting of the tree
    // written, which any edit also does).
    const afterChange = [];
    for (let round = 0; round < ROUNDS; round += 1)
      for (const query of QUERIES) {
        await q.call("ui_setting_set", { name: "ui:search_speed_run", value: `${round} ${query}` });
        afterChange.push(await typedWait(query, `after a change, round ${round + 1}`));
      }
    page.off("request", onRequest);
    page.off("requestfinished", onDone);
    page.off("requestfailed", onDone);
    for (const [query, values] of byQuery) t.diagnostic(`“${query}”: ${values.map(Math.round).join(", ")} ms`);
    for (const [step, values] of Object.entries(parts))
      if (values.length > 0) t.diagnostic(`${step}: median ${Math.round(percentile(values, 0.5))} ms, p95 ${Math.round(percentile(values, 0.95))} ms`);

    const shown = percentile(waits, 0.95);
    const shownAfterChange = percentile(afterChange, 0.95);
    const floor = PAUSE_MS + percentile(trips, 0.95);
    measure(t, "search_last_key_to_results_p95_ms", Math.round(shown), "ms", `≤ ${PAUSE_MS + 50}`);
    measure(t, "search_last_key_to_results_median_ms", Math.round(percentile(waits, 0.5)), "ms");
    measure(t, "search_after_a_change_last_key_to_results_p95_ms", Math.round(shownAfterChange), "ms", `≤ ${PAUSE_MS + 50}`);
    measure(t, "search_after_a_change_last_key_to_results_median_ms", Math.round(percentile(afterChange, 0.5)), "ms");
    measure(t, "search_floor_pause_plus_bare_round_trip_p95_ms", Math.round(floor), "ms");
    measure(t, "search_bare_round_trip_median_ms", Math.round(percentile(trips, 0.5)), "ms");
    measure(t, "search_ratio", Number((shown / floor).toFixed(2)), "×");
    measure(t, "search_after_a_change_ratio", Number((shownAfterChange / floor).toFixed(2)), "×");
    measure(t, "search_load_average_1min", Number(loadavg()[0].toFixed(1)), "");
  } finally {
    assert.equal(await q.stop(), 0);
  }
});
