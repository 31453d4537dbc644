// The program started with a GEDCOM file, in the browser mode: Migration's
// Import a tree opens with that file chosen and previewed. (Other files
// that are no tree keep their start-up message: the desktop program's
// tests check it in both modes.)
import { test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { openQuorvel, scratchFolder, screenshot } from "./harness.mjs";

const FAMILY = ["0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8", "0 @I1@ INDI", "1 NAME Ann /Holmes/", "0 @I2@ INDI", "1 NAME Tom /Holmes/", "0 TRLR", ""];

test("a GEDCOM file the program is started with opens the import with that file", async () => {
  const gedcom = join(scratchFolder("start-with"), "Holmes family.ged");
  writeFileSync(gedcom, FAMILY.join("\n"));
  const app = await openQuorvel({ startWith: [gedcom] });
  const { page } = app;
  page.setDefaultTimeout(20_000);
  try {
    await page.getByRole("heading", { name: "Import a tree" }).waitFor();
    const workspace = page.locator(".m-migrate");
    await workspace.getByText("Holmes family.ged: The file holds 2 people, 0 families").waitFor();
    await workspace.getByText(`${gedcom} · `).waitFor();
    await workspace.getByRole("group", { name: "Selected file" }).getByText("✓ GEDCOM file selected").waitFor();
    // Its destination is suggested as for a file chosen there.
    await page.waitForFunction(() =>
      /Holmes family\.qvl$/.test(document.querySelector(".migrate-import input[type=text]")?.value ?? ""),
    );
    // Taken once: no message of a file that was not opened.
    assert.equal(await app.call("startup_import"), null);
    assert.equal(await app.call("startup_error"), null);
    await screenshot(page, "start-with-gedcom");
  } finally {
    await app.stop();
  }
});
