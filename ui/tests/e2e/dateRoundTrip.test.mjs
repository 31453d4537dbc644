// The second half of the date round trip: each text the front end shows
// for a stored date (the shared table, one style of the Options dialog at a
// time) is read by `date_check` as the date field does, saved as the fact
// editor saves it, and read back; the stored date must be the one the table
// started from.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { openQuorvel, treeShown } from "./harness.mjs";

const table = JSON.parse(readFileSync(new URL("../dateRoundTrip/dateRoundTrip.json", import.meta.url), "utf8"));

test("every shown date reads back through date_check and a save as the same stored date", async () => {
  const app = await openQuorvel();
  try {
    await treeShown(app.page, "Smoke Test Tree");
    const [person] = await app.call("list_persons", { query: "" });
    const owner = { kind: "person", id: person.id };
    const input = (date_text) => ({ owner, tag: "EVEN", date_text, place: null, description: null, status: null, private: false });
    const factId = await app.call("add_fact", { input: { ...input(null), preferred: false } });
    const misread = [];
    for (const { name, style, rows } of table.styles) {
      const monthFirst = (style.inputOrder ?? table.base.inputOrder) === "mdy";
      for (const [stored, shown] of rows) {
        const check = await app.call("date_check", { text: shown, monthFirst, doubleCutoff: null });
        if (check.error || check.normalized !== stored) misread.push(`${name}: "${shown}" checked as ${JSON.stringify(check)}, not ${stored}`);
        const saved = await app.call("update_fact", { id: factId, input: input(shown), preserveDate: false }).then(
          async () => (await app.call("get_person", { id: person.id })).facts.find((each) => each.id === factId).date_raw,
          (refusal) => `refused: ${refusal.message}`,
        );
        if (saved !== stored) misread.push(`${name}: "${shown}" saved as ${JSON.stringify(saved)}, not ${stored}`);
      }
    }
    assert.deepEqual(misread, []);
  } finally {
    await app.stop();
  }
});
