// The program started with a file that is no tree, in the browser mode: a
// GEDCOM file opens Migration's Import a tree with that file chosen and
// previewed; any other file is not opened, and the status bar says why.
import { test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { openQuorvel, scratchFolder, screenshot, statusText } from "./harness.mjs";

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

test("another file that is no tree is not opened, and the window says why", async () => {
  const notes = join(scratchFolder("start-with"), "notes.txt");
  writeFileSync(notes, "Baptised at St Mary's.\n");
  const app = await openQuorvel({ startWith: [notes] });
  const { page } = app;
  page.setDefaultTimeout(20_000);
  try {
    await page.waitForFunction(() => document.querySelector(".status-message")?.textContent?.includes("is not a Quorvel tree"));
    assert.equal(
      await statusText(page),
      `${notes} is not a Quorvel tree: Quorvel opens .qvl and .vtlo files. To bring a GEDCOM file in, open or create a tree, then use Import a tree in Migration.`,
    );
    assert.equal(await page.getByRole("heading", { name: "Import a tree" }).count(), 0);
  } finally {
    await app.stop();
  }
});
