// The Places workspace on a real tree (royal92.ged): the list grouped by
// jurisdiction, a place found and chosen, its details edited and saved as
// one undoable step, the step undone, and screens of the place page in both
// interfaces; the base map's lakes drawn as water. With both online
// switches off no request leaves the machine.
// Then a small tree whose places are countries, divisions and a historical
// land ("England", "Russia", "Bohemia", "Suffolk"), each also the name of a
// town in the United States: the bulk locate saves none of them as such a
// town, saves its run as one step, and one undo takes the run back.
import { test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { openQuorvel, runMenu, scratchFolder, screenshot, treeShown, undoFromKeyboard } from "./harness.mjs";

const ROYAL92 = "/work/shared/fixtures/gedcom/other/royal92.ged";

test("the Places workspace lists, edits and undoes a place", async (t) => {
  const app = await openQuorvel({ gedcom: ROYAL92 });
  const { page } = app;
  const outside = [];
  page.on("request", (request) => {
    if (!request.url().startsWith(app.base) && !request.url().startsWith("data:")) outside.push(request.url());
  });
  try {
    await treeShown(page, "Smoke");
    await page.keyboard.press("Control+3");
    await page.getByRole("tree", { name: "Places" }).getByRole("treeitem").first().waitFor({ timeout: 20_000 });
    const list = page.getByRole("listbox", { name: "Places" });
    const places = await app.call("list_places", { limit: 10000 });
    assert.ok(places.length > 10, `royal92 has places (${places.length})`);

    await t.test("a place found, edited and saved, then undone", async () => {
      const chosen = places.find((place) => place.name.startsWith("Windsor"));
      assert.ok(chosen, "a Windsor place exists");
      await page.getByPlaceholder("Find a place or other name").fill("Windsor");
      await page.getByRole("radio", { name: "Flat list" }).check();
      await list.getByRole("option").filter({ hasText: chosen.name }).first().click();
      // The automatic lookup of a place without coordinates runs first.
      await page.getByText("Finding this place on the map…").waitFor({ state: "detached", timeout: 20_000 });
      const before = (await app.call("list_places", { limit: 10000 })).find((place) => place.id === chosen.id);
      const [depth] = await app.call("history_depth");
      await page.getByText(/^Place details/).click();
      await page.getByRole("textbox", { name: /^Short display name/ }).fill("Royal Windsor");
      await page.getByRole("textbox", { name: /^Alternate names/ }).fill("Windlesora\nWindesores");
      await page.getByRole("button", { name: "Save place" }).click();
      await page.getByRole("heading", { level: 1, name: "Royal Windsor" }).waitFor();
      const saved = (await app.call("list_places", { limit: 10000 })).find((place) => place.id === chosen.id);
      assert.equal(saved.display_name, "Royal Windsor");
      assert.deepEqual(saved.alternate_names, ["Windlesora", "Windesores"]);
      assert.equal((await app.call("history_depth"))[0], depth + 1);
      await page.mouse.move(1270, 790);
      await page.locator(".places-page").evaluate((element) => element.scrollTo({ top: 0 }));
      await screenshot(page, "modern-places-page");

      await page.waitForFunction(() => document.querySelector(".status-history button:first-child:enabled") && !document.querySelector("dialog[open]"));
      await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
      await page.keyboard.press("Control+z");
      await page.getByRole("status").filter({ hasText: "Undid: Save place" }).first().waitFor();
      const undone = (await app.call("list_places", { limit: 10000 })).find((place) => place.id === chosen.id);
      assert.deepEqual(undone, before);
      await page.getByRole("heading", { level: 1, name: before.display_name || before.name.split(",")[0].trim() }).waitFor();
    });

    await t.test("a pin set on the map fills the coordinates without saving", async () => {
      const [depth] = await app.call("history_depth");
      await page.getByRole("button", { name: "Set pin on map" }).click();
      await page.getByText("Click the map to set the pin, then save the place.").waitFor();
      const map = page.getByRole("application", { name: "Map of places" });
      await map.click({ position: { x: 300, y: 150 } });
      await page.getByText("Coordinates updated. Save place to keep them; this does not verify the entered label.").waitFor();
      const latitude = Number(await page.getByRole("spinbutton", { name: /^Latitude/ }).inputValue());
      assert.ok(Math.abs(latitude) <= 90 && latitude !== 0, `a latitude was set (${latitude})`);
      assert.equal((await app.call("history_depth"))[0], depth);
      for (let step = 0; step < 6; step += 1) await map.getByRole("button", { name: "Zoom out" }).click();
      await page.mouse.move(1270, 790);
      await screenshot(page, "modern-places-map-world");
    });

    await t.test("the offline base map draws the lakes as water and leaves their islands as land", async () => {
      const map = page.getByRole("application", { name: "Map of places" });
      // Points in the base map's own units (the world at zoom 0), asked of the drawn path.
      const water = await map.locator(".offline-water").first().evaluate((path) => {
        const at = (latitude, longitude) => {
          const phi = (latitude * Math.PI) / 180;
          return new DOMPoint(((longitude + 180) / 360) * 256, ((1 - Math.log(Math.tan(phi) + 1 / Math.cos(phi)) / Math.PI) / 2) * 256);
        };
        const places = { superior: [47.7, -87.5], victoria: [-1, 33], manitoulin: [45.75, -82.2], paris: [48.85, 2.35] };
        return Object.fromEntries(Object.entries(places).map(([name, [latitude, longitude]]) => [name, path.isPointInFill(at(latitude, longitude))]));
      });
      assert.deepEqual(water, { superior: true, victoria: true, manitoulin: false, paris: false });
      // Bring the Great Lakes to the middle of the map and look closer.
      const box = await map.boundingBox();
      const lakes = await map.locator(".offline-water").evaluateAll((paths, view) => {
        const phi = (45 * Math.PI) / 180;
        const point = new DOMPoint(((-84 + 180) / 360) * 256, ((1 - Math.log(Math.tan(phi) + 1 / Math.cos(phi)) / Math.PI) / 2) * 256);
        for (const path of paths) {
          const { x, y } = point.matrixTransform(path.getScreenCTM());
          if (x >= view.x && x <= view.x + view.width && y >= view.y && y <= view.y + view.height) return { x, y };
        }
        return null;
      }, box);
      assert.ok(lakes, "the Great Lakes are within the world view");
      await page.mouse.move(lakes.x, lakes.y);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 8 });
      await page.mouse.up();
      for (let step = 0; step < 3; step += 1) await map.getByRole("button", { name: "Zoom in" }).click();
      await page.mouse.move(1270, 790);
      await screenshot(page, "modern-places-map-great-lakes");
    });

    await t.test("Resolve All Place Names lists the offline proposals", async () => {
      await page.getByRole("button", { name: "Resolve All Place Names…" }).click();
      const dialog = page.getByRole("dialog", { name: "Resolve All Place Names" });
      await dialog.getByRole("columnheader", { name: "Proposed geography" }).waitFor({ timeout: 20_000 });
      const rows = await dialog.getByRole("row").count();
      assert.ok(rows > 10, `proposals are listed (${rows} rows)`);
      await page.mouse.move(1270, 790);
      await screenshot(page, "modern-places-resolve");
      await dialog.getByRole("button", { name: "Cancel" }).click();
      await dialog.waitFor({ state: "detached" });
    });

    await t.test("the classic interface shows the place in cards", async () => {
      await runMenu(page, "View", "Classic Interface");
      await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
      await page.getByRole("heading", { level: 1, name: "Places" }).waitFor();
      await page.getByRole("heading", { name: "Linked people and facts" }).waitFor();
      // Each person's facts at the place are the shared usage table.
      const usage = page.locator(".place-usage__group").first();
      await usage.getByRole("table").waitFor();
      assert.deepEqual(await usage.getByRole("columnheader").allTextContents(), ["Person", "Supported record", "Certainty"]);
      await page.mouse.move(1270, 790);
      await page.locator(".places-page").evaluate((element) => element.scrollTo({ top: 0 }));
      await screenshot(page, "classic-places-page");
      await page.getByRole("heading", { name: "Linked people and facts" }).evaluate((element) => element.scrollIntoView({ block: "start" }));
      await screenshot(page, "classic-places-usage");
      await runMenu(page, "View", "Modern Interface");
    });

    assert.deepEqual(outside, [], "no request left the machine");
  } finally {
    await app.stop();
  }
});

// Each birth place is also the name of a town in the United States.
const AREA_NAMES = ["England", "Russia", "Belgium", "Greece", "Morocco", "Bohemia", "Suffolk", "Hampshire"];

function areaGedcom() {
  const lines = ["0 HEAD", "1 GEDC", "2 VERS 5.5.1", "2 FORM LINEAGE-LINKED", "1 CHAR UTF-8"];
  [...AREA_NAMES, "Prague, Bohemia", "London, England"].forEach((place, index) => {
    lines.push(`0 @I${index + 1}@ INDI`, `1 NAME Person${index + 1} /Test/`, "1 BIRT", `2 DATE ${1800 + index}`, `2 PLAC ${place}`);
  });
  lines.push("0 TRLR");
  const folder = scratchFolder("areas");
  const file = join(folder, "areas.ged");
  writeFileSync(file, lines.join("\r\n"));
  return file;
}

test("the bulk locate takes names of countries and divisions as those areas, in one undoable step", async () => {
  const app = await openQuorvel({ gedcom: areaGedcom() });
  const { page } = app;
  try {
    await treeShown(page, "Smoke");
    const unmapped = (await app.call("list_places", { limit: 10000 })).filter((place) => place.latitude === null);
    assert.equal(unmapped.length, AREA_NAMES.length + 2);
    // The first place opens with the workspace and is looked up, but
    // viewing it writes nothing: the button still counts it.
    await page.keyboard.press("Control+3");
    const first = unmapped.map((place) => place.name).sort((a, b) => a.localeCompare(b))[0];
    assert.equal(first, "Belgium");
    await page.getByRole("heading", { level: 1, name: "Belgium" }).waitFor({ timeout: 20_000 });
    await page.getByText("Finding this place on the map…").waitFor({ state: "detached", timeout: 20_000 });
    const viewed = (await app.call("list_places", { limit: 10000 })).find((place) => place.name === "Belgium");
    assert.equal(viewed.latitude, null, "Belgium was not saved by being viewed");
    await page.getByRole("button", { name: `Locate ${unmapped.length} unmapped places` }).waitFor();
    const locate = page.getByRole("button", { name: /^Locate \d+ unmapped places$/ });
    await locate.waitFor();
    // The page's own reads after opening Belgium come first: on a busy
    // machine they can arrive after the tree has it, and would be counted.
    for (let quiet = 0, seen = app.sent.length, waits = 0; quiet < 3 && waits < 40; waits += 1) {
      await new Promise((resolve) => setTimeout(resolve, 250));
      quiet = app.sent.length === seen ? quiet + 1 : 0;
      seen = app.sent.length;
    }
    const [depthBefore] = await app.call("history_depth");
    const before = await app.call("list_places", { limit: 10000 });
    const sentBefore = app.sent.length;
    await locate.click();
    const summary = page.getByText(/^Located \d+ places? automatically\./);
    await summary.waitFor({ timeout: 30_000 });
    // One write for the run, and the place list read again after it (by the
    // window's refresh and the workspace's own), not after every place.
    await page.waitForTimeout(500);
    const sentDuring = app.sent.slice(sentBefore);
    const times = (command) => sentDuring.filter((name) => name === command).length;
    assert.equal(times("save_place"), 0);
    assert.equal(times("locate_places"), 1);
    assert.ok(times("list_places") <= 2, `the place list was read ${times("list_places")} times`);
    const after = await app.call("list_places", { limit: 10000 });
    const byName = Object.fromEntries(after.map((place) => [place.name, place]));
    assert.deepEqual(
      after.filter((place) => place.country_code === "US").map((place) => place.name),
      [],
      "no place was saved as a town in the United States",
    );
    for (const [name, code] of [["England", "GB"], ["Russia", "RU"], ["Belgium", "BE"], ["Greece", "GR"], ["Morocco", "MA"]])
      assert.equal(byName[name].country_code, code, name);
    for (const name of ["Bohemia", "Suffolk", "Hampshire"]) assert.equal(byName[name].latitude, null, `${name} kept for review`);
    const [depthAfter] = await app.call("history_depth");
    assert.equal(depthAfter, depthBefore + 1, "the run is one step");
    await page.mouse.move(1270, 790);
    await screenshot(page, "modern-places-bulk-locate");

    await undoFromKeyboard(page);
    await page.getByRole("status").filter({ hasText: /^Undid: Locate \d+ places/ }).first().waitFor();
    assert.deepEqual(await app.call("list_places", { limit: 10000 }), before, "one undo takes the whole run back");

    await runMenu(page, "View", "Classic Interface");
    await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
    await page.getByRole("heading", { level: 1, name: "Places" }).waitFor();
    await runMenu(page, "Edit", "Redo");
    await page.getByRole("status").filter({ hasText: /^Redid: Locate \d+ places/ }).first().waitFor();
    await page.getByRole("button", { name: "Resolve All Place Names…" }).click();
    const dialog = page.getByRole("dialog", { name: "Resolve All Place Names" });
    await dialog.getByRole("columnheader", { name: "Proposed geography" }).waitFor({ timeout: 20_000 });
    // No name alone is proposed as a town abroad either.
    for (const name of ["Suffolk", "Russia", "Bohemia", "England"]) {
      const row = dialog.getByRole("row").filter({ has: page.getByRole("cell", { name, exact: true }) });
      assert.doesNotMatch(await row.textContent(), /United States/, name);
    }
    await page.mouse.move(1270, 790);
    await screenshot(page, "classic-places-resolve-areas");
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await runMenu(page, "View", "Modern Interface");
  } finally {
    await app.stop();
  }
});
