// Every window width the layout is drawn for, in both interfaces, on
// royal92.ged: People, a profile, Sources and Publish at 1600, 1280, 1024,
// 800 and 600 pixels wide, with no control cut off at the window's edge or
// lying over another one; and the print of a profile, a report and a chart
// (Chromium's print to PDF) without the program's chrome, black on white.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { artifacts, fixturePath, openQuorvel, runMenu, screenshot, treeShown } from "./harness.mjs";
import { firstPageShown, openPublish, openReport } from "./reportViewer.mjs";

const WIDTHS = [1600, 1280, 1024, 800, 600];
const HEIGHT = 900;

// Controls whose box leaves the window, or lies over another control's,
// among those a user can see (not scrolled away inside a pane).
function layoutFaults() {
  // Each control's box as far as its scrolling panes let it be seen.
  const seen = (element) => {
    let { left, right, top, bottom } = element.getBoundingClientRect();
    for (let parent = element.parentElement; parent; parent = parent.parentElement) {
      const { overflowX, overflowY } = getComputedStyle(parent);
      if (!/(auto|scroll|hidden)/.test(overflowX + overflowY)) continue;
      const clip = parent.getBoundingClientRect();
      [left, right, top, bottom] = [Math.max(left, clip.left), Math.min(right, clip.right), Math.max(top, clip.top), Math.min(bottom, clip.bottom)];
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

test("every width in both interfaces, and printing without chrome", { timeout: 600_000 }, async () => {
  const app = await openQuorvel({ gedcom: fixturePath("gedcom/other/royal92.ged") });
  const { page } = app;
  page.setDefaultTimeout(60_000);
  const folder = join(artifacts, "layout");
  mkdirSync(folder, { recursive: true });
  const faults = [];
  try {
    await treeShown(page, "Smoke Test Tree");
    await page.waitForFunction(() => document.body.dataset.ready === "true");
    for (const kind of ["modern", "classic"]) {
      if (kind === "classic") {
        await runMenu(page, "View", "Classic Interface");
        await page.locator("html[data-interface='classic']").waitFor();
      }
      const screens = [
        ["people", () => runMenu(page, "View", "People")],
        ["profile", () => openProfile(page, "beatrice  mary")],
        ["sources", () => runMenu(page, "View", "Sources")],
        ["publish", () => openPublish(page)],
      ];
      for (const [screen, open] of screens) {
        await page.setViewportSize({ width: 1600, height: HEIGHT });
        await open();
        await page.waitForTimeout(400);
        for (const width of WIDTHS) {
          await page.setViewportSize({ width, height: HEIGHT });
          await page.waitForTimeout(250);
          await screenshot(page, `layout/${screen}-${kind}-${width}`);
          for (const fault of await page.evaluate(layoutFaults)) faults.push(`${screen} ${kind} ${width}: ${fault}`);
        }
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
