// How long "Locate N unmapped places" takes on a tree of 913 places, in the
// modern and in the classic interface, beside a floor measured in the same
// run: the same lookups asked of the back end one after another with nothing
// drawn. Left out unless asked for with QUORVEL_PLACES_SPEED=1; it reports
// its figures and the load average, and never fails on time.
import { test } from "node:test";
import { writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { measure, openQuorvel, runMenu, scratchFolder, treeShown } from "./harness.mjs";

const PLACES = 913;
const TOWNS = ["Leeds", "York", "Halifax", "Bradford", "Wakefield", "Ripon", "Selby", "Whitby", "Skipton", "Otley", "Ilkley", "Keighley"];

function placeName(index) {
  return index < TOWNS.length ? `${TOWNS[index]}, Yorkshire, England` : `Farm ${index}, ${TOWNS[index % TOWNS.length]}, Yorkshire, England`;
}

function placesGedcom() {
  const lines = ["0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8"];
  for (let index = 0; index < PLACES; index += 1)
    lines.push(`0 @I${index}@ INDI`, `1 NAME Person${index} /Speed/`, "1 BIRT", "2 DATE 1850", `2 PLAC ${placeName(index)}`);
  lines.push("0 TRLR", "");
  const file = join(scratchFolder("places-speed"), "places.ged");
  writeFileSync(file, lines.join("\r\n"));
  return file;
}

async function locateAllOnPage(page) {
  await page.keyboard.press("Control+3");
  const locate = page.getByRole("button", { name: /^Locate [\d,]+ unmapped places$/ });
  await locate.waitFor({ timeout: 60_000 });
  const started = Date.now();
  await locate.click();
  await page.getByText(/^Located [\d,]+ places? automatically\./).waitFor({ timeout: 600_000 });
  return Date.now() - started;
}

test("locating 913 places in both interfaces beside the lookups alone", { skip: process.env.QUORVEL_PLACES_SPEED !== "1", timeout: 1_200_000 }, async (t) => {
  const app = await openQuorvel({ gedcom: placesGedcom() });
  const { page } = app;
  try {
    await page.setViewportSize({ width: 1440, height: 900 });
    await treeShown(page, "Smoke");
    const names = (await app.call("list_places", { limit: 10000 })).map((place) => place.name);

    const floorStart = Date.now();
    for (const name of names) await app.call("local_place_search", { query: name });
    const floor = Date.now() - floorStart;

    const modern = await locateAllOnPage(page);
    await app.call("undo");
    // A new page forgets what it looked up, so the classic run locates them all again.
    await page.reload();
    await treeShown(page, "Smoke");
    await runMenu(page, "View", "Classic Interface");
    await page.waitForFunction(() => document.documentElement.dataset.interface === "classic");
    const classic = await locateAllOnPage(page);

    const load = loadavg()[0].toFixed(2);
    measure(t, "places_locate_913_modern_ms", modern, "ms", `ratio to floor ${(modern / floor).toFixed(2)}, load ${load}`);
    measure(t, "places_locate_913_classic_ms", classic, "ms", `ratio to floor ${(classic / floor).toFixed(2)}, load ${load}`);
    measure(t, "places_locate_913_floor_lookups_alone_ms", floor, "ms", `${names.length} places`);
  } finally {
    await app.stop();
  }
});
