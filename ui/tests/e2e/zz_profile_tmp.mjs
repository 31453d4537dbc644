// temporary: CPU profile of the page's start on a real tree (not committed)
import { openQuorvel } from "./harness.mjs";
import { writeFileSync, readFileSync } from "node:fs";
const q = await openQuorvel({ gedcom: process.env.GED });
const { page } = q;
await page.locator(".index-row:not(.pending)").first().waitFor({ timeout: 60000 });
await page.waitForTimeout(1500);
const cdp = await page.context().newCDPSession(page);
await cdp.send("Profiler.enable");
await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
await cdp.send("Profiler.start");
const t0 = Date.now();
await page.reload();
await page.locator(".index-row:not(.pending)").first().waitFor({ timeout: 60000 });
const rows = Date.now() - t0;
await page.locator(".tree-box, [data-person-id]").first().waitFor({ timeout: 60000 }).catch(() => {});
await page.waitForTimeout(1500);
const { profile } = await cdp.send("Profiler.stop");
writeFileSync("/tmp/startup-work/profile.cpuprofile", JSON.stringify(profile));
// self time by function
const dt = new Map();
const byId = new Map(profile.nodes.map((n) => [n.id, n]));
for (let i = 0; i < profile.samples.length; i++) {
  const n = byId.get(profile.samples[i]);
  const f = n.callFrame;
  const key = `${f.functionName || "(anon)"} ${f.url.split("/").pop()}:${f.lineNumber}:${f.columnNumber}`;
  dt.set(key, (dt.get(key) ?? 0) + (profile.timeDeltas[i] ?? 0) / 1000);
}
console.log("rows shown after reload ms", rows);
console.log([...dt.entries()].sort((a, b) => b[1] - a[1]).slice(0, 40).map(([k, v]) => `${v.toFixed(1).padStart(8)} ${k}`).join("\n"));
await q.stop();
