// The browser mode across a restart: the program takes the port of its last
// run again, so the page keeps its origin, and what the front end keeps in
// the browser's local storage is there after the restart, in the same
// browser profile.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openQuorvel, treeShown } from "./harness.mjs";

test("local storage survives a restart of the program", async () => {
  const first = await openQuorvel();
  await treeShown(first.page, "Smoke Test Tree");
  await first.page.evaluate(() => localStorage.setItem("quorvel-restart-probe", "kept"));
  assert.equal(await first.stop(), 0);

  const second = await openQuorvel({ again: first, sameProfile: true });
  try {
    assert.equal(second.base, first.base, "the second run listens on the first run's port");
    await treeShown(second.page, "Smoke Test Tree");
    assert.equal(await second.page.evaluate(() => localStorage.getItem("quorvel-restart-probe")), "kept");
  } finally {
    assert.equal(await second.stop(), 0);
  }
});
