// Every window width the layout is drawn for, in both interfaces, on
// royal92.ged with one picture in its media: People, a profile, Sources,
// Publish, Places, Media, Plan, the citation guide, the portrait picker,
// Options and the Tree Browser at 1600, 1280, 1024, 800 and 600 pixels wide
// and on both sides of each width where that screen's layout changes, with
// no control cut off at the window's edge or lying over another one, and
// the layout changed exactly at those widths (grid columns, or the style a
// step changes); and the print of a profile, a
// report and a chart (Chromium's print to PDF) without the program's
// chrome, black on white.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { artifacts, fixturePath, openQuorvel, runMenu, scratchFolder, screenshot, treeShown } from "./harness.mjs";
import { firstPageShown, openPublish, openReport } from "./reportViewer.mjs";

const WIDTHS = [1600, 1280, 1024, 800, 600];
const HEIGHT = 900;

// The widths where a screen's layout changes: each is drawn at the width
// and one pixel below it.
const STEPS = {
  people: { modern: [1280, 1100, 900, 760, 560], classic: [1250, 550] },
  profile: { modern: [900] },
  sources: { modern: [1100, 900] },
  places: { classic: [1150, 700] },
  media: { modern: [1100, 760], classic: [1100, 700] },
  plan: { modern: [1100, 760], classic: [760] },
  citation: { modern: [760], classic: [650] },
  picker: { modern: [1100, 640], classic: [520] },
  options: { modern: [900], classic: [620] },
  browser: { classic: [620] },
};

// What each step changes, as the grid columns of one element: their number,
// or the first column's width.
const TRACKS = [
  ["people", "classic", ".people-deck", { 1250: "295px", 1249: "210px" }],
  ["places", "classic", ".places-columns", { 1150: 2, 1149: "210px", 700: 2, 699: 1 }],
  ["media", "classic", ".media-classic__columns", { 1100: 3, 1099: 2, 700: 2, 699: 1 }],
  ["media", "modern", ".media-detail", { 1100: 2, 1099: 1 }],
  ["plan", "classic", ".plan-classic__current", { 760: 3, 759: 1 }],
  ["plan", "modern", ".m-home", { 1100: 2, 1099: 1 }],
  ["plan", "modern", ".m-home__side", { 1099: 2 }],
  ["citation", "modern", ".citation-guide", { 760: 2, 759: 1 }],
  ["citation", "classic", ".citation-guide", { 650: 2, 649: 1 }],
  ["picker", "modern", ".portrait-picker", { 640: 2, 639: 1 }],
  ["picker", "classic", ".portrait-picker", { 520: 2, 519: 1 }],
  ["options", "modern", ".m-options", { 900: 2, 899: 1 }],
  ["options", "classic", ".option-row", { 620: 2, 619: 1 }],
  ["sources", "modern", ".sources-columns", { 1100: "280px", 1099: "260px", 900: "260px", 899: "230px", 760: 2, 759: 1 }],
];

// What the steps that move no grid change: one computed style of the first
// element the selector finds.
const STYLES = [
  ["people", "modern", ".m-topbar__search", "max-width", { 1280: "none", 1279: "180px" }],
  ["people", "modern", ".m-topbar__key", "display", { 1280: "block", 1279: "none" }],
  ["people", "modern", ".m-topbar__search-text", "display", { 1100: "block", 1099: "none" }],
  ["people", "modern", "button.m-topbar__tree", "max-width", { 1100: "none", 1099: "180px", 900: "180px", 899: "120px" }],
  ["people", "modern", ".m-tree-drawer", "width", { 1100: "300px", 1099: "264px" }],
  ["people", "modern", ".m-tree-drawer", "position", { 900: "static", 899: "absolute" }],
  ["people", "modern", ".m-topbar__destinations", "display", { 760: "flex", 759: "none" }],
  ["people", "modern", ".m-topbar__compact", "display", { 760: "none", 759: "block" }],
  ["people", "modern", ".m-topbar__history", "display", { 560: "flex", 559: "none" }],
  ["profile", "modern", ".m-topbar__crumbs li", "display", { 900: "list-item", 899: "none" }],
  ["picker", "modern", ".m-tree-quick-edit", "width", { 1100: "380px", 1099: "340px" }],
];

function widthsOf(screen, kind) {
  const steps = STEPS[screen]?.[kind] ?? [];
  return [...new Set([...WIDTHS, ...steps.flatMap((step) => [step, step - 1])])].sort((a, b) => b - a);
}

// The columns of the first element the selector finds: their count and the first one's width.
async function styleOf(page, selector, property) {
  return page.evaluate(([selector, property]) => {
    const element = document.querySelector(selector);
    return element ? getComputedStyle(element).getPropertyValue(property) : "missing";
  }, [selector, property]);
}

async function gridColumns(page, selector) {
  return page.evaluate((selector) => {
    const element = document.querySelector(selector);
    const columns = element ? getComputedStyle(element).gridTemplateColumns.split(" ").filter((column) => column !== "none") : [];
    return { count: columns.length, first: columns[0] ?? "none" };
  }, selector);
}

// Controls whose box leaves the window, or lies over another control's,
// among those a user can see (not scrolled away inside a pane).
function layoutFaults() {
  // Each control's box as far as its scrolling panes let it be seen.
  const seen = (element) => {
    let { left, right, top, bottom } = element.getBoundingClientRect();
    for (let parent = element.parentElement; parent; parent = parent.parentElement) {
      const { overflowX, overflowY } = getComputedStyle(parent);
      if (/(auto|scroll|hidden)/.test(overflowX + overflowY)) {
        const clip = parent.getBoundingClientRect();
        [left, right, top, bottom] = [Math.max(left, clip.left), Math.min(right, clip.right), Math.max(top, clip.top), Math.min(bottom, clip.bottom)];
      }
      // A modal dialog is drawn above the page: the panes it is written in do not clip it.
      if (parent.matches("dialog:modal")) break;
    }
    return { left, right, top, bottom, width: right - left, height: bottom - top };
  };
  const controls = [...document.querySelectorAll("button, input, select, textarea, [role=tab]")].filter((element) => {
    const box = seen(element);
    if (box.width < 2 || box.height < 2) return false;
    return getComputedStyle(element).visibility !== "hidden" && !element.closest("[hidden], dialog:not([open])");
  });
  // A pane that floats over the page (the narrow window's drawer, a card) covers what is under it.
  const floating = (element) => {
    for (let parent = element; parent; parent = parent.parentElement) if (/absolute|fixed/.test(getComputedStyle(parent).position)) return parent;
    return null;
  };
  const name = (element) => `${element.tagName.toLowerCase()}${element.getAttribute("aria-label") ? `[${element.getAttribute("aria-label")}]` : ""} "${(element.textContent || element.value || "").trim().slice(0, 30)}"`;
  const faults = [];
  // A control under a floating pane (a drawer, a card, the status bar) is covered, not overlapped.
  const onTop = (element, box) => {
    const hit = document.elementFromPoint(Math.min(window.innerWidth - 1, (box.left + box.right) / 2), Math.min(window.innerHeight - 1, (box.top + box.bottom) / 2));
    return hit !== null && (element.contains(hit) || hit.contains(element));
  };
  const boxes = controls.map((element) => [element, seen(element)]).filter(([element, box]) => onTop(element, box) || box.right > window.innerWidth + 1);
  // A control a pane cuts across (not one it scrolls away) is cut off too.
  const cutAcross = (element, box) => box.width < element.getBoundingClientRect().width - 1;
  for (const [element, box] of boxes) if (box.right > window.innerWidth + 1 || box.left < -1 || cutAcross(element, box)) faults.push(`cut off: ${name(element)} ${Math.round(box.left)}–${Math.round(box.right)}`);
  for (let i = 0; i < boxes.length; i++)
    for (let j = i + 1; j < boxes.length; j++) {
      const [a, p] = boxes[i];
      const [b, q] = boxes[j];
      if (a.contains(b) || b.contains(a) || floating(a) !== floating(b)) continue;
      const x = Math.min(p.right, q.right) - Math.max(p.left, q.left);
      const y = Math.min(p.bottom, q.bottom) - Math.max(p.top, q.top);
      if (x > 3 && y > 3) faults.push(`overlap: ${name(a)} / ${name(b)}`);
    }
  return faults;
}

async function openProfile(page, text) {
  await runMenu(page, "Edit", "Find Individual…");
  const find = page.getByRole("dialog", { name: "Find Individual" });
  await find.getByRole("searchbox", { name: "Search" }).fill(text);
  await find.getByRole("searchbox", { name: "Search" }).press("Enter");
  await find.getByText("Records Found: 1").waitFor();
  await find.getByRole("searchbox", { name: "Search" }).press("Enter");
  await find.waitFor({ state: "detached" });
}

// The page printed as Chromium prints it, as pictures of its first sheets.
async function printed(page, name, folder) {
  const path = join(folder, `${name}.pdf`);
  await page.emulateMedia({ media: "print" });
  writeFileSync(path, await page.pdf({ format: "Letter", printBackground: true }));
  await page.emulateMedia({ media: "screen" });
  execFileSync("pdftoppm", ["-png", "-r", "50", "-l", "2", path, join(folder, name)]);
  return execFileSync("pdftotext", ["-l", "1", path, "-"], { encoding: "utf8" });
}

async function openDialog(page, name, open) {
  await open();
  await page.getByRole("dialog", { name }).waitFor();
}

async function closeDialog(page, name) {
  await page.keyboard.press("Escape");
  await page.getByRole("dialog", { name }).waitFor({ state: "detached" });
}

test("every width in both interfaces, and printing without chrome", { timeout: 900_000 }, async () => {
  const picture = join(scratchFolder("layout"), "portrait.jpg");
  copyFileSync(fixturePath("gedcom/torture55/ImgFile.JPG"), picture);
  const app = await openQuorvel({ gedcom: fixturePath("gedcom/other/royal92.ged") });
  const { page } = app;
  page.setDefaultTimeout(60_000);
  const folder = join(artifacts, "layout");
  mkdirSync(folder, { recursive: true });
  const faults = [];
  try {
    await treeShown(page, "Smoke Test Tree");
    await page.waitForFunction(() => document.body.dataset.ready === "true");
    await app.call("media_add", { sourcePath: picture, caption: "Portrait" });
    const media = page.getByRole("region", { name: "Media workspace" });
    for (const kind of ["modern", "classic"]) {
      if (kind === "classic") {
        await runMenu(page, "View", "Classic Interface");
        await page.locator("html[data-interface='classic']").waitFor();
      }
      // Each screen: how it is opened, and how it is closed again when it is a dialog.
      const screens = [
        ["people", () => runMenu(page, "View", "People")],
        ["profile", () => openProfile(page, "beatrice  mary")],
        ["sources", () => runMenu(page, "View", "Sources")],
        ["publish", () => openPublish(page)],
        ["places", () => page.keyboard.press("Control+3")],
        [
          "media",
          async () => {
            await page.keyboard.press("Control+4");
            const tile = media.getByTitle(/^Portrait — /);
            if (kind === "modern") await tile.dblclick();
            else await tile.click();
            await page.locator(kind === "modern" ? ".media-detail .media-preview__picture" : ".media-classic__detail img").first().waitFor();
          },
        ],
        ["plan", () => page.keyboard.press("Control+1")],
        [
          "citation",
          async () => {
            await runMenu(page, "View", "Sources");
            await openDialog(page, "Add Source Citation", () => page.getByTitle(/^Add (a )?source citation$/).first().click());
          },
          () => closeDialog(page, "Add Source Citation"),
        ],
        [
          "picker",
          async () => {
            await runMenu(page, "View", "People");
            // The modern portrait control is in the quick editor beside the
            // tree; People still shows the profile opened before.
            if (kind === "modern") {
              await page.getByRole("button", { name: "Show in tree" }).click();
              await page.getByRole("button", { name: "Quick edit", exact: true }).click();
            }
            await page.getByRole("button", { name: /click for picture options$/ }).first().click();
            await openDialog(page, /^Choose a Portrait for /, () => page.getByRole("menuitem", { name: "Link to Existing Picture…" }).click());
          },
          () => closeDialog(page, /^Choose a Portrait for /),
        ],
        ["options", () => openDialog(page, "Options", () => runMenu(page, "Tools", "Options…")), () => closeDialog(page, "Options")],
        ["browser", () => openDialog(page, "Tree Browser", () => runMenu(page, "File", "Tree Browser…")), () => closeDialog(page, "Tree Browser")],
      ];
      for (const [screen, open, close] of screens) {
        await page.setViewportSize({ width: 1600, height: HEIGHT });
        await open();
        await page.waitForTimeout(400);
        const tracks = TRACKS.filter(([name, interfaceKind]) => name === screen && interfaceKind === kind);
        const styles = STYLES.filter(([name, interfaceKind]) => name === screen && interfaceKind === kind);
        for (const width of widthsOf(screen, kind)) {
          await page.setViewportSize({ width, height: HEIGHT });
          await page.waitForTimeout(250);
          await screenshot(page, `layout/${screen}-${kind}-${width}`);
          for (const fault of await page.evaluate(layoutFaults)) faults.push(`${screen} ${kind} ${width}: ${fault}`);
          for (const [, , selector, wanted] of tracks) {
            if (wanted[width] === undefined) continue;
            const { count, first } = await gridColumns(page, selector);
            const seen = typeof wanted[width] === "number" ? count : first;
            if (seen !== wanted[width]) faults.push(`${screen} ${kind} ${width}: ${selector} has columns ${seen}, not ${wanted[width]}`);
          }
          for (const [, , selector, property, wanted] of styles) {
            if (wanted[width] === undefined) continue;
            const seen = await styleOf(page, selector, property);
            if (seen !== wanted[width]) faults.push(`${screen} ${kind} ${width}: ${selector} has ${property} ${seen}, not ${wanted[width]}`);
          }
        }
        await close?.();
      }
    }
    writeFileSync(join(folder, "faults.txt"), faults.join("\n"));

    // Printing: a profile, a report and a chart, in the modern interface.
    await page.setViewportSize({ width: 1280, height: HEIGHT });
    await runMenu(page, "View", "Modern Interface");
    await page.locator("html[data-interface='modern']").waitFor();
    await openProfile(page, "beatrice  mary");
    await page.getByRole("article", { name: "Profile of Beatrice Mary Victoria" }).waitFor();
    const profileText = await printed(page, "print-profile", folder);
    assert.match(profileText, /Beatrice Mary Victoria/);
    assert.doesNotMatch(profileText, /Find anyone|Smoke Test Tree/);

    await openPublish(page);
    await openReport(page, "Relationship Reports", "family-group");
    await firstPageShown(page, "Family Group Sheet");
    await page.evaluate(() => document.body.classList.add("printing-report"));
    const reportText = await printed(page, "print-report", folder);
    await page.evaluate(() => document.body.classList.remove("printing-report"));
    assert.doesNotMatch(reportText, /Find anyone|Save PDF/);

    await page.getByRole("tab", { name: /^Collection$/ }).click();
    await page.getByRole("navigation", { name: "Publication types" }).getByRole("button", { name: /^Charts/ }).first().click();
    await page.locator('.publish-entry[data-entry="vertical-pedigree"]').dblclick();
    await page.locator(".chart-page[aria-label^='Page 1 of'] svg").waitFor();
    const chartText = await printed(page, "print-chart", folder);
    assert.doesNotMatch(chartText, /Find anyone|Save PDF|Export PNG/);
  } finally {
    await app.stop();
  }
  assert.deepEqual(faults, []);
});
