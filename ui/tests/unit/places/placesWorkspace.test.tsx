// The Places workspace against the fake back end: the hierarchy the list is
// grouped by, a place's page and its save, the automatic location of a
// place without coordinates, jurisdictions, and the bulk locate summary.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { reloadOnlineServices } from "../../../src/geo/onlineServices";
import { forgetAutoLocations } from "../../../src/places/autoLocation";
import { autoState } from "../../../src/places/autoLocation";
import { bulkSummary, locateAll, unmappedPlaces } from "../../../src/places/bulkLocate";
import { PlaceUsage } from "../../../src/places/PlaceUsage";
import { PlacesWorkspace } from "../../../src/places/PlacesWorkspace";
import { liesWithin, placeHierarchy, placeParts } from "../../../src/places/placeTree";

beforeEach(() => {
  localStorage.clear();
  reloadOnlineServices();
  forgetAutoLocations();
});
afterEach(() => uninstallFakeBackend());

const place = (id: number, name: string, extra: Record<string, unknown> = {}) => ({
  id, name, display_name: null, latitude: null, longitude: null, hierarchy: [], country_code: null, alternate_names: [], ...extra,
});

describe("places grouped by jurisdiction", () => {
  it("puts two places of one locality and country but different regions under one country with two regions", () => {
    const root = placeHierarchy([place(1, "Springfield, Illinois, USA"), place(2, "Springfield, Ohio, usa")]);
    expect(root.children.map((node) => [node.label, node.key])).toEqual([["USA", "/usa"]]);
    const regions = root.children[0]!.children;
    expect(regions.map((node) => node.key)).toEqual(["/usa/illinois", "/usa/ohio"]);
    expect(regions.map((node) => node.children[0]!.places.map((each) => each.id))).toEqual([[1], [2]]);
  });

  it("takes the parts from the hierarchy, else from the name, and compares them without case", () => {
    expect(placeParts(place(1, "Leeds, England", { hierarchy: [" Leeds", "", "Yorkshire", "England "] }))).toEqual(["Leeds", "Yorkshire", "England"]);
    expect(placeParts(place(2, " Leeds , ,England"))).toEqual(["Leeds", "England"]);
    expect(liesWithin(place(3, "Leeds, Yorkshire, England"), place(4, "yorkshire, ENGLAND"))).toBe(true);
    expect(liesWithin(place(3, "Leeds, Yorkshire, England"), place(3, "Leeds, Yorkshire, England"))).toBe(true);
    expect(liesWithin(place(5, "York, England"), place(4, "Yorkshire, England"))).toBe(false);
  });
});

describe("the bulk locate summary", () => {
  it.each([
    [{ located: 1, noMatch: 0, approximate: 0, possible: 0, stopped: null, online: true }, "Located 1 place automatically. Select a place to check or change its pin."],
    [
      { located: 0, noMatch: 2, approximate: 1, possible: 3, stopped: "user", online: true },
      "Located 0 places automatically. 2 had no match. 1 has only an approximate area to review; it was not saved. 3 have possible matches to review; they were not saved. Stopped before the end.",
    ],
  ])("%o", (counts, text) => {
    expect(bulkSummary(counts)).toBe(text);
  });
});

describe("locating every unmapped place", () => {
  it("saves sure matches, keeps the others for review and says so", async () => {
    const match = (label: string, extra: Record<string, unknown> = {}) => ({ label, latitude: 51.1234567, longitude: -0.5, country_code: "GB", exact: false, approximate: false, ...extra });
    const answers: Record<string, unknown[]> = {
      "Guildford, England": [match("Guildford, England", { exact: true })],
      "Oakford, England": [],
      "Kleindorf, England": [match("England", { approximate: true })],
      "Newton, England": [match("Newton, England"), match("Newton, Wales")],
    };
    const fake = installFakeBackend({ local_place_search: (args) => answers[String(args.query)] ?? [], locate_places: () => 1 });
    const places = [place(1, "Guildford, England"), place(2, "Oakford, England"), place(3, "Kleindorf, England"), place(4, "Newton, England"), place(5, "Leeds, England", { latitude: 53.8, longitude: -1.5 })];
    const progress: string[] = [];
    const counts = await locateAll(unmappedPlaces(places), new AbortController().signal, (position, total) => progress.push(`${position}/${total}`));
    expect(progress).toEqual(["1/4", "2/4", "3/4", "4/4"]);
    expect(fake.callsOf("locate_places")).toEqual([{ places: [{ ...places[0], latitude: 51.123457, longitude: -0.5, country_code: "GB" }] }]);
    expect(autoState(1)).toMatchObject({ saved: true });
    expect(autoState(4)).toMatchObject({ review: true, saved: false });
    expect(unmappedPlaces(places)).toEqual([]);
    expect(bulkSummary(counts)).toBe(
      "Located 1 place automatically. 1 had no match. 1 has only an approximate area to review; it was not saved. 1 has a possible match to review; it was not saved. Select a place to check or change its pin. The built-in index works offline and does not hold every small or historical place. Next: select a place and choose “Search online for this place”, or turn on “Also search online with Photon” under Find coordinates.",
    );
  });
});

describe("locating places whose names are countries, divisions or the tree's own jurisdictions", () => {
  // What the built-in index answers: the area first and exact for a country or
  // first-level division, towns abroad after it; for a county that is also a
  // town, the towns unmarked and the county as an area.
  const row = (label: string, country_code: string, extra: Record<string, unknown> = {}) => ({ label, latitude: 40.1, longitude: -80.2, country_code, exact: false, approximate: false, ...extra });
  const answers: Record<string, unknown[]> = {
    England: [row("England, United Kingdom", "GB", { exact: true }), row("England, Lonoke, Arkansas, United States", "US")],
    Russia: [row("Russia", "RU", { exact: true }), row("Russia, Preble, Ohio, United States", "US")],
    Suffolk: [row("Suffolk, Virginia, United States", "US"), row("Suffolk, England, United Kingdom", "GB", { approximate: true })],
    Bohemia: [row("Bohemia, Suffolk, New York, United States", "US")],
    Lisbon: [row("Lisbon, Columbiana, Ohio, United States", "US")],
    Ipswich: [row("Ipswich, Suffolk, England, United Kingdom", "GB")],
  };
  const tree = [
    place(1, "England"), place(2, "Russia"), place(3, "Suffolk"), place(4, "Bohemia"), place(5, "Lisbon", { country_code: "PT" }), place(6, "Ipswich"),
    place(7, "Prague, Bohemia", { latitude: 50.08, longitude: 14.43 }),
  ];

  it("saves the areas as one step, never a town abroad, and keeps the contradicted ones for review", async () => {
    const fake = installFakeBackend({ local_place_search: (args) => answers[String(args.query)] ?? [], locate_places: (args) => (args.places as unknown[]).length });
    const counts = await locateAll(unmappedPlaces(tree), new AbortController().signal, () => {}, tree);
    expect(fake.callsOf("save_place")).toEqual([]);
    expect(fake.callsOf("locate_places")).toHaveLength(1);
    const saved = fake.callsOf("locate_places")[0]!.places as { name: string; country_code: string }[];
    expect(saved.map((each) => `${each.name}:${each.country_code}`)).toEqual(["England:GB", "Russia:RU"]);
    expect(counts).toMatchObject({ located: 2, possible: 4 });
    // A lone town of a bare name waits too while nothing around it names its division.
    for (const id of [3, 4, 5, 6]) expect(autoState(id)).toMatchObject({ review: true, saved: false });
  });

  it("saves nothing and says why when the one step is refused, so the places can be tried again", async () => {
    installFakeBackend({ local_place_search: (args) => answers[String(args.query)] ?? [], locate_places: () => Promise.reject(new Error("Place no longer exists")) });
    const counts = await locateAll([tree[0]!, tree[1]!], new AbortController().signal, () => {}, tree);
    expect(counts).toMatchObject({ located: 0, stopped: "Place no longer exists" });
    expect(unmappedPlaces([tree[0]!, tree[1]!])).toHaveLength(2);
  });
});

describe("locating a single name that a division and towns elsewhere share", () => {
  // What the built-in index answers for "Hanover": the Jamaican parish first
  // and exact as a first-level division, then Hannover (whose alternate name
  // it is) and two American towns.
  const row = (label: string, country_code: string, latitude: number, longitude: number, exact = false) => ({ label, latitude, longitude, country_code, exact, approximate: false });
  const answers: Record<string, unknown[]> = {
    Hanover: [
      row("Hanover, Jamaica", "JM", 18.4152, -78.0969, true),
      row("Hannover, Lower Saxony, Germany", "DE", 52.3705, 9.7332),
      row("Hanover, York, Pennsylvania, United States", "US", 39.8007, -76.983),
      row("Hanover, Grafton, New Hampshire, United States", "US", 43.7023, -72.2895),
    ],
    England: [row("England, United Kingdom", "GB", 52.5, -1.5, true), row("England, Lonoke, Arkansas, United States", "US", 34.5443, -91.9690)],
    Paris: [row("Paris, France", "FR", 48.8566, 2.3522), row("Paris, Lamar, Texas, United States", "US", 33.6609, -95.5555)],
    "Celle, Lower Saxony, Germany": [row("Celle, Lower Saxony, Germany", "DE", 52.6226, 10.0805, true)],
    "Braunschweig, Lower Saxony, Germany": [row("Braunschweig, Lower Saxony, Germany", "DE", 52.2659, 10.5267, true)],
    "Göttingen, Lower Saxony, Germany": [row("Göttingen, Lower Saxony, Germany", "DE", 51.5413, 9.9158, true)],
    "Austin, Travis, Texas, USA": [row("Austin, Travis, Texas, United States", "US", 30.2672, -97.7431, true)],
    "Dallas, Dallas, Texas, USA": [row("Dallas, Dallas, Texas, United States", "US", 32.7831, -96.8067, true)],
    "Little Rock, Arkansas, USA": [row("Little Rock, Pulaski, Arkansas, United States", "US", 34.7465, -92.2896, true)],
  };
  const german = ["Celle, Lower Saxony, Germany", "Braunschweig, Lower Saxony, Germany", "Göttingen, Lower Saxony, Germany"];
  const texan = ["Austin, Travis, Texas, USA", "Dallas, Dallas, Texas, USA"];
  const cases: [string, string[], Record<string, string | null>][] = [
    ["the tree's German places: Hanover in Germany", ["Hanover", ...german], { Hanover: "DE" }],
    ["no German places: Hanover kept for review", ["Hanover", ...texan], { Hanover: null }],
    ["Texan places: Paris in Texas", ["Paris", ...texan], { Paris: "US" }],
    ["the tree's places in Arkansas: England kept for review", ["England", "Little Rock, Arkansas, USA"], { England: null }],
    ["nothing else to go by: England as the division", ["England"], { England: "GB" }],
  ];
  it.each(cases)("%s", async (_, names, expected) => {
    // One person has a fact at every place of the tree.
    const usage = names.map((name, index) => ({ kind: "fact", id: index + 1, person_id: 1, fact_place: name }));
    const fake = installFakeBackend({
      local_place_search: (args) => answers[String(args.query)] ?? [],
      locate_places: (args) => (args.places as unknown[]).length,
      place_usage_scope: () => usage,
    });
    const tree = names.map((name, index) => place(index + 1, name));
    await locateAll(unmappedPlaces(tree), new AbortController().signal, () => {}, tree);
    const saved = (fake.callsOf("locate_places")[0]?.places ?? []) as { name: string; country_code: string }[];
    for (const [name, code] of Object.entries(expected)) {
      expect(saved.find((each) => each.name === name)?.country_code ?? null, name).toBe(code);
      if (code === null) expect(autoState(tree.find((each) => each.name === name)!.id), name).toMatchObject({ review: true, saved: false });
    }
  });
});

function backend(places: ReturnType<typeof place>[], localMatches: unknown[] = []) {
  return installFakeBackend({
    list_places: () => places,
    place_merges: () => [],
    place_usage: () => [],
    place_usage_scope: (args) =>
      (args.ids as number[]).includes(1) ? [{ kind: "fact", id: 9, person_id: 6, person_name: "Anna Berg", fact_name: "Birth", fact_date: "1850", fact_place: "Leeds, Yorkshire, England" }] : [],
    place_authority: () => ({ standardized_name: null, locality_verified: false }),
    local_place_search: () => localMatches,
    save_place: () => null,
    list_web_links: () => [],
    list_tasks: () => [],
  });
}

describe("the Places workspace", () => {
  it("shows the first place, saves its edited details and opens a person from its usage", async () => {
    const fake = backend([place(1, "Leeds, Yorkshire, England", { latitude: 53.8, longitude: -1.55 }), place(2, "York, Yorkshire, England", { latitude: 53.96, longitude: -1.08 })]);
    const opened: number[] = [];
    render(<PlacesWorkspace revision={0} onPerson={(id) => opened.push(id)} />);
    expect(await screen.findByRole("heading", { level: 1, name: "Leeds" })).toBeTruthy();
    expect(screen.getByTitle("Everyone linked to Yorkshire, England").textContent).toBe("Yorkshire");
    fireEvent.click(await screen.findByRole("button", { name: "Anna Berg" }));
    expect(opened).toEqual([6]);

    fireEvent.change(screen.getByRole("textbox", { name: /^Hierarchy/ }), { target: { value: "Leeds, , West Riding , England" } });
    fireEvent.change(screen.getByRole("textbox", { name: /^Alternate names/ }), { target: { value: "Loidis\n\n Ledes " } });
    expect(screen.getByText("Place details · unsaved changes")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Save place" }));
    await waitFor(() => expect(fake.callsOf("save_place")).toHaveLength(1));
    expect(fake.callsOf("save_place")[0]).toEqual({
      input: { id: 1, name: "Leeds, Yorkshire, England", display_name: null, latitude: 53.8, longitude: -1.55, hierarchy: ["Leeds", "West Riding", "England"], country_code: null, alternate_names: ["Loidis", "Ledes"] },
    });
  });

  it("refuses one coordinate without the other", async () => {
    const fake = backend([place(1, "Leeds, England", { latitude: 53.8, longitude: -1.55 })]);
    render(<PlacesWorkspace revision={0} onPerson={() => {}} />);
    fireEvent.change(await screen.findByLabelText("Longitude"), { target: { value: "" } });
    fireEvent.click(screen.getByRole("button", { name: "Save place" }));
    expect(await screen.findByText("Enter both coordinates, or leave both blank.")).toBeTruthy();
    expect(fake.callsOf("save_place")).toHaveLength(0);
  });

  it("looks a place without coordinates up once when it is opened, fills the fields and saves nothing", async () => {
    const fake = backend([place(1, "Mainz, Germany"), place(2, "Worms, Germany")], [{ label: "Mainz, Germany", latitude: 49.9987654321, longitude: 8.27, country_code: "DE", exact: true, approximate: false }]);
    const { unmount } = render(<PlacesWorkspace revision={0} onPerson={() => {}} />);
    expect(await screen.findByText("Found Mainz, Germany. Save place to keep this location.")).toBeTruthy();
    expect((screen.getByLabelText("Latitude") as HTMLInputElement).value).toBe("49.998765");
    expect(screen.getByText("Place details · unsaved changes")).toBeTruthy();
    // Viewing wrote nothing and left the count of places still to locate as it was.
    expect(fake.callsOf("save_place")).toEqual([]);
    expect(fake.callsOf("locate_places")).toEqual([]);
    expect(screen.getByRole("button", { name: "Locate 2 unmapped places" })).toBeTruthy();
    unmount();
    render(<PlacesWorkspace revision={1} onPerson={() => {}} />);
    await screen.findByRole("heading", { level: 1, name: "Mainz" });
    expect(fake.callsOf("local_place_search")).toHaveLength(1);
    expect(fake.callsOf("save_place")).toEqual([]);
  });

  it("draws only the rows in view of a long list", async () => {
    backend(Array.from({ length: 3000 }, (_, index) => place(index + 1, `Town ${String(index).padStart(4, "0")}, Shire, Land`)));
    render(<PlacesWorkspace revision={0} onPerson={() => {}} />);
    const list = await screen.findByRole("tree", { name: "Places" });
    await waitFor(() => expect(within(list).getAllByRole("treeitem").length).toBeGreaterThan(10));
    expect(within(list).getAllByRole("treeitem").length).toBeLessThan(100);
    expect(list.style.height).toBe(`${28 * 2 + 42 * 3000}px`);
  });

  it("shows a jurisdiction with the places within it, and facts of all of them by default", async () => {
    const fake = backend([place(1, "Leeds, Yorkshire, England", { latitude: 53.8, longitude: -1.55 }), place(2, "York, Yorkshire, England", { latitude: 53.96, longitude: -1.08 })]);
    render(<PlacesWorkspace revision={0} onPerson={() => {}} />);
    const list = await screen.findByRole("tree", { name: "Places" });
    expect(within(list).getByRole("treeitem", { name: "England", expanded: true }).getAttribute("aria-level")).toBe("1");
    expect(within(list).getByRole("treeitem", { name: /^Leeds/ }).getAttribute("aria-level")).toBe("3");
    fireEvent.click(within(list).getByRole("button", { name: "Yorkshire" }));
    expect(await screen.findByText("Jurisdiction · 2 place records within")).toBeTruthy();
    await waitFor(() => expect(fake.callsOf("place_usage_scope").at(-1)).toEqual({ ids: [1, 2] }));
    expect(screen.getByText("Birth, 1850, at Leeds, Yorkshire, England")).toBeTruthy();
    fireEvent.click(within(list).getByRole("button", { name: "Collapse England" }));
    expect(within(list).queryByText("York")).toBeNull();
  });
});

describe("the people and events of a place", () => {
  const rows = [
    { kind: "fact", id: 9, person_id: 6, person_name: "Anna Berg", fact_name: "Birth", fact_date: "1850", fact_place: "Leeds, England", certainty: null },
    { kind: "fact", id: 10, person_id: 7, person_name: "Carl Berg", fact_name: "Residence", fact_date: "", fact_place: "Leeds, England", certainty: 2 },
    { kind: "fact", id: 11, person_id: 6, person_name: "Anna Berg", fact_name: "", fact_date: "1900", fact_place: "", certainty: null },
    { kind: "fact", id: 12, person_id: null, person_name: null, fact_name: "Census", fact_date: "1861", fact_place: "Leeds, England", certainty: null },
  ];
  const cells = (table: HTMLElement) => within(table).getAllByRole("row").map((row) => [...row.querySelectorAll("th, td")].map((cell) => cell.textContent));

  it("shows each person's facts as a usage table in the classic interface", async () => {
    installFakeBackend({ place_usage_scope: () => rows });
    const opened: number[] = [];
    render(<PlaceUsage ids={[1]} wide={false} modern={false} revision={0} onPerson={(id) => opened.push(id)} />);
    const tables = await screen.findAllByRole("table");
    expect(screen.getAllByRole("heading", { level: 4 }).map((heading) => heading.textContent)).toEqual(["Anna Berg", "Carl Berg", "Unassigned facts"]);
    expect(tables.map(cells)).toEqual([
      [
        ["Person", "Supported record", "Certainty"],
        ["Anna Berg", "Birth: 1850 in Leeds, England", "—"],
        ["Anna Berg", "Fact: 1900", "—"],
      ],
      [
        ["Person", "Supported record", "Certainty"],
        ["Carl Berg", "Residence: Leeds, England", "2"],
      ],
      [
        ["Person", "Supported record", "Certainty"],
        ["Unassigned", "Census: 1861 in Leeds, England", "—"],
      ],
    ]);
    fireEvent.click(within(tables[1]!).getByRole("button", { name: "Carl Berg" }));
    fireEvent.click(screen.getByTitle("Open Anna Berg’s profile"));
    expect(opened).toEqual([7, 6]);
  });

  it("keeps the short lines in the modern interface", async () => {
    installFakeBackend({ place_usage_scope: () => rows });
    render(<PlaceUsage ids={[1]} wide={true} modern={true} revision={0} onPerson={() => {}} />);
    expect(await screen.findByText("Birth, 1850, at Leeds, England")).toBeTruthy();
    expect(screen.queryByRole("table")).toBeNull();
  });

  it.each([
    [false, false, ["No linked people", "No facts use this place or the selected jurisdiction scope."]],
    [true, false, ["No facts use this place record."]],
    [true, true, ["No facts use this place or the places within it."]],
  ])("says when nothing uses the place (modern %s, wide %s)", async (modern, wide, texts) => {
    installFakeBackend({ place_usage_scope: () => [] });
    render(<PlaceUsage ids={[1]} wide={wide} modern={modern} revision={0} onPerson={() => {}} />);
    for (const text of texts) expect(await screen.findByText(text)).toBeTruthy();
    expect(screen.queryByText("No usage links")).toBeNull();
  });
});

describe("locating a single name that a capital or a region and towns elsewhere share", () => {
  // What the built-in index answers for each name: the best-known place first
  // (the area of the name marked exact where there is one), then namesakes
  // in America; Franconia and Castile, historical regions the index does not
  // hold, only as American towns.
  const row = (label: string, country_code: string, latitude: number, longitude: number, exact = false) => ({ label, latitude, longitude, country_code, exact, approximate: false });
  const us = (name: string, county: string, state: string, latitude: number, longitude: number) => row(`${name}, ${county}, ${state}, United States`, "US", latitude, longitude);
  const answers: Record<string, unknown[]> = {
    Vienna: [row("Vienna, Austria", "AT", 48.2, 16.37, true), row("Vienna, Austria", "AT", 48.2, 16.37), us("Vienna", "Fairfax County", "Virginia", 38.9, -77.26), us("Vienna", "Wood County", "West Virginia", 39.33, -81.55)],
    Warsaw: [row("Warsaw, Poland", "PL", 52.25, 21), us("Warsaw", "Kosciusko County", "Indiana", 41.24, -85.85), us("Warsaw", "Richmond County", "Virginia", 37.96, -76.76)],
    Damascus: [row("Damascus, Syria", "SY", 33.5, 36.3), us("Damascus", "Montgomery County", "Maryland", 39.29, -77.2), us("Damascus", "Washington County", "Virginia", 36.63, -81.79)],
    Jerusalem: [row("Jerusalem, Israel", "IL", 31.78, 35.21, true), row("Jerusalem, Israel", "IL", 31.77, 35.22), us("Jerusalem", "Southampton County", "Virginia", 36.68, -77.03), us("Jerusalem", "Washington County", "Maryland", 39.6, -77.65)],
    Paris: [row("Paris, Île-de-France, France", "FR", 48.85, 2.35), us("Paris", "Lamar County", "Texas", 33.66, -95.56), us("Paris", "Henry County", "Tennessee", 36.3, -88.33)],
    Moscow: [row("Moscow, Russia", "RU", 55.75, 37.62, true), row("Moscow, Russia", "RU", 55.75, 37.62), us("Moscow", "Latah County", "Idaho", 46.73, -117), us("Moscow", "Lackawanna County", "Pennsylvania", 41.34, -75.52)],
    Florence: [row("Florence, Italy", "IT", 43.78, 11.25), row("Florence, South Carolina, United States", "US", 34.2, -79.76), row("Florence, Alabama, United States", "US", 34.8, -87.68)],
    Athens: [row("Athens, Greece", "GR", 37.98, 23.73), row("Athens, Georgia, United States", "US", 33.96, -83.38), us("Athens", "Athens County", "Ohio", 39.33, -82.1)],
    Berlin: [row("Berlin, Germany", "DE", 52.52, 13.4), us("Berlin", "Worcester County", "Maryland", 38.32, -75.22), us("Berlin", "Coos County", "New Hampshire", 44.47, -71.19)],
    Franconia: [us("Franconia", "Fairfax County", "Virginia", 38.78, -77.15), us("Franconia", "Grafton County", "New Hampshire", 44.23, -71.75)],
    Castile: [us("Castile", "Wyoming County", "New York", 42.63, -78.05)],
    Hanover: [row("Hanover, Jamaica", "JM", 18.42, -78.1, true), row("Hannover, Lower Saxony, Germany", "DE", 52.37, 9.73), us("Hanover", "Howard County", "Maryland", 39.19, -76.72), us("Hanover", "York County", "Pennsylvania", 39.8, -76.98)],
    Manchester: [row("Manchester, Jamaica", "JM", 18.05, -77.5, true), row("Manchester, England, United Kingdom", "GB", 53.5, -2.25), row("Manchester, New Hampshire, United States", "US", 43, -71.46), us("Manchester", "Hartford County", "Connecticut", 41.78, -72.52)],
  };
  // Elsewhere in the tree other persons lived in Virginia and New York: that says nothing about these places.
  const elsewhere = [place(90, "Fairfax, Fairfax County, Virginia, United States", { country_code: "US" }), place(91, "Batavia, Wyoming County, New York, United States", { country_code: "US" })];
  const cases: [string, string | null, string | null][] = [
    ["Vienna", null, null],
    ["Vienna", "Schönbrunn, Austria", "AT"],
    ["Warsaw", null, null],
    ["Warsaw", "Kraków, Poland", "PL"],
    ["Damascus", null, null],
    ["Jerusalem", null, null],
    ["Paris", "Versailles, France", "FR"],
    ["Moscow", null, null],
    ["Florence", "Rome, Italy", "IT"],
    ["Athens", "Tatoi, Near Athens, Greece", "GR"],
    ["Berlin", "Potsdam, Germany", "DE"],
    ["Franconia", "Bamberg, Germany", null],
    ["Castile", "Westminster, London, England", null],
    ["Hanover", "Osnabrück, Hanover, Germany", "DE"],
    ["Manchester", "Salford, Lancashire, England", "GB"],
  ];
  it.each(cases)("%s beside %s", async (name, other, code) => {
    const subject = place(1, name);
    const own = other === null ? [] : [place(2, other, { country_code: other.endsWith("England") ? "GB" : null })];
    const tree = [subject, ...own, ...elsewhere];
    const usage = [
      { kind: "fact", id: 1, person_id: 1, fact_place: name },
      ...own.map((each) => ({ kind: "fact", id: 2, person_id: 1, fact_place: each.name })),
      ...elsewhere.map((each, index) => ({ kind: "fact", id: 10 + index, person_id: 9, fact_place: each.name })),
    ];
    const fake = installFakeBackend({
      local_place_search: (args) => answers[String(args.query)] ?? [],
      locate_places: (args) => (args.places as unknown[]).length,
      place_usage_scope: () => usage,
    });
    await locateAll([subject], new AbortController().signal, () => {}, tree);
    const saved = (fake.callsOf("locate_places")[0]?.places ?? []) as { name: string; country_code: string }[];
    expect(saved.find((each) => each.name === name)?.country_code ?? null).toBe(code);
    if (code === null) {
      // Kept for review with the best-known reading first, never a namesake the tree elsewhere happens to name.
      const state = autoState(1)!;
      expect(state).toMatchObject({ review: true, saved: false });
      if (answers[name]!.length > 2) expect(state.best!.country_code).not.toBe("US");
    }
  });
});
