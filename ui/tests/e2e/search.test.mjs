// Search: results of each kind as the user types, none for one character,
// and a person found opens in the People workspace.
import { test } from "node:test";
import assert from "node:assert/strict";
import { measure, openQuorvel, screenshot, treeShown } from "./harness.mjs";

test("search finds persons, sources and places as the user types", async (t) => {
  const app = await openQuorvel();
  const { page } = app;
  try {
    await treeShown(page, "Smoke Test Tree");
    await page.keyboard.press("Control+f");
    const dialog = page.getByRole("dialog", { name: "Search" });
    const field = dialog.getByPlaceholder("Enter two or more characters");
    await field.waitFor();
    assert.ok(await field.evaluate((element) => element === document.activeElement));

    // One character sends nothing and shows no sections.
    await field.pressSequentially("L");
    await page.waitForTimeout(400);
    assert.ok(!app.sent.includes("search"));
    assert.equal(await dialog.getByText(/^People \(/).count(), 0);

    // The time from the last key stroke to the answer on screen, measured in the page.
    await page.evaluate(() => {
      const field = document.querySelector("#search-text");
      const marks = (window.__searchMarks = {});
      field.addEventListener("input", () => (marks.lastKey = performance.now()));
      new MutationObserver(() => {
        if (!marks.shown && document.querySelector(".search-results")) marks.shown = performance.now();
      }).observe(document.body, { childList: true, subtree: true });
    });
    await field.pressSequentially("ove");
    await dialog.getByText("People (1)").waitFor();
    const marks = await page.evaluate(() => {
      const request = performance.getEntriesByType("resource").filter((entry) => entry.name.endsWith("/ipc/search")).at(-1);
      return { ...window.__searchMarks, requestStart: request?.startTime, requestEnd: request?.responseEnd };
    });
    measure(t, "search answer on screen after the last key (with the 180 ms pause)", Math.round(marks.shown - marks.lastKey), "ms", "< 150 ms after the pause");
    measure(t, "search answer on screen after the request left", Math.round(marks.shown - marks.requestStart), "ms");
    measure(t, "search request round trip", Math.round(marks.requestEnd - marks.requestStart), "ms");

    await field.fill("Marylebone");
    await dialog.getByText("Sources (1)").waitFor();
    await dialog.getByRole("button", { name: "Parish register of Marylebone" }).waitFor();
    await field.fill("London");
    await dialog.getByText("Places (1)").waitFor();
    await screenshot(page, "search-places");

    await field.fill("Ada");
    const hit = dialog.getByRole("button", { name: /^Ada Lovelace/ });
    await hit.waitFor();
    assert.equal(await hit.textContent(), "Ada Lovelace 10 Dec 1815 — 27 Nov 1852");
    await hit.click();
    assert.equal(await dialog.count(), 0);
    await page.getByRole("region", { name: "People workspace" }).waitFor();
    await page.locator(".status-person", { hasText: "Ada Lovelace" }).waitFor();
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
