// The program under load, as many pages would load it: 50 clients of the
// bridge, 200 calls each of `get_person` and `list_persons` on one tree,
// while one page's event stream is never read. Every call must come back
// with its own answer; afterwards SIGTERM ends the program with status 0 and
// the tree intact.
//
// The clients run in worker threads (load_clients.mjs), each with its own
// connection. Before them, the floor: the same calls made by one client,
// one after another, so no call ever waits for another.
//
// QUORVEL_BIN names the program; QUORVEL_LOAD_PERSONS sizes the generated
// tree (default 2,000; the figures in the closing notes use 100,000 with the
// release build). The latencies are printed as test diagnostics, not
// asserted: speed is measured in the benchmarks.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { connect } from "node:net";
import { join } from "node:path";
import { Worker } from "node:worker_threads";
import { addressLines, exitOf, program, scratchFolder } from "./harness.mjs";

const persons = Number(process.env.QUORVEL_LOAD_PERSONS ?? 2000);
const clients = 50;
const callsPerClient = 200;
const workers = 5;

// Persons in couples of two with a birth each: enough for `get_person` to
// read names, facts and a family.
function gedcom(count) {
  const lines = ["0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8"];
  for (let i = 1; i <= count; ++i) {
    lines.push(`0 @I${i}@ INDI`, `1 NAME Person${i} /Surname${i % 97}/`, `1 SEX ${i % 2 ? "M" : "F"}`);
    lines.push("1 BIRT", `2 DATE ${1 + (i % 28)} JAN ${1800 + (i % 150)}`, "2 PLAC Oakford");
    if (i % 2 === 0) lines.push(`1 FAMS @F${i / 2}@`);
    else if (i < count) lines.push(`1 FAMS @F${(i + 1) / 2}@`);
  }
  for (let f = 1; 2 * f <= count; ++f) lines.push(`0 @F${f}@ FAM`, `1 HUSB @I${2 * f - 1}@`, `1 WIFE @I${2 * f}@`);
  lines.push("0 TRLR", "");
  return lines.join("\n");
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
}

test("50 clients × 200 calls are all answered, and SIGTERM then ends the program cleanly", async (t) => {
  assert.ok(program, "QUORVEL_BIN names the program");
  const scratch = scratchFolder("load");
  const tree = join(scratch, "Load.qvl");
  const file = join(scratch, "load.ged");
  writeFileSync(file, gedcom(persons));
  const made = spawnSync(program, ["--smoke", tree, file], { encoding: "utf8" });
  assert.equal(made.status, 0, made.stderr);

  const env = { ...process.env, HOME: scratch, XDG_DATA_HOME: join(scratch, "data") };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const child = spawn(program, [tree, "--no-browser"], { env, stdio: ["ignore", "pipe", "inherit"] });
  let stuck;
  try {
    const launch = new URL(await addressLines(child).first);
    const base = launch.origin;
    const launched = await fetch(launch, { redirect: "manual" });
    const cookie = launched.headers.get("set-cookie").split(";")[0];
    const opened = await fetch(`${base}/window`, { method: "POST", headers: { Cookie: cookie }, body: "{}" });
    const { token } = await opened.json();
    const headers = { Cookie: cookie, "Quorvel-Window": token, "Content-Type": "application/json" };
    const call = async (command, args) => {
      const response = await fetch(`${base}/ipc/${command}`, { method: "POST", headers, body: JSON.stringify(args) });
      return { status: response.status, body: await response.json() };
    };

    const listed = await call("list_persons", { query: "", limit: 500 });
    assert.equal(listed.status, 200, JSON.stringify(listed.body));
    const ids = listed.body.map((person) => person.id);
    assert.ok(ids.length > 0, "the tree lists its persons");

    // A page that asks for its events and never reads a byte of them.
    stuck = connect(launch.port, "127.0.0.1");
    await new Promise((resolve) => stuck.once("connect", resolve));
    stuck.pause();
    stuck.write(`GET /events?window=${token} HTTP/1.1\r\nHost: ${launch.host}\r\nCookie: ${cookie}\r\n\r\n`);

    // Runs the given clients spread over `threads` workers; gives every
    // latency, sorted, once every call came back.
    const runClients = async (clientIndices, calls, threads) => {
      const shares = Array.from({ length: threads }, (_, w) => clientIndices.filter((_, i) => i % threads === w));
      const results = await Promise.all(
        shares.map(
          (share) =>
            new Promise((resolve, reject) => {
              const worker = new Worker(new URL("./load_clients.mjs", import.meta.url), {
                workerData: { port: Number(launch.port), host: launch.host, cookie, token, ids, clients: share, calls },
              });
              worker.once("message", (result) => {
                worker.terminate();
                resolve(result);
              });
              worker.once("error", reject);
            }),
        ),
      );
      assert.deepEqual(results.flatMap((result) => result.failures), []);
      return results.flatMap((result) => result.latencies).sort((a, b) => a - b);
    };
    const summary = (latencies) =>
      `p50 ${percentile(latencies, 50).toFixed(2)} ms, p99 ${percentile(latencies, 99).toFixed(2)} ms`;

    const floor = await runClients([0], clients * callsPerClient, 1);
    assert.equal(floor.length, clients * callsPerClient);
    const latencies = await runClients(
      Array.from({ length: clients }, (_, client) => client),
      callsPerClient,
      workers,
    );
    assert.equal(latencies.length, clients * callsPerClient);
    t.diagnostic(
      `${persons} persons, ${latencies.length} calls by ${clients} clients: ${summary(latencies)}; ` +
        `floor, the same calls by one client: ${summary(floor)}; ratio p99 ` +
        `${(percentile(latencies, 99) / percentile(floor, 99)).toFixed(2)}`,
    );

    // The wait is timed from the signal: on a busy machine the calls alone
    // can take longer than any fixed limit counted from the start.
    child.kill("SIGTERM");
    assert.equal(await exitOf(child, 120_000), 0);
    const checked = spawnSync("sqlite3", [tree, "PRAGMA integrity_check"], { encoding: "utf8" });
    assert.equal(checked.stdout.trim(), "ok", checked.stderr);
  } finally {
    stuck?.destroy();
    if (child.exitCode === null) child.kill("SIGKILL");
  }
});
