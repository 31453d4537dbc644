// The browser as the program starts it on a desktop: `xdg-open` is given
// the launch page, a file only the user can read, never the launch address
// itself; the page forwards the browser to the front end with its session,
// the file goes once it has served, and the launch address gives nothing a
// second time. A stand-in `xdg-open` notes what it is given.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";
import { addressLines, exitOf, program, scratchFolder } from "./harness.mjs";

async function eventually(condition, ms = 20_000) {
  const until = Date.now() + ms;
  while (!condition()) {
    if (Date.now() > until) return false;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return true;
}

test("the launch page forwards the browser to the front end once, and the address is on no command line", async () => {
  assert.ok(program, "QUORVEL_BIN names the program");
  const scratch = scratchFolder("launch-page");
  const bin = join(scratch, "bin");
  mkdirSync(bin);
  const opened = join(scratch, "opened.txt");
  writeFileSync(join(bin, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$*" >> '${opened}'\n`);
  chmodSync(join(bin, "xdg-open"), 0o755);
  const runtime = join(scratch, "runtime");
  mkdirSync(runtime, { mode: 0o700 });
  const appData = join(scratch, "data", "org.quorvel.app");
  mkdirSync(appData, { recursive: true });
  writeFileSync(join(appData, "launch-preferences.json"), JSON.stringify({ privacy_prompted: true, updates_prompted: true }));
  const env = {
    ...process.env,
    HOME: scratch,
    XDG_DATA_HOME: join(scratch, "data"),
    XDG_CONFIG_HOME: join(scratch, "config"),
    XDG_RUNTIME_DIR: runtime,
    DISPLAY: ":99",
    PATH: `${bin}:${process.env.PATH}`,
  };
  delete env.WAYLAND_DISPLAY;
  const child = spawn(program, ["--browser"], { env, stdio: ["ignore", "pipe", "inherit"] });
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    chromiumSandbox: process.getuid?.() !== 0,
    args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update", "--no-first-run"],
  });
  try {
    const launch = await addressLines(child).first;
    assert.ok(await eventually(() => existsSync(opened)), "the program started the browser");
    const argument = readFileSync(opened, "utf8").trim();
    assert.ok(!argument.includes("/launch/"), `xdg-open was given ${argument}`);
    assert.ok(argument.startsWith(runtime + "/"), argument);
    assert.equal(statSync(argument).mode & 0o777, 0o600);

    const tab = await browser.newPage();
    await tab.goto(pathToFileURL(argument).href);
    await tab.waitForURL(new URL("/", launch).href);
    await tab.locator(".tree-button-name, .m-topbar__tree").first().waitFor({ timeout: 20_000 });
    assert.ok(await eventually(() => !existsSync(argument)), "the launch page goes once it has served");
    assert.equal((await fetch(launch, { redirect: "manual" })).status, 403, "the launch address gives its cookie once");
  } finally {
    await browser.close();
    child.kill("SIGTERM");
    assert.equal(await exitOf(child, 60_000), 0);
  }
});
