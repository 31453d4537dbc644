// What a downloaded GEDCOM file may make a new tree read, against the real
// program: a file that names a private file outside its own folder is
// previewed with a warning and a box to tick; imported without it, the new
// tree holds the picture beside the file and nothing of the private one.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { openQuorvel, runMenu, scratchFolder, screenshot, treeShown } from "./harness.mjs";

test("media outside a GEDCOM file's folder are linked only when the user agrees", async () => {
  const folder = scratchFolder("downloaded");
  mkdirSync(join(folder, "secret"));
  mkdirSync(join(folder, "family"));
  writeFileSync(join(folder, "secret", "passwords.txt"), "hunter2", { mode: 0o600 });
  writeFileSync(join(folder, "family", "photo.jpg"), "a picture beside the file");
  const gedcom = join(folder, "family", "family.ged");
  writeFileSync(
    gedcom,
    "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n0 @I1@ INDI\n1 NAME Ann /Lee/\n" +
      "1 OBJE\n2 FILE ../secret/passwords.txt\n1 OBJE\n2 FILE photo.jpg\n0 TRLR\n",
  );
  const app = await openQuorvel();
  const { page } = app;
  page.setDefaultTimeout(20_000);
  try {
    await treeShown(page, "Smoke Test Tree");
    await runMenu(page, "Tools", "Import / Migration Wizard…");
    const workspace = page.locator(".m-migrate");
    await workspace.getByRole("textbox", { name: /^Source file/ }).fill(gedcom);
    await workspace.getByRole("button", { name: "Detect format and preview" }).click();
    await workspace.getByText("1 media file lies outside this file's folder").waitFor();
    const box = workspace.getByRole("checkbox", { name: "Also link the media files that lie outside this file's folder" });
    assert.equal(await box.isChecked(), false);
    await page.waitForFunction(() => /family\.qvl$/.test(document.querySelector(".migrate-import input[type=text]")?.value ?? ""));
    await page.mouse.move(1270, 790);
    await screenshot(page, "modern-migration-media-outside");

    page.once("dialog", (dialog) => void dialog.accept());
    await workspace.getByRole("button", { name: "Import, validate, and open tree" }).click();
    await treeShown(page, "family");
    const media = await app.call("list_media");
    assert.equal(media.length, 2);
    const shown = media.filter((item) => item.exists);
    assert.equal(shown.length, 1);
    assert.equal(shown[0].size, "a picture beside the file".length);
    const tree = await app.call("tree_info");
    const copied = join(tree.path, "..", "media");
    for (const name of readdirSync(copied)) assert.notEqual(readFileSync(join(copied, name), "utf8"), "hunter2");
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
