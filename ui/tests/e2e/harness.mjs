// What every browser test shares: the program as a person starts it
// (`quorvel --no-browser` on a scratch tree made from a small GEDCOM file,
// with a scratch home folder), its launch address in Debian's Chromium
// (headless, driven through playwright-core; no browser is ever
// downloaded), a log of the commands the page sends, screenshots and the
// measured times.
//
// QUORVEL_BIN names the program; QUORVEL_ARTIFACTS the folder for the
// screenshots and measurements.json.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { appendFileSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";

export const program = process.env.QUORVEL_BIN;
export const artifacts = process.env.QUORVEL_ARTIFACTS ?? join(tmpdir(), "quorvel-e2e-artifacts");

// Scratch folders last as long as the test file's process: the trees,
// home folders, browser profiles and generated GEDCOM files of every run
// would otherwise pile up in the temporary folder, gigabytes after a few
// runs, until the disk is full. Screenshots and measurements go to the
// artifacts folder instead, which is kept.
const scratchFolders = [];
process.once("exit", () => {
  for (const folder of scratchFolders) rmSync(folder, { recursive: true, force: true });
});

/** A new empty folder in the temporary folder, removed when the test file ends. */
export function scratchFolder(name) {
  const folder = mkdtempSync(join(tmpdir(), `quorvel-${name}-`));
  scratchFolders.push(folder);
  return folder;
}

// Three persons in two generations, a source and a place: enough for every
// count of the status bar and for search hits of each kind.
const GEDCOM = [
  "0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8",
  "0 @I1@ INDI", "1 NAME Ada /Lovelace/", "1 SEX F", "1 BIRT", "2 DATE 10 DEC 1815", "2 PLAC London, England",
  "1 DEAT", "2 DATE 27 NOV 1852", "1 FAMS @F1@", "1 SOUR @S1@",
  "0 @I2@ INDI", "1 NAME William /King/", "1 SEX M", "1 BIRT", "2 DATE 21 FEB 1805", "1 FAMS @F1@",
  "0 @I3@ INDI", "1 NAME Byron /King/", "1 SEX M", "1 BIRT", "2 DATE 12 MAY 1836", "1 FAMC @F1@",
  "0 @F1@ FAM", "1 HUSB @I2@", "1 WIFE @I1@", "1 CHIL @I3@", "1 MARR", "2 DATE 8 JUL 1835",
  "0 @S1@ SOUR", "1 TITL Parish register of Marylebone",
  "0 TRLR", "",
];

// The program's standard output: the launch address first, then the
// address of every further window it opens (no desktop is there to show it).
export function addressLines(child) {
  const lines = createInterface({ input: child.stdout });
  const later = [];
  const waiting = [];
  const first = new Promise((resolve, reject) => {
    lines.once("line", (line) => {
      resolve(line);
      lines.on("line", (next) => (waiting.length ? waiting.shift()(next) : later.push(next)));
    });
    child.once("exit", (code) => reject(new Error(`quorvel ended with ${code} before printing its address`)));
  });
  const next = () => (later.length ? Promise.resolve(later.shift()) : new Promise((resolve) => waiting.push(resolve)));
  return { first, next };
}

/** The child's exit code or signal, or null when it still runs after `ms`. */
export function exitOf(child, ms) {
  return new Promise((resolve) => {
    // A child that has ended already sends no further "exit".
    if (child.exitCode !== null || child.signalCode !== null) return resolve(child.exitCode ?? child.signalCode);
    const timer = setTimeout(() => resolve(null), ms);
    child.once("exit", (code, signal) => {
      clearTimeout(timer);
      resolve(code ?? signal);
    });
  });
}

/**
 * A public sample file by its path below the fixtures folder: where
 * QUORVEL_FIXTURES points, else the shared folder beside the project, else
 * the workplace's shared folder (as the C++ tests find them).
 */
export function fixturePath(relative) {
  const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..");
  const candidates = [process.env.QUORVEL_FIXTURES, join(root, "..", "shared", "fixtures"), "/work/shared/fixtures"].filter(Boolean);
  const folder = candidates.find((candidate) => existsSync(join(candidate, relative))) ?? candidates[candidates.length - 1];
  return join(folder, relative);
}

/** Appends one measured figure to measurements.json (one JSON object a line) and the test's log. */
export function measure(t, name, value, unit, goal) {
  mkdirSync(artifacts, { recursive: true });
  appendFileSync(join(artifacts, "measurements.json"), JSON.stringify({ name, value, unit, goal }) + "\n");
  t.diagnostic(`${name}: ${value} ${unit}${goal ? ` (goal ${goal})` : ""}`);
}

export async function screenshot(page, name) {
  mkdirSync(artifacts, { recursive: true });
  await page.screenshot({ path: join(artifacts, `${name}.png`) });
}

/** True when the back end answered that the command is not built yet. */
export function notAvailable(text) {
  return /is not available yet$|^Command \w+ not found$/.test(text ?? "");
}

/**
 * Starts the program on a scratch tree named "Smoke Test Tree" and opens its
 * launch address; `stop` closes the browser and expects the program to end
 * on its own with status 0.
 *
 * Options: `gedcom` a GEDCOM file to make the tree from instead of the small
 * family above; `firstStart` starts as on a new computer, so the start-up
 * questions are asked; `again` the object of an earlier (stopped) start,
 * whose tree, home and app-data folders are used again as they were left;
 * `sameProfile` with `again`: the browser profile of that start too, as a
 * person's browser keeps it from one run of the program to the next;
 * `dialogs` the answers the program's file and message dialogs give, in
 * order (a path, "cancel", "yes", "no" or "error:<text>"; none on a
 * desktop is there to ask); `startWith` the file arguments the program is
 * started with in place of the tree (which is still made).
 */
export async function openQuorvel({ gedcom, firstStart = false, again, sameProfile = false, dialogs, startWith } = {}) {
  assert.ok(program, "QUORVEL_BIN names the program");
  const scratch = again?.scratch ?? scratchFolder("e2e");
  const tree = again?.tree ?? join(scratch, "Smoke.qvl");
  if (!again) {
    // A given file is copied first: sample files are never used in place.
    const source = join(scratch, "family.ged");
    if (gedcom) copyFileSync(gedcom, source);
    else writeFileSync(source, GEDCOM.join("\r\n"));
    const made = spawnSync(program, ["--smoke", tree, source], { encoding: "utf8" });
    assert.equal(made.status, 0, made.stderr);
  }

  const env = { ...process.env, HOME: scratch, XDG_DATA_HOME: join(scratch, "data"), XDG_CONFIG_HOME: join(scratch, "config") };
  // Unless it is a first start, a program that has asked its start-up
  // questions before, so no prompt covers the screens under test.
  const appData = join(scratch, "data", "org.quorvel.app");
  mkdirSync(appData, { recursive: true });
  if (!again && !firstStart)
    writeFileSync(
      join(appData, "launch-preferences.json"),
      JSON.stringify({ privacy_prompted: true, updates_prompted: true }),
    );
  if (dialogs) {
    const script = join(scratch, `dialog-answers-${Date.now()}.txt`);
    writeFileSync(script, dialogs.map((answer) => `${answer}\n`).join(""));
    env.QUORVEL_SCRIPTED_DIALOGS = script;
  }
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  // The program is started with the tree, or with the files `startWith` names.
  const child = spawn(program, [...(startWith ?? [tree]), "--no-browser"], { env, stdio: ["ignore", "pipe", "inherit"] });
  // Noted at once, so an early end is not missed; waited for from the stop on.
  const ended = new Promise((resolve) => child.once("exit", (code, signal) => resolve(code ?? signal)));
  const addresses = addressLines(child);
  const launch = await addresses.first;
  assert.match(launch, /^http:\/\/127\.0\.0\.1:\d+\/launch\/[0-9a-f]{64}$/);

  const profile = sameProfile && again ? again.profile : mkdtempSync(join(scratch, "profile-"));
  const asRoot = process.getuid?.() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    chromiumSandbox: !asRoot,
    args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
    locale: "en-US",
    timezoneId: "UTC",
    viewport: { width: 1280, height: 800 },
  });
  // The moment the page first shows a tree's name, in the page's own clock
  // (from the start of the navigation to the launch address, redirect included).
  await context.addInitScript(() => {
    new MutationObserver((_, observer) => {
      // The classic workspace strip's tree button, or the modern top bar's.
      const name = document.querySelector(".tree-button-name, .m-topbar__tree")?.textContent;
      if (name && !name.startsWith("No tree open")) {
        window.__treeShownAt = performance.now();
        observer.disconnect();
      }
    }).observe(document, { childList: true, subtree: true, characterData: true });
  });
  const page = context.pages()[0] ?? (await context.newPage());

  // Every command the page sends, by name, and the window token it names.
  const sent = [];
  let token = null;
  page.on("request", (request) => {
    const match = /\/ipc\/([a-z_]+)$/.exec(new URL(request.url()).pathname);
    if (!match) return;
    sent.push(match[1]);
    token ??= request.headers()["quorvel-window"] ?? null;
  });

  const started = performance.now();
  await page.goto(launch);
  const base = new URL(launch).origin;

  return {
    scratch,
    tree,
    profile,
    launch,
    base,
    page,
    context,
    started,
    sent,
    /** The address of the next window the program opens. */
    nextWindowAddress: addresses.next,
    /** Posts to the program as this window; gives the response. */
    async post(path, body) {
      assert.ok(token, "the page has named its window");
      return context.request.post(`${base}${path}`, {
        headers: { "Quorvel-Window": token, "Content-Type": "application/json" },
        data: body,
      });
    },
    /** Calls a command as this window, the way the page does. */
    async call(command, args = {}) {
      const response = await this.post(`/ipc/${command}`, args);
      const body = await response.json();
      if (!response.ok()) throw new Error(String(body));
      return body;
    },
    async stop() {
      await context.close();
      const code = await Promise.race([ended, new Promise((resolve) => setTimeout(() => resolve(null), 120_000).unref())]);
      if (child.exitCode === null) child.kill("SIGTERM");
      return code;
    },
  };
}

/** Waits until the shell shows the tree's name in its tree button (either interface). */
export async function treeShown(page, name) {
  await page.locator(".tree-button-name, .m-topbar__tree", { hasText: name }).first().waitFor({ timeout: 20_000 });
}

function startsWith(text) {
  return new RegExp("^" + text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"));
}

/** Opens a top-level menu and runs an item, through a submenu when one is named. */
export async function runMenu(page, menu, item, submenu) {
  // The menu bar takes no click while a modal dialog is open: a dialog still
  // closing on a busy machine would swallow the click that opens the menu.
  await page.waitForFunction(() => document.querySelector("dialog:modal") === null);
  await page.getByRole("menubar", { name: "Application menus" }).getByRole("menuitem", { name: menu, exact: true }).click();
  if (submenu) await page.getByRole("menuitem", { name: startsWith(submenu) }).hover();
  const drop = page.getByRole("menu", { name: submenu ?? menu, exact: true });
  const name = startsWith(item);
  await drop.getByRole("menuitem", { name }).or(drop.getByRole("menuitemcheckbox", { name })).first().click();
}

/** Runs `body` in the modern interface, then in the classic one it switches to. */
export async function inBothInterfaces(page, body) {
  for (const ui of ["modern", "classic"]) {
    if (ui === "classic") {
      await runMenu(page, "View", "Classic Interface");
      await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
    }
    await body(ui);
  }
}

/**
 * Holds back the page's requests that `url` (a glob or a pattern) and
 * `held` pick: `seen` settles once one is asked; `release` lets them all go
 * on and settles once they have.
 */
export async function holdRequests(page, url, held = () => true) {
  let release;
  const released = new Promise((resolve) => (release = resolve));
  let asked;
  const seen = new Promise((resolve) => (asked = resolve));
  const pending = [];
  await page.route(url, (route) => {
    if (!held(route.request())) return route.continue();
    asked();
    const going = released.then(() => route.continue());
    pending.push(going);
    return going;
  });
  return {
    seen,
    release: async () => {
      release();
      await Promise.all(pending);
      await page.unroute(url);
    },
  };
}

export async function statusText(page) {
  return (await page.getByRole("status").first().textContent())?.trim();
}

/**
 * Presses Ctrl+Z once the shell has heard of the tree's last step (its Undo
 * button is enabled), with no dialog open and no text field focused: on a
 * busy machine the step's news can come after the screen shows the edit.
 */
export async function undoFromKeyboard(page) {
  await page.waitForFunction(
    () => document.querySelector(".status-history button:first-child:enabled") && !document.querySelector("dialog[open]"),
  );
  await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
  await page.keyboard.press("Control+z");
}

/** Undoes the last step from the Edit menu; answers the status text once it names the undone step. */
export async function undoFromMenu(page) {
  const before = await statusText(page);
  await runMenu(page, "Edit", "Undo");
  await page.waitForFunction(
    (previous) => {
      const text = document.querySelector("[role=status]")?.textContent?.trim() ?? "";
      return /^Undid: /.test(text) && text !== previous;
    },
    before,
  );
  return statusText(page);
}
