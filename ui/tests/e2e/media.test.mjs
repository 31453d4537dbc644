// The Media workspace in a real browser against the real program: a
// picture from a folder of the user's is copied in through the workspace,
// listed and previewed, turned and retitled with each edit taken back by
// Undo, its file moved away and relinked from the folder it went to, and
// the item seen again in the classic interface. Then a GEDCOM of another
// program that names its pictures by absolute paths outside any tree: a
// tree built from it shows the pictures where they lie, in the workspace
// and in a printed report, and marks the one that is gone missing (never a
// blank tile); the Migration import copies them at once and reports the
// picture that is gone and the references it dropped.
// Last, documents: a PDF's page and a text file's words are drawn in the
// detail's preview, not a blank box.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { renameSync, writeFileSync } from "node:fs";
import { basename, dirname, join } from "node:path";
import { test } from "node:test";
import { deflateSync } from "node:zlib";
import { openQuorvel, runMenu, scratchFolder, screenshot, statusText, treeShown } from "./harness.mjs";
import { firstPageShown, openPublish, openReport, pdfTextOf } from "./reportViewer.mjs";

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/** A real PNG picture: a sky over a sea, wide enough to see in a screenshot. */
function harbourPng(width = 240, height = 160) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = [];
  for (let y = 0; y < height; y++) {
    const row = Buffer.alloc(1 + width * 3);
    for (let x = 0; x < width; x++) {
      const sea = y > height * 0.6;
      row.set(sea ? [20, 60 + (x % 40), 120] : [140 + (y % 60), 180, 230], 1 + x * 3);
    }
    rows.push(row);
  }
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  return Buffer.concat([signature, chunk("IHDR", header), chunk("IDAT", deflateSync(Buffer.concat(rows))), chunk("IEND", Buffer.alloc(0))]);
}

test("a picture added, previewed, turned, retitled, undone and relinked after its file moved, in the Media workspace", { timeout: 120_000 }, async () => {
  // The picture lies in a folder of its own, and the program's file dialog answers with it.
  const folder = scratchFolder("photos");
  const picture = join(folder, "harbour.png");
  writeFileSync(picture, harbourPng());
  const q = await openQuorvel({ dialogs: [picture] });
  const { page } = q;
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(error.stack ?? error.message));
  try {
    await treeShown(page, "Smoke Test Tree");
    await page.waitForFunction(() => document.body.dataset.ready === "true");
    await page.keyboard.press("Control+4");
    const workspace = page.getByRole("region", { name: "Media workspace" });
    await workspace.getByText("No media yet.").waitFor();

    // Copied in through the add dialog, linked to the current person.
    await workspace.getByRole("button", { name: "Add media" }).click();
    const add = page.getByRole("dialog", { name: "Add media" });
    await add.getByRole("button", { name: "Browse for Source file path" }).click();
    await page.waitForFunction((path) => [...document.querySelectorAll("dialog input")].some((input) => input.value === path), picture);
    await add.getByRole("textbox", { name: "Caption" }).fill("Harbour");
    await add.getByRole("button", { name: "Copy and add file" }).click();
    await add.waitFor({ state: "detached" });
    const tile = workspace.getByTitle("Harbour — double-click or press Enter twice to open");
    await tile.waitFor();
    await workspace.getByText("1 item", { exact: true }).waitFor();
    await tile.locator("img").waitFor();
    await screenshot(page, "media-collection-modern");
    const [item] = await q.call("list_media");
    assert.match(item.file_name, /^media\/.*\.png$/);
    assert.equal(item.uses, 1);

    // Opened in detail: the picture itself is drawn.
    await tile.dblclick();
    const preview = workspace.getByRole("img", { name: "Harbour" });
    await page.waitForFunction(() => (document.querySelector(".media-preview__picture")?.naturalWidth ?? 0) === 240);
    assert.ok(await preview.isVisible());
    await workspace.getByText("Copied into the tree’s media folder").waitFor();
    await screenshot(page, "media-detail-modern");

    // Turned a quarter to the right and saved: one step of its own.
    await workspace.getByRole("button", { name: "Rotate right" }).click();
    await workspace.getByText("Unsaved image edits").waitFor();
    await workspace.getByRole("button", { name: "Save", exact: true }).click();
    await page.waitForFunction(() => (document.querySelector(".media-preview__picture")?.naturalHeight ?? 0) === 240);
    assert.equal((await q.call("media_presentations"))[0].edits.rotation, 90);
    // The detail is drawn anew from the saved presentation; what is typed before that would go with the old one.
    await workspace.getByText("Unsaved image edits").waitFor({ state: "detached" });

    // A date the check refuses keeps Save metadata off until the text is mended.
    const date = workspace.getByRole("textbox", { name: /^Date/ });
    const saveMetadata = workspace.getByRole("button", { name: "Save metadata" });
    await date.fill("31 Feb 1850");
    await date.press("Tab");
    await workspace.getByText(/"31 Feb 1850" is not a valid calendar date\./).waitFor();
    assert.equal(await saveMetadata.isDisabled(), true);
    await screenshot(page, "media-date-refused-modern");
    await date.fill("");
    await date.press("Tab");
    await page.waitForFunction(() => !document.querySelector(".media-metadata button[type=submit]")?.disabled);

    // The caption edited, then taken back as one step.
    await workspace.getByRole("textbox", { name: "Caption" }).fill("Harbour at dawn");
    await workspace.getByRole("button", { name: "Save metadata" }).click();
    await workspace.getByRole("heading", { name: "Harbour at dawn" }).waitFor();
    await runMenu(page, "Edit", "Undo");
    await page.waitForFunction(() => /^Undid: /.test(document.querySelector("[role=status]")?.textContent?.trim() ?? ""));
    assert.equal(await statusText(page), "Undid: Edit media metadata");
    await workspace.getByRole("heading", { name: "Harbour", exact: true }).waitFor();
    assert.equal((await q.call("list_media"))[0].caption, "Harbour");
    await runMenu(page, "Edit", "Undo");
    await page.getByRole("status").filter({ hasText: "Undid: Edit media categories and image" }).waitFor();
    assert.equal((await q.call("media_presentations"))[0].edits.rotation, 0);

    // The copied file moved away: the collection says so, and the folder it went to relinks it.
    const moved = join(folder, basename(item.file_name));
    renameSync(join(dirname(q.tree), item.file_name), moved);
    await page.keyboard.press("Control+1");
    await page.getByRole("region", { name: "Plan workspace" }).waitFor();
    await page.keyboard.press("Control+4");
    await workspace.getByText("1 file is missing. Their records and links are kept.").waitFor();
    await workspace.getByRole("button", { name: "Repair paths from a folder…" }).click();
    const repair = page.getByRole("dialog", { name: "Find missing media" });
    await repair.getByRole("textbox", { name: "Replacement folder" }).fill(folder);
    await repair.getByRole("button", { name: "Preview path repairs" }).click();
    await repair.getByText("Same contents as the original (SHA-256 checked).").waitFor();
    await repair.getByRole("checkbox", { name: `Relink ${item.file_name}` }).check();
    await screenshot(page, "media-find-missing-modern");
    await repair.getByRole("button", { name: "Copy and relink accepted files" }).click();
    await repair.waitFor({ state: "detached" });
    await workspace.getByText("1 file is missing.", { exact: false }).waitFor({ state: "detached" });
    assert.equal((await q.call("list_media"))[0].exists, true);

    // The classic interface: the filters, the collection and the item side by side.
    await runMenu(page, "View", "Classic Interface");
    await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
    const classic = page.locator(".ws-media-classic");
    await classic.getByText("1 item", { exact: true }).waitFor();
    await classic.getByTitle("Harbour — double-click or press Enter twice to open").click();
    await classic.getByRole("heading", { name: "Categories and image edits" }).waitFor();
    await page.waitForFunction(() => (document.querySelector(".media-preview__picture")?.naturalWidth ?? 0) === 240);
    await screenshot(page, "media-classic");
    assert.deepEqual(pageErrors, []);
  } finally {
    await q.stop();
  }
});

/** A GEDCOM whose pictures lie by absolute path in `folder`; one names a file that is gone, and two references point nowhere. */
function picturesGedcom(folder) {
  return [
    "0 HEAD", "1 GEDC", "2 VERS 5.5.1", "2 FORM LINEAGE-LINKED", "1 CHAR UTF-8",
    "0 @I1@ INDI", "1 NAME Anna /Berg/", "1 OBJE @M1@", "1 OBJE @M9@", "1 SOUR @S9@",
    "0 @I2@ INDI", "1 NAME Nils /Berg/", "1 OBJE @M2@", "1 OBJE @M3@",
    "0 @M1@ OBJE", `1 FILE ${join(folder, "harbour.png")}`, "2 FORM png", "2 TITL Harbour",
    "0 @M2@ OBJE", `1 FILE ${join(folder, "dunes.png")}`, "2 FORM png", "2 TITL Dunes",
    "0 @M3@ OBJE", "1 FILE /nowhere/at/all/gone.png", "2 FORM png", "2 TITL Gone",
    "0 TRLR",
  ].join("\r\n");
}

test("pictures named by absolute paths are shown or marked missing, never blank, in both interfaces", { timeout: 180_000 }, async () => {
  const folder = scratchFolder("gedcom-pictures");
  writeFileSync(join(folder, "harbour.png"), harbourPng());
  writeFileSync(join(folder, "dunes.png"), harbourPng(200, 120));
  const source = join(folder, "pictures.ged");
  writeFileSync(source, picturesGedcom(folder));
  const albumPdf = join(folder, "album.pdf");
  const q = await openQuorvel({ gedcom: source, dialogs: [albumPdf] });
  const { page } = q;
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(error.stack ?? error.message));
  try {
    await treeShown(page, "Smoke");
    await page.waitForFunction(() => document.body.dataset.ready === "true");
    // The tree names the pictures where they lie, and they are served there.
    const listed = await q.call("list_media");
    assert.deepEqual(listed.map((item) => [item.caption, item.exists]), [["Dunes", true], ["Gone", false], ["Harbour", true]]);
    await page.keyboard.press("Control+4");
    const workspace = page.getByRole("region", { name: "Media workspace" });
    await workspace.getByText("1 file is missing. Their records and links are kept.").waitFor();
    await workspace.getByTitle("Harbour — double-click or press Enter twice to open").locator("img").waitFor();
    await workspace.getByTitle("Dunes — double-click or press Enter twice to open").locator("img").waitFor();
    await workspace.getByTitle("Gone — double-click or press Enter twice to open").getByText("File not found").first().waitFor();
    await page.mouse.move(1270, 790);
    await screenshot(page, "media-absolute-modern");

    // A report prints them: Anna's Photo Album has her picture, not "Image unavailable".
    await openPublish(page);
    const viewer = await openReport(page, "Media Reports", "photo-album");
    await firstPageShown(page, "Photo Album");
    const save = viewer.getByRole("button", { name: "Save PDF…" });
    await save.and(page.locator(":enabled")).waitFor();
    await save.click();
    await viewer.getByRole("status").filter({ hasText: `PDF saved to ${albumPdf}` }).waitFor();
    const printed = pdfTextOf(albumPdf);
    assert.match(printed, /Harbour/);
    assert.doesNotMatch(printed, /Image unavailable/);
    const images = execFileSync("pdfimages", ["-list", albumPdf], { encoding: "utf8" }).split("\n").slice(2).filter((line) => line.trim());
    assert.ok(images.length > 0, "the album embeds the picture");
    await page.keyboard.press("Control+4");

    // The Migration import of the same file copies the pictures at once and
    // reports what it could not bring: the picture that is gone and the two
    // references that pointed nowhere. (The import through the screen, with
    // its question, is the Migration browser test's.)
    const preview = await q.call("migration_preview", { path: source });
    const destPath = await q.call("default_tree_path", { name: "pictures" });
    const made = await q.call("migration_create", { path: source, destPath, expectedSha256: preview.sha256 });
    const errors = made.report.import.errors.join("\n");
    assert.match(errors, /missing media file: \/nowhere\/at\/all\/gone\.png/);
    assert.match(errors, /dangling media reference @M9@/);
    assert.match(errors, /dangling source reference @S9@/);
    await treeShown(page, "pictures");
    await page.keyboard.press("Control+4");
    await workspace.getByTitle("Harbour — double-click or press Enter twice to open").locator("img").waitFor();
    await workspace.getByText("1 file is missing. Their records and links are kept.").waitFor();
    await page.mouse.move(1270, 790);
    await screenshot(page, "media-migrated-modern");
    const migrated = await q.call("list_media");
    assert.deepEqual(migrated.map((item) => [item.caption, item.exists]), [["Dunes", true], ["Gone", false], ["Harbour", true]]);
    for (const item of migrated.filter((each) => each.exists)) assert.match(item.file_name, /^media\//);

    await runMenu(page, "View", "Classic Interface");
    await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
    await page.keyboard.press("Control+4");
    const classic = page.locator(".ws-media-classic");
    await classic.getByText("3 items").waitFor();
    await classic.getByTitle("Harbour — double-click or press Enter twice to open").locator("img").waitFor();
    await classic.getByTitle("Gone — double-click or press Enter twice to open").getByText("File not found").first().waitFor();
    await page.mouse.move(1270, 790);
    await screenshot(page, "media-migrated-classic");
    assert.deepEqual(pageErrors, []);
  } finally {
    await q.stop();
  }
});

/** A one-page PDF with one line of text, its cross-reference table exact. */
function letterPdf(text) {
  const stream = `BT /F1 28 Tf 40 120 Td (${text}) Tj ET`;
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 250] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
    `<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`,
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  ];
  let body = "%PDF-1.4\n";
  const offsets = objects.map((object, index) => {
    const at = body.length;
    body += `${index + 1} 0 obj\n${object}\nendobj\n`;
    return at;
  });
  const xref = body.length;
  body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) body += `${String(offset).padStart(10, "0")} 00000 n \n`;
  body += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(body, "latin1");
}

test("a PDF and a text document show their contents in the Media preview", { timeout: 120_000 }, async () => {
  const folder = scratchFolder("documents");
  writeFileSync(join(folder, "letter.pdf"), letterPdf("Dear cousin Ada"));
  writeFileSync(join(folder, "notes.txt"), "Baptised at St Mary's, 4 May 1851.\n");
  const q = await openQuorvel();
  const { page } = q;
  const pageErrors = [];
  const refused = [];
  page.on("pageerror", (error) => pageErrors.push(error.stack ?? error.message));
  page.on("console", (message) => /Content Security Policy/.test(message.text()) && refused.push(message.text()));
  try {
    await treeShown(page, "Smoke Test Tree");
    await page.waitForFunction(() => document.body.dataset.ready === "true");
    for (const [file, caption] of [["letter.pdf", "Letter"], ["notes.txt", "Notes"]])
      await q.call("media_add", { sourcePath: join(folder, file), target: null, caption });
    await page.keyboard.press("Control+4");
    const workspace = page.getByRole("region", { name: "Media workspace" });

    // The PDF's page is drawn: its canvas holds the dark pixels of the line.
    await workspace.getByTitle("Letter — double-click or press Enter twice to open").dblclick();
    await workspace.getByRole("document", { name: "Document preview" }).waitFor();
    await page.waitForFunction(() => {
      const canvas = document.querySelector(".media-preview__document canvas");
      if (!canvas || canvas.dataset.rendered !== "yes") return false;
      const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
      let dark = 0;
      for (let at = 0; at < data.length; at += 4) if (data[at] < 100 && data[at + 3] > 0) dark++;
      return dark > 200;
    });
    await page.mouse.move(1270, 790);
    await screenshot(page, "media-preview-pdf");

    // The text is shown as it stands.
    await page.keyboard.press("Control+1");
    await page.getByRole("region", { name: "Plan workspace" }).waitFor();
    await page.keyboard.press("Control+4");
    await workspace.getByTitle("Notes — double-click or press Enter twice to open").dblclick();
    await workspace.getByRole("document", { name: "Document preview" }).getByText("Baptised at St Mary's, 4 May 1851.").waitFor();
    await page.mouse.move(1270, 790);
    await screenshot(page, "media-preview-text");
    assert.deepEqual(refused, []);
    assert.deepEqual(pageErrors, []);
  } finally {
    await q.stop();
  }
});
