// The book composer end to end on royal92.ged with a picture, a PDF and an
// unreadable PDF in its media: a book with a title page, contents, a text
// page, a saved report, a saved chart, a person story, the picture and the
// PDF's page is composed, previewed, printed and saved; the saved PDF's
// contents name the pages their headings are on.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { artifacts, fixturePath, openQuorvel, scratchFolder, screenshot, treeShown } from "./harness.mjs";
import { countPagesAtPrint, openPublish, pdfTextOf } from "./reportViewer.mjs";

// A one-page PDF of its own words (pdf.js mends the cross-reference table).
const ONE_PAGE_PDF = [
  "%PDF-1.4",
  "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj",
  "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj",
  "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >> endobj",
  "4 0 obj << /Length 58 >> stream",
  "BT /F1 36 Tf 72 700 Td (Parish register page) Tj ET",
  "endstream endobj",
  "5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj",
  "trailer << /Root 1 0 R >>",
  "%%EOF",
  "",
].join("\n");

async function addMedia(page, path, caption) {
  const workspace = page.getByRole("region", { name: "Media workspace" });
  await workspace.getByRole("button", { name: "Add media" }).click();
  const add = page.getByRole("dialog", { name: "Add media" });
  await add.getByRole("button", { name: "Browse for Source file path" }).click();
  await page.waitForFunction((wanted) => [...document.querySelectorAll("dialog input")].some((input) => input.value === wanted), path);
  await add.getByRole("textbox", { name: "Caption" }).fill(caption);
  await add.getByRole("button", { name: "Copy and add file" }).click();
  await add.waitFor({ state: "detached" });
}

test("a book of every item kind on royal92: composed, previewed, printed and saved", async () => {
  const folder = scratchFolder("books");
  const gedcom = join(folder, "royal92.ged");
  writeFileSync(gedcom, readFileSync(fixturePath("gedcom/other/royal92.ged")));
  const picture = join(folder, "portrait.jpg");
  copyFileSync(fixturePath("gedcom/torture55/ImgFile.JPG"), picture);
  const register = join(folder, "register.pdf");
  writeFileSync(register, ONE_PAGE_PDF);
  const broken = join(folder, "broken.pdf");
  copyFileSync(fixturePath("gedcom/torture55/Document.pdf"), broken);
  const saved = join(folder, "book.pdf");
  const app = await openQuorvel({ gedcom, dialogs: [picture, register, broken, saved] });
  const { page } = app;
  page.setDefaultTimeout(60_000);
  const shots = join(artifacts, "books");
  mkdirSync(shots, { recursive: true });
  try {
    await treeShown(page, "Smoke Test Tree");
    await page.waitForFunction(() => document.body.dataset.ready === "true");
    await page.keyboard.press("Control+4");
    await addMedia(page, picture, "Portrait");
    await addMedia(page, register, "Parish register");
    await addMedia(page, broken, "Broken scan");

    const people = await app.call("report_snapshot");
    const victoria = people.people.find((person) => person.names.some((name) => name.given === "Victoria" && /Hanover/.test(name.surname ?? "")));
    assert.ok(victoria, "Victoria is in royal92");
    await app.call("ui_setting_set", {
      name: "publish.saved_reports",
      value: JSON.stringify([{ id: "r1", name: "Victoria's family", kind: "family", rootId: victoria.id, options: {} }]),
    });
    await app.call("ui_setting_set", {
      name: "publish.saved_charts",
      value: JSON.stringify([{ id: "c1", name: "Victoria's ancestors", kind: "verticalPedigree", rootId: victoria.id, options: { generations: 3, layout: "fit" } }]),
    });

    await openPublish(page);
    await page.getByRole("navigation", { name: "Publication types" }).getByRole("button", { name: /^Books/ }).click();
    await page.locator('.publish-entry[data-entry="book"]').dblclick();
    const composer = page.locator(".book-composer");
    await composer.waitFor();
    await composer.getByLabel("Book name").fill("The Royal Book");
    await composer.getByRole("button", { name: "Text page" }).click();
    const text = composer.locator(".book-item").nth(2);
    await text.getByLabel("Item title").fill("About this book");
    await text.getByLabel("Text").fill("# Sources\nCompiled from **royal92** with *care*.\n- one\n- two");
    const saved1 = composer.getByLabel("Saved publication");
    await saved1.selectOption({ label: "Victoria's family" });
    await saved1.selectOption({ label: "Victoria's ancestors" });
    await composer.getByLabel("Story about").selectOption(String(victoria.id));
    await composer.getByRole("button", { name: "Add story" }).click();
    await composer.getByRole("status").filter({ hasText: /Added a story draft with \d+ section/ }).waitFor();
    await composer.getByLabel("Picture or PDF").selectOption({ label: "Portrait" });
    await composer.getByLabel("Picture or PDF").selectOption({ label: "Parish register (PDF)" });
    await composer.getByLabel("Picture or PDF").selectOption({ label: "Broken scan (PDF)" });
    await composer.getByLabel("Border").selectOption("double");
    assert.equal(await composer.locator(".book-item").count(), 9);

    await page.locator(".report-page[data-page='1'] canvas[data-rendered='yes']").waitFor({ timeout: 180_000 });
    await composer.locator(".report-page-count").filter({ hasText: /^\d+ pages$/ }).waitFor();
    await screenshot(page, "books/composer-modern");

    // Print renders every page before the browser's print.
    await countPagesAtPrint(page);
    await composer.getByRole("button", { name: "Print…" }).click();
    await page.waitForFunction(() => window.__printed.length === 1);
    const pageCount = Number((await composer.locator(".report-page-count").textContent()).split(" ")[0]);
    assert.deepEqual(await page.evaluate(() => window.__printed), [pageCount]);

    await composer.getByRole("button", { name: "Save Book" }).click();
    await composer.getByRole("status").filter({ hasText: "Saved “The Royal Book” in this tree." }).waitFor();
    const stored = JSON.parse(await app.call("ui_setting_get", { name: "publish.saved_books" }));
    assert.deepEqual(stored[0].items.map((item) => item.type), ["title", "toc", "text", "report", "chart", "story", "media", "media", "media"]);

    await composer.getByRole("button", { name: "Save PDF…" }).click();
    await composer.getByRole("status").filter({ hasText: `PDF saved to ${saved}` }).waitFor();
    const pages = pdfTextOf(saved).split("\f").slice(0, -1);
    assert.equal(pages.length, pageCount);
    const pageOf = (pattern) => pages.findIndex((page) => pattern.test(page)) + 1;
    const contents = pages[pageOf(/^\s*(The Royal Book\s+)?Contents/m) - 1];
    const listed = (heading) => Number(new RegExp(`${heading}\\s+(\\d+)`).exec(contents)?.[1]);
    // A heading's page: the running title, then the heading.
    const headed = (heading) => pageOf(new RegExp(`^\\s*The Royal Book\\s+${heading}`));
    for (const heading of ["About this book", "Victoria's family", "Victoria's ancestors", "The Story of Victoria Hanover", "Portrait", "Parish register", "Broken scan"])
      assert.equal(listed(heading), headed(heading), heading);
    assert.match(pages[headed("About this book") - 1], /Sources\s+Compiled from royal92 with care\.\s+• one\s+• two/);
    assert.match(pages[headed("Victoria's family") - 1], /HUSBAND/);
    assert.match(pages[headed("The Story of Victoria Hanover") - 1], /Life[\s\S]*Family/);
    assert.match(pages[headed("Parish register") - 1], /Parish register\s+Page/, "the PDF's page is a picture, not text");
    assert.match(pages[headed("Broken scan") - 1], /Inserted file unavailable \(missing file or unsupported format\)\./);
    execFileSync("pdftoppm", ["-png", "-r", "40", saved, join(shots, "book-page")]);

    // The story was drafted without privatizing the living: stricter options withhold it until it is rebuilt.
    await composer.getByLabel("Privatize living people").check();
    await composer
      .getByRole("status", { name: "Withheld items" })
      .filter({ hasText: "The Story of Victoria Hanover: it was drafted with less strict privacy options; rebuild it from the tree" })
      .waitFor();
  } finally {
    await app.stop();
  }
});
