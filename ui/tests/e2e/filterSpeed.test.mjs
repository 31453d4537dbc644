// How long a user waits for a three-criterion person filter on a tree of
// 100,000 persons to show its result in the Filter Individuals dialog,
// beside the bare `evaluate_person_filter` round trip of the same
// conditions and the machine's load average. It reports; it never fails on
// time. Runs only with QUORVEL_FILTER_SPEED=1: building the tree takes
// minutes.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { measure, openQuorvel, scratchFolder, treeShown } from "./harness.mjs";

const PERSONS = 100_000;
const GIVEN = ["Anne", "Mary", "John", "Karl", "Ida", "Sven", "Eva", "Olof", "Rosa", "Emil"];
const SURNAMES = ["Lund", "Berg", "Holm", "Dahl", "Strand", "Ek", "Sjö", "Falk"];
const MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"];

function bigTree() {
  const lines = ["0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8"];
  for (let n = 1; n <= PERSONS; n += 1) {
    lines.push(`0 @I${n}@ INDI`, `1 NAME ${GIVEN[n % GIVEN.length]} /${SURNAMES[n % SURNAMES.length]}/`, `1 SEX ${n % 2 ? "M" : "F"}`);
    lines.push("1 BIRT", `2 DATE ${1 + (n % 28)} ${MONTHS[n % 12]} ${1800 + (n % 200)}`);
  }
  lines.push("0 TRLR", "");
  const folder = scratchFolder("filter-speed");
  const path = join(folder, "big.ged");
  writeFileSync(path, lines.join("\r\n"));
  return path;
}

const CONDITIONS = [
  { kind: "criteria", include: true, criterion: { subject: "fact:BIRT", field: "date", condition: "after", value: "1900", matchAll: true, alternate: false } },
  { kind: "criteria", include: false, criterion: { subject: "sex", field: null, condition: "equals", value: "Male", matchAll: true, alternate: false } },
  { kind: "criteria", include: false, criterion: { subject: "name", field: null, condition: "contains", value: "Anne", matchAll: true, alternate: false } },
];

test("how long a three-criterion filter on 100,000 persons takes to show its result", { skip: process.env.QUORVEL_FILTER_SPEED !== "1", timeout: 900_000 }, async (t) => {
  const q = await openQuorvel({ gedcom: bigTree() });
  const { page } = q;
  try {
    await treeShown(page, "Smoke Test Tree");
    // The floor evaluates the three criteria afresh each time: the program
    // keeps a criterion's matches only until the tree changes, so a setting
    // written before each round leaves it nothing to take again.
    const floor = [];
    for (let round = 0; round < 5; round += 1) {
      await q.call("ui_setting_set", { name: "filter_speed_round", value: String(round) });
      const started = performance.now();
      const answer = await q.call("evaluate_person_filter", { conditions: CONDITIONS });
      floor.push(performance.now() - started);
      assert.ok(answer.ids.length > 1000);
    }
    const expected = (await q.call("evaluate_person_filter", { conditions: CONDITIONS })).ids.length;
    // The dialog starts from nothing kept too: what it takes again, it evaluated itself.
    await q.call("ui_setting_set", { name: "filter_speed_round", value: "dialog" });

    const sentBefore = q.sent.length;
    await page.getByRole("button", { name: "Filter…" }).first().click();
    const dialog = page.getByRole("dialog", { name: "Filter Individuals" });
    await dialog.getByText(`Individuals included in list: ${PERSONS.toLocaleString("en-US")}`).waitFor({ timeout: 120_000 });
    const add = async (include, choose) => {
      await dialog.getByRole("button", { name: include ? "Filter In... ▶" : "◀ Filter Out..." }).click();
      const criteria = page.getByRole("dialog", { name: include ? "Filter In" : "Filter Out", exact: true });
      await choose(criteria);
      return criteria;
    };
    await (await add(true, async (c) => {
      await c.getByLabel("Search Where:").selectOption("fact:BIRT");
      await c.getByLabel("Conditions:").selectOption("after");
      await c.getByLabel("Value:").fill("1900");
    })).getByRole("button", { name: "OK" }).click();
    await (await add(false, async (c) => {
      await c.getByLabel("Search Where:").selectOption("sex");
      await c.getByLabel("Value:").selectOption("Male");
    })).getByRole("button", { name: "OK" }).click();
    await dialog.getByRole("list", { name: "Filter conditions" }).locator("li").nth(1).getByText(/Male/).waitFor({ timeout: 60_000 });
    const third = await add(false, async (c) => {
      await c.getByLabel("Search Where:").selectOption("name");
      await c.getByLabel("Value:").fill("Anne");
    });
    // From the press of OK until the dialog shows the filter's count.
    // The same wait in the page's own clock, from the click's arrival.
    await third
      .getByRole("button", { name: "OK" })
      .evaluate((ok) => ok.addEventListener("click", () => (window.__filterClickAt = performance.now()), { capture: true, once: true }));
    const shown = page.waitForFunction(
      (count) =>
        [...document.querySelectorAll(".filter-counts span")].some((span) => span.textContent === `Individuals included in filter: ${count}`) &&
        (window.__filterShownAt = performance.now()),
      expected.toLocaleString("en-US"),
      { timeout: 60_000, polling: "raf" },
    );
    // Where the wait goes: each command's round trip as the page sees it.
    const trips = [];
    const sentAt = new Map();
    const onRequest = (request) => {
      const name = /\/ipc\/([a-z_]+)$/.exec(new URL(request.url()).pathname)?.[1];
      if (name) sentAt.set(request, { name, detail: name === "list_persons" ? request.postData() : "", at: performance.now() });
    };
    const onFinished = (request) => sentAt.has(request) && trips.push({ ...sentAt.get(request), done: performance.now() });
    page.on("request", onRequest);
    page.on("requestfinished", onFinished);
    const started = performance.now();
    await third.getByRole("button", { name: "OK" }).click();
    await shown;
    const waited = performance.now() - started;
    const inPage = await page.evaluate(() => window.__filterShownAt - window.__filterClickAt);
    page.off("request", onRequest);
    page.off("requestfinished", onFinished);
    const ms = (value) => Math.round(value - started);
    const calls = trips.map((call) => `${call.name} ${call.detail}${ms(call.at)} → ${ms(call.done)}`.replace(/ {2,}/g, " "));
    t.diagnostic(`commands (sent → answered, ms after the click): ${calls.join("; ")}; shown at ${Math.round(waited)}`);
    t.diagnostic(`commands since the dialog opened: ${q.sent.slice(sentBefore).join(", ")}`);
    await q.call("ui_setting_set", { name: "filter_speed_round", value: "single" });
    const single = performance.now();
    await q.call("evaluate_person_filter", { conditions: [CONDITIONS[2]] });
    t.diagnostic(`the criterion's own check alone: ${Math.round(performance.now() - single)} ms`);
    const bare = Math.min(...floor);
    measure(t, "filter_three_criteria_shown_ms", Math.round(waited), "ms", "< 500");
    measure(t, "filter_three_criteria_shown_in_page_ms", Math.round(inPage), "ms");
    measure(t, "filter_three_criteria_bare_round_trip_ms", Math.round(bare), "ms");
    measure(t, "filter_three_criteria_bare_round_trip_median_ms", Math.round([...floor].sort((a, b) => a - b)[2]), "ms");
    measure(t, "filter_three_criteria_ratio", Number((waited / bare).toFixed(2)), "×");
    measure(t, "filter_load_average_1min", Number(loadavg()[0].toFixed(1)), "");
  } finally {
    await q.stop();
  }
});
