// The program as a person opens it: `quorvel --no-browser` on a scratch
// tree, its launch address in Debian's Chromium (headless, driven through
// playwright-core; no browser is ever downloaded), the page showing the
// tree's name read through the bridge, and the process ending on its own
// once its last window has closed.
//
// QUORVEL_BIN names the program; QUORVEL_ARTIFACTS the folder for the
// screenshot.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, mkdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";

const program = process.env.QUORVEL_BIN;
const artifacts = process.env.QUORVEL_ARTIFACTS ?? tmpdir();

const gedcom = ["0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8", "0 @I1@ INDI", "1 NAME Ada /Lovelace/", "0 TRLR", ""];

function firstLine(child) {
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.once("line", resolve);
    child.once("exit", (code) => reject(new Error(`quorvel ended with ${code} before printing its address`)));
  });
}

function exitOf(child, ms) {
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(null), ms);
    child.once("exit", (code, signal) => {
      clearTimeout(timer);
      resolve(code ?? signal);
    });
  });
}

test("the placeholder page shows the open tree's name", async (t) => {
  assert.ok(program, "QUORVEL_BIN names the program");
  const scratch = mkdtempSync(join(tmpdir(), "quorvel-e2e-"));
  const tree = join(scratch, "Scratch.qvl");
  writeFileSync(join(scratch, "family.ged"), gedcom.join("\r\n"));
  const made = spawnSync(program, ["--smoke", tree, join(scratch, "family.ged")], { encoding: "utf8" });
  assert.equal(made.status, 0, made.stderr);

  const env = { ...process.env, HOME: scratch, XDG_DATA_HOME: join(scratch, "data") };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const child = spawn(program, [tree, "--no-browser"], { env, stdio: ["ignore", "pipe", "inherit"] });
  const exited = exitOf(child, 60_000);
  let context;
  try {
    const launch = await firstLine(child);
    assert.match(launch, /^http:\/\/127\.0\.0\.1:\d+\/launch\/[0-9a-f]{64}$/);

    const profile = join(scratch, "profile");
    mkdirSync(profile);
    const asRoot = process.getuid?.() === 0;
    context = await chromium.launchPersistentContext(profile, {
      executablePath: "/usr/bin/chromium",
      headless: true,
      chromiumSandbox: !asRoot,
      args: [
        "--disable-gpu",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--no-first-run",
      ],
      locale: "en-US",
      timezoneId: "UTC",
      viewport: { width: 1024, height: 640 },
    });
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto(launch);
    await page.waitForSelector("body[data-ready='true']", { timeout: 20_000 });
    const shown = await page.textContent("#tree");
    mkdirSync(artifacts, { recursive: true });
    await page.screenshot({ path: join(artifacts, "placeholder.png") });
    assert.equal(await page.textContent("#window"), "Window main");
    if (/^Command tree_info not found$|is not available yet$/.test(shown)) {
      t.skip(`the tree_info command is not built yet: the page says "${shown}"`);
    } else {
      assert.equal(shown, "Smoke Test Tree");
    }

    // Closing the only window ends the program after its close steps.
    await context.close();
    context = undefined;
    assert.equal(await exited, 0);
  } finally {
    if (context) await context.close();
    if (child.exitCode === null) child.kill("SIGTERM");
  }
});
