// How fast the reports that walk a whole family come out, measured in the
// browser against the real program on generated dynasties (children of
// each generation marry among themselves) of 4,683 and 100,000 persons: the
// Kinship Report and the three kinds slowest to build on such a tree (Data
// Errors, Custom, Index of Individuals), each from opening to page 1 drawn
// (of the document's opening when it has one) and to the whole document
// laid out with its page 1 drawn; and a Kinship Report whose build is
// replaced by another primary person while it runs, from the last choice
// to page 1, beside a build not replaced. The floor: the report snapshot's
// own read of the same tree. Minutes of import: run only with
// QUORVEL_KINSHIP_SPEED=1 (QUORVEL_KINSHIP_SPEED_PERSONS to choose sizes).
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { measure, openQuorvel, runMenu, scratchFolder, treeShown } from "./harness.mjs";
import { dynastyGedcom } from "./largeTree.mjs";

const SIZES = (process.env.QUORVEL_KINSHIP_SPEED_PERSONS ?? "4683,100000").split(",").map(Number);
const KINDS = [
  ["kinship", "Kinship Report"],
  ["dataErrors", "Data Errors Report"],
  ["custom", "Custom Report"],
  ["index", "Index of Individuals"],
];

for (const persons of SIZES) {
  test(`reports on a dynasty of ${persons} persons`, { skip: process.env.QUORVEL_KINSHIP_SPEED !== "1" }, async (t) => {
    const gedcom = join(scratchFolder(`kinship-speed-${persons}`), "dynasty.ged");
    dynastyGedcom(gedcom, persons);
    const app = await openQuorvel({ gedcom });
    const { page } = app;
    page.setDefaultTimeout(900_000);
    try {
      await treeShown(page, "Smoke Test Tree");
      const reads = [];
      let snapshot;
      for (let run = 0; run < 3; run++) {
        const start = performance.now();
        snapshot = await app.call("report_snapshot");
        reads.push(performance.now() - start);
      }
      const floor = Math.round(Math.min(...reads));
      measure(t, `floor: report_snapshot of ${snapshot.people.length} persons`, floor, "ms");
      const ids = snapshot.people.map((person) => person.id);
      const [root, other, third] = [ids.at(-1), ids.at(-2), ids.at(-3)];
      const saved = KINDS.map(([kind, label]) => ({ id: kind, name: `Speed ${label}`, kind, rootId: root, options: {} }));
      await app.call("ui_setting_set", { name: "publish.saved_reports", value: JSON.stringify(saved) });
      await runMenu(page, "View", "Publish");
      // Page 1 of the opening or of the whole document, whichever comes first; then page 1 of the whole.
      const firstPage = page.locator(".report-page[data-page='1'] canvas[data-rendered='yes']");
      const wholeFirstPage = page.locator(".report-page[data-page='1']:not([aria-label$='…']) canvas[data-rendered='yes']");
      for (const [kind, label] of KINDS) {
        await page.getByRole("button", { name: /^Saved reports/ }).click();
        const start = performance.now();
        await page.locator(".publish-entry", { hasText: `Speed ${label}` }).dblclick();
        await firstPage.waitFor();
        const shown = Math.round(performance.now() - start);
        await wholeFirstPage.waitFor();
        const built = Math.round(performance.now() - start);
        const pages = Number(/of (\d+)$/.exec(await page.locator(".report-page[data-page='1']").getAttribute("aria-label"))[1]);
        measure(t, `${label} (${pages} pages): page 1 drawn`, shown, "ms", "a few seconds");
        measure(t, `${label} (${pages} pages): whole document laid out, its page 1 drawn`, built, "ms");
        t.diagnostic(`${label}: page 1 / floor ${(shown / floor).toFixed(1)}; whole / floor ${(built / floor).toFixed(1)}`);
        if (kind === "kinship") {
          const person = page.locator(".report-viewer select").filter({ has: page.locator("option", { hasText: "Select a person…" }) });
          const once = performance.now();
          await person.selectOption(String(other));
          await page.locator(".report-viewer-preview").getByText("Preparing report…").waitFor();
          await firstPage.waitFor();
          const single = Math.round(performance.now() - once);
          const replaced = performance.now();
          await person.selectOption(String(root));
          await page.locator(".report-viewer-preview").getByText("Preparing report…").waitFor();
          await person.selectOption(String(third));
          const last = performance.now();
          await firstPage.waitFor();
          measure(t, "Kinship Report, another primary person: page 1 drawn", single, "ms");
          measure(t, "Kinship Report, a build replaced while it runs: the last choice to page 1", Math.round(performance.now() - last), "ms", "about the build not replaced");
          t.diagnostic(`replaced after ${Math.round(last - replaced)} ms`);
          await wholeFirstPage.waitFor();
        }
        await page.getByRole("tab", { name: /^Collection$/ }).click();
      }
    } finally {
      assert.equal(await app.stop(), 0);
    }
  });
}
