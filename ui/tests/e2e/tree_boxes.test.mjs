// The tree view's boxes against the real program, in both interfaces, on a
// tree imported from royal92.ged: names shown whole where the box has room
// (and cut only where they do not fit), every word inside its own box, the
// couple's marriage line in the family view, the classic descendants with
// their text inside, and the summary card's "Add relative" items disabled
// while the tree is privatized.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { artifacts, fixturePath, openQuorvel, runMenu, screenshot, treeShown } from "./harness.mjs";

const VICTORIA = "Victoria Hanover";
const ALBERT = "Albert Augustus Charles";

async function atRest(page) {
  await page.mouse.move(2, 2);
  await page.waitForFunction(() => document.querySelector("[role=status]")?.textContent !== "Working…");
}

async function selectInIndex(page, query, option) {
  await page.getByLabel("Find person").fill(query);
  await page.getByRole("option", { name: option }).first().click();
  await page.getByLabel("Find person").fill("");
}

async function chooseLayout(page, short) {
  await page.getByRole("group", { name: "Tree layout" }).getByRole("button", { name: short, exact: true }).click();
}

/**
 * Every person's box on show: its full name (the box's accessible name),
 * the name as drawn, and each drawn text that reaches outside the box's
 * frame or over one of its colour marks.
 */
function drawnBoxes(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll(".tree-chart .tree-node")].map((node) => {
      const frame = node.querySelector("rect.tree-box").getBBox();
      const outside = [];
      for (const text of node.querySelectorAll("text")) {
        if (text.closest(".tree-monogram")) continue;
        const box = text.getBBox();
        const inside =
          box.x >= frame.x - 0.5 && box.x + box.width <= frame.x + frame.width + 0.5 && box.y >= frame.y - 0.5 && box.y + box.height <= frame.y + frame.height + 0.5;
        const overMarks = [...node.querySelectorAll(".tree-marks circle")].some((dot) => {
          const mark = dot.getBBox();
          return box.x < mark.x + mark.width && mark.x < box.x + box.width && box.y < mark.y + mark.height && mark.y < box.y + box.height;
        });
        if (!inside || overMarks) outside.push(text.textContent);
      }
      return {
        key: node.getAttribute("data-key"),
        slot: node.classList.contains("tree-slot"),
        label: node.querySelector("rect.tree-box").getAttribute("aria-label"),
        name: [...node.querySelectorAll(".tree-name")].map((text) => text.textContent).join(" "),
        outside,
      };
    }),
  );
}

async function boxesSettled(page, count) {
  await page.waitForFunction((least) => document.querySelectorAll(".tree-chart .tree-node").length >= least, count);
  await page.waitForTimeout(150);
}

/**
 * The canvas alone at full size around a box (the selected person's unless
 * another is named; the wheel keeps the point under the pointer in place),
 * where the words can be read; then the fitted view again.
 */
async function closeUp(page, name, around = ".tree-node.selected") {
  const canvas = await page.locator(".tree-canvas").boundingBox();
  const box = await page.locator(`.tree-chart ${around}`).first().boundingBox();
  // A chart too tall for the canvas even at the smallest zoom may hold its person out of sight.
  const seen = box.y >= canvas.y && box.y + box.height <= canvas.y + canvas.height;
  await page.mouse.move(seen ? box.x + box.width / 2 : canvas.x + canvas.width / 2, seen ? box.y + box.height / 2 : canvas.y + canvas.height / 2);
  const zoom = page.locator(".tree-zoom-value");
  for (let step = 0; step < 40 && parseInt(await zoom.textContent(), 10) < 100; step += 1) await page.mouse.wheel(0, -100);
  await atRest(page);
  await page.locator(".tree-canvas").screenshot({ path: join(artifacts, `${name}.png`) });
  await page.getByRole("button", { name: "Re-center on selected person" }).click();
}

function assertInside(boxes, where) {
  const spilled = boxes.filter((box) => box.outside.length > 0);
  assert.deepEqual(spilled, [], `${where}: texts reach outside their boxes`);
}

test("tree boxes on royal92, in both interfaces", { timeout: 280_000 }, async (t) => {
  const app = await openQuorvel({ gedcom: fixturePath("gedcom/other/royal92.ged") });
  const { page } = app;
  page.setDefaultTimeout(20_000);
  try {
    await treeShown(page, "Smoke Test Tree");
    await page.setViewportSize({ width: 1600, height: 900 });
    await page.keyboard.press("Control+2");
    await selectInIndex(page, "Victoria", /^Hanover, Victoria\b/);
    const summary = page.getByRole("region", { name: "Summary" });
    await summary.getByRole("heading", { name: VICTORIA }).waitFor();

    await t.test("modern: the pedigree shows long names whole and keeps every text inside", async () => {
      await chooseLayout(page, "Pedigree");
      await page.getByRole("combobox", { name: "Chart generations" }).selectOption("4");
      await boxesSettled(page, 15);
      for (const width of [1600, 1024]) {
        await page.setViewportSize({ width, height: width === 1600 ? 900 : 768 });
        await boxesSettled(page, 15);
        const boxes = await drawnBoxes(page);
        assertInside(boxes, `modern pedigree at ${width} px`);
        // Longer than the seventeen characters a box once allowed, and shown whole.
        const whole = boxes.filter((box) => !box.slot && box.label.length > 17 && box.name === box.label);
        assert.ok(whole.length >= 3, `long names shown whole: ${JSON.stringify(boxes.map((box) => box.name))}`);
        for (const box of boxes.filter((shown) => !shown.slot && shown.name !== shown.label)) assert.match(box.name, /…$/, `${box.label} is cut with an ellipsis`);
        await atRest(page);
        await screenshot(page, `tree-boxes-modern-pedigree-${width}`);
      }
      await closeUp(page, "tree-boxes-modern-pedigree-slot-1024-close", ".tree-slot");
      await page.setViewportSize({ width: 1600, height: 900 });
    });

    await t.test("modern: the family view joins the couple with the marriage line", async () => {
      await chooseLayout(page, "Family");
      // The family layout's boxes come in as it settles: read them once both partners are there.
      const marriage = await (await page.waitForFunction(() => {
        const nodes = ["root", "spouse"].map((key) => document.querySelector(`.tree-chart [data-key="${key}"]`));
        if (nodes.some((node) => node === null)) return null;
        const place = (key) => {
          const node = document.querySelector(`.tree-chart [data-key="${key}"]`);
          const [x, y] = node.getAttribute("transform").match(/-?[\d.]+/g).map(Number);
          const frame = node.querySelector("rect.tree-box");
          return { x, y, w: Number(frame.getAttribute("width")), h: Number(frame.getAttribute("height")), label: frame.getAttribute("aria-label") };
        };
        const [root, spouse] = [place("root"), place("spouse")];
        const line = `M${root.x + root.w},${root.y + root.h / 2} H${spouse.x}`;
        return { root: root.label, spouse: spouse.label, drawn: [...document.querySelectorAll(".tree-chart .tree-edge")].some((edge) => edge.getAttribute("d") === line) };
      })).jsonValue();
      assert.deepEqual(marriage, { root: VICTORIA, spouse: ALBERT, drawn: true });
      const boxes = await drawnBoxes(page);
      assertInside(boxes, "modern family view");
      assert.ok(boxes.some((box) => box.label === ALBERT && box.name === ALBERT), "the spouse's name is whole");
      for (const width of [1600, 1024]) {
        await page.setViewportSize({ width, height: width === 1600 ? 900 : 768 });
        await boxesSettled(page, 8);
        await atRest(page);
        await screenshot(page, `tree-boxes-modern-family-${width}`);
      }
      await page.setViewportSize({ width: 1600, height: 900 });
    });

    await t.test("modern: the summary card's Add relative items are disabled while the tree is privatized", async () => {
      const items = async () => {
        await summary.getByRole("button", { name: "Add relative" }).click();
        const menu = page.getByRole("menu");
        const found = await menu.getByRole("menuitem").evaluateAll((all) => all.map((item) => [item.textContent, item.disabled]));
        await page.keyboard.press("Escape");
        await menu.waitFor({ state: "detached" });
        return found;
      };
      assert.ok((await items()).some(([, disabled]) => !disabled), "an editable tree offers relatives to add");
      await runMenu(page, "File", "Privatize File");
      await page.locator(".m-topbar__tree", { hasText: "read only" }).waitFor();
      const readOnly = await items();
      assert.deepEqual(readOnly.map(([text]) => text), ["Add Father…", "Add Mother…", "Add Spouse…", "Add Child…", "Add Unrelated Person…"]);
      assert.ok(readOnly.every(([, disabled]) => disabled), JSON.stringify(readOnly));
      await runMenu(page, "File", "Privatize File");
      await page.locator(".m-topbar__tree", { hasText: "read only" }).waitFor({ state: "detached" });
    });

    await t.test("classic: descendant boxes keep their text inside, and pedigree names are whole where they fit", async () => {
      await runMenu(page, "View", "Classic Interface");
      await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
      await page.keyboard.press("Control+2");
      await selectInIndex(page, "Victoria", /^Hanover, Victoria\b/);
      await chooseLayout(page, "Descendants");
      await page.getByRole("region", { name: "Descendants View" }).waitFor();
      // Her children and grandchildren.
      await page.getByRole("combobox", { name: "Chart generations" }).selectOption("3");
      await boxesSettled(page, 20);
      for (const width of [1600, 1024]) {
        await page.setViewportSize({ width, height: width === 1600 ? 900 : 768 });
        await boxesSettled(page, 20);
        await atRest(page);
        await screenshot(page, `tree-boxes-classic-descendants-${width}`);
        await closeUp(page, `tree-boxes-classic-descendants-${width}-close`);
        const boxes = await drawnBoxes(page);
        assertInside(boxes, `classic descendants at ${width} px`);
        assert.ok(boxes.some((box) => box.label === "Carl Johan Arthur" && box.name === box.label), "a name that fits is whole");
        for (const box of boxes.filter((shown) => !shown.slot && shown.name !== shown.label)) assert.match(box.name, /…$/, `${box.label} is cut with an ellipsis`);
      }
      await chooseLayout(page, "Pedigree");
      await page.getByRole("region", { name: "Pedigree View" }).waitFor();
      await boxesSettled(page, 7);
      assertInside(await drawnBoxes(page), "classic pedigree");
      await atRest(page);
      await screenshot(page, "tree-boxes-classic-pedigree-1024");
      await closeUp(page, "tree-boxes-classic-pedigree-1024-close");
      // Four generations reach ancestors not yet recorded: their empty slots.
      await page.getByRole("combobox", { name: "Chart generations" }).selectOption("4");
      await page.locator(".tree-chart .tree-slot").first().waitFor();
      assertInside(await drawnBoxes(page), "classic pedigree of four generations");
      await closeUp(page, "tree-boxes-classic-pedigree-slot-1024-close", ".tree-slot");
      await page.setViewportSize({ width: 1600, height: 900 });
      await chooseLayout(page, "Family");
      await page.getByRole("region", { name: "Family View" }).waitFor();
      await page.locator('.tree-chart [data-key="spouse"]').waitFor();
      assertInside(await drawnBoxes(page), "classic family view");
      await atRest(page);
      await screenshot(page, "tree-boxes-classic-family-1600");
      await closeUp(page, "tree-boxes-classic-family-1600-close");
    });
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
