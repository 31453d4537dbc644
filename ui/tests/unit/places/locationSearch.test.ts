// Finding coordinates for place names: the stored online switches, the
// coordinate checks, the geocoder's query forms and answers, the ranking,
// and that nothing leaves the machine while both switches are off.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { COORDINATE_RANGE_TEXT, ONE_COORDINATE_TEXT, parseCoordinates } from "../../../src/geo/coordinates";
import { clearGeocoderCache, queryVariants } from "../../../src/geo/geocoder";
import { autoLocationState } from "../../../src/geo/locationMatch";
import { locatePlace, locatePlaceName, locationStatus, NETWORK_TEXT, searchErrorText, searchLocations, SHORT_QUERY_TEXT, type PlaceRecord } from "../../../src/geo/locationSearch";
import { placeContexts, treeJurisdictions, type TreeKnowledge } from "../../../src/geo/placeContext";
import { ONLINE_SERVICES_KEY, onlineServices, readOnlineServices, reloadOnlineServices, setOnlineServices } from "../../../src/geo/onlineServices";

const feature = (name: string, country: string, code: string, longitude = -1.5, latitude = 53.8) => ({
  type: "Feature",
  geometry: { type: "Point", coordinates: [longitude, latitude] },
  properties: { name, country, countrycode: code },
});
const answer = (...features: unknown[]) => new Response(JSON.stringify({ type: "FeatureCollection", features }), { status: 200 });

beforeEach(() => {
  localStorage.clear();
  reloadOnlineServices();
  clearGeocoderCache();
});
afterEach(() => {
  uninstallFakeBackend();
  vi.unstubAllGlobals();
});

describe("the online services object", () => {
  it.each([
    [null, { onlineTiles: false, onlineSearch: false, mapStyle: "themed" }],
    ["not json", { onlineTiles: false, onlineSearch: false, mapStyle: "themed" }],
    ['{"onlineTiles":true,"mapStyle":"moon"}', { onlineTiles: true, onlineSearch: false, mapStyle: "standard" }],
    ['{"onlineTiles":"true","onlineSearch":1,"mapStyle":"satellite"}', { onlineTiles: false, onlineSearch: false, mapStyle: "satellite" }],
  ])("reads %s", (text, expected) => {
    expect(readOnlineServices(text)).toEqual(expected);
  });

  it("merges each change into the stored object", () => {
    setOnlineServices({ onlineSearch: true });
    setOnlineServices({ mapStyle: "satellite" });
    expect(JSON.parse(localStorage.getItem(ONLINE_SERVICES_KEY)!)).toEqual({ onlineTiles: false, onlineSearch: true, mapStyle: "satellite" });
    reloadOnlineServices();
    expect(onlineServices().onlineSearch).toBe(true);
  });
});

describe("coordinates typed by the user", () => {
  it.each([
    ["", " ", { ok: true, latitude: null, longitude: null }],
    ["51.5", "", { ok: false, error: ONE_COORDINATE_TEXT }],
    ["91", "0", { ok: false, error: COORDINATE_RANGE_TEXT }],
    ["north", "3", { ok: false, error: COORDINATE_RANGE_TEXT }],
    ["-33.86", "151.2", { ok: true, latitude: -33.86, longitude: 151.2 }],
  ])("%s / %s", (latitude, longitude, expected) => {
    expect(parseCoordinates(latitude, longitude)).toEqual(expected);
  });
});

describe("searching for a location", () => {
  it("tries a four-part query in its shorter forms, the first and last parts last", () => {
    expect(queryVariants("A, B, C, D")).toEqual(["A, B, C, D", "A, B, D", "A, C, D", "A, D"]);
    expect(queryVariants(" Leeds ,  Yorkshire ")).toEqual(["Leeds, Yorkshire"]);
  });

  it("refuses a one-character query before asking anything", async () => {
    const fake = installFakeBackend({ local_place_search: () => [] });
    await expect(searchLocations(" a ")).rejects.toThrow(SHORT_QUERY_TEXT);
    expect(fake.callsOf("local_place_search")).toHaveLength(0);
  });

  it("sends nothing online while online search is off", async () => {
    const fetch = vi.fn();
    vi.stubGlobal("fetch", fetch);
    installFakeBackend({ local_place_search: () => [] });
    expect(await locatePlaceName("Oakford, Devon, England")).toBeNull();
    expect(fetch).not.toHaveBeenCalled();
  });

  it("requests the shorter forms in order until one answers with the query's locality, with the fixed parameters", async () => {
    setOnlineServices({ onlineSearch: true });
    const asked: URL[] = [];
    vi.stubGlobal("fetch", (address: string, init: RequestInit) => {
      expect(init.credentials).toBe("omit");
      const url = new URL(address);
      asked.push(url);
      return Promise.resolve(url.searchParams.get("q") === "A, C, D" ? answer(feature("A", "D", "dd")) : answer(feature("Elsewhere", "D", "dd")));
    });
    installFakeBackend({ local_place_search: () => [] });
    const matches = await searchLocations("A, B, C, D");
    expect(asked.map((url) => url.searchParams.get("q"))).toEqual(["A, B, C, D", "A, B, D", "A, C, D"]);
    expect(asked[0]!.searchParams.getAll("layer")).toEqual(["locality", "district", "city", "county", "state", "country"]);
    expect([asked[0]!.searchParams.get("limit"), asked[0]!.searchParams.get("lang")]).toEqual(["5", "en"]);
    expect(matches).toEqual([{ label: "A, D", latitude: 53.8, longitude: -1.5, country_code: "DD", exact: false, approximate: false, online: true }]);
  });

  it("falls back to the broadest form on a server error and keeps built-in matches when the service is busy", async () => {
    setOnlineServices({ onlineSearch: true });
    const asked: string[] = [];
    vi.stubGlobal("fetch", (address: string) => {
      const q = new URL(address).searchParams.get("q")!;
      asked.push(q);
      return Promise.resolve(q === "Leeds, England" ? answer(feature("Leeds", "United Kingdom", "gb")) : new Response("", { status: 503 }));
    });
    installFakeBackend({ local_place_search: () => [] });
    expect((await searchLocations("Leeds, Yorkshire, England")).map((match) => match.label)).toEqual(["Leeds, United Kingdom"]);
    expect(asked).toEqual(["Leeds, Yorkshire, England", "Leeds, England"]);

    vi.stubGlobal("fetch", () => Promise.resolve(new Response("", { status: 429 })));
    installFakeBackend({ local_place_search: () => [{ label: "York, England", latitude: 53.96, longitude: -1.08, country_code: "GB", exact: false, approximate: true }] });
    expect((await searchLocations("York, Ontario")).map((match) => match.label)).toEqual(["York, England"]);
    installFakeBackend({ local_place_search: () => [] });
    await expect(searchLocations("York, Ontario")).rejects.toThrow("Location search is busy. Wait a moment and try again.");
  });

  it("turns an unreachable service into its own text", async () => {
    setOnlineServices({ onlineSearch: true });
    vi.stubGlobal("fetch", () => Promise.reject(new TypeError("Failed to fetch")));
    installFakeBackend({ local_place_search: () => [] });
    const failure = await searchLocations("Oakford").catch((error: unknown) => error);
    expect(searchErrorText(failure)).toBe(NETWORK_TEXT);
  });
});

describe("the ranking and the save decision", () => {
  it("scores an online match with the locality and the country in its label 110 and calls it confident and saveable", async () => {
    setOnlineServices({ onlineSearch: true });
    vi.stubGlobal("fetch", () => Promise.resolve(answer(feature("Springfield", "Canada", "ca", 1, 1), feature("Springfield", "United States", "us", 2, 2))));
    installFakeBackend({ local_place_search: () => [] });
    const result = await locatePlaceName("Springfield, USA");
    expect(result).toMatchObject({ confident: true, saveable: true, approximate: false });
    expect(result!.matches[0]!.label).toBe("Springfield, United States");
  });

  it("saves a name several localities share only as the one its persons' other places support", async () => {
    // The index knows Hannover in Germany and Hanovers in two states; the
    // online geocoder puts Hanover, Jamaica first.
    setOnlineServices({ onlineSearch: true });
    vi.stubGlobal("fetch", () => Promise.resolve(answer(feature("Hanover", "Jamaica", "jm", -78.1, 18.4))));
    const row = (label: string, code: string, latitude: number, longitude: number) => ({ label, latitude, longitude, country_code: code, exact: false, approximate: false });
    installFakeBackend({
      local_place_search: () => [
        row("Hannover, Lower Saxony, Germany", "DE", 52.37, 9.73),
        row("Hanover, Howard County, Maryland, United States", "US", 39.19, -76.72),
        row("Hanover, Plymouth County, Massachusetts, United States", "US", 42.11, -70.81),
      ],
    });
    const hanover: PlaceRecord = { id: 1, name: "Hanover", latitude: null, longitude: null, hierarchy: [], country_code: null };
    const celle = { ...hanover, id: 2, name: "Celle, Lower Saxony, Germany" };
    const baltimore = { ...hanover, id: 4, name: "Baltimore, Maryland, United States" };
    // Person 1 was born in Hanover and died in each of the given places.
    const knowing = (others: PlaceRecord[], tree = [hanover, ...others]): TreeKnowledge => ({
      jurisdictions: treeJurisdictions(tree),
      context: placeContexts(tree, [hanover, ...others].map((each) => ({ person_id: 1, fact_place: each.name }))),
    });
    const supported = await locatePlace(hanover, knowing([celle]));
    expect(supported).toMatchObject({ confident: true, saveable: true });
    expect(supported!.matches[0]!.label).toBe("Hannover, Lower Saxony, Germany");
    // Nothing else of the person, German places of other persons only, or
    // places of the person in both countries: no guess is saved.
    expect(await locatePlace(hanover, knowing([]))).toMatchObject({ confident: false, saveable: false });
    expect(await locatePlace(hanover, knowing([], [hanover, celle]))).toMatchObject({ confident: false, saveable: false });
    expect(await locatePlace(hanover, knowing([celle, baltimore]))).toMatchObject({ confident: false, saveable: false });
    // The place's own parents support it as well, the more of them the better.
    const parented = { ...hanover, hierarchy: ["Hanover", "Maryland", "United States"] };
    const inMaryland = await locatePlace(parented, knowing([], [parented]));
    expect(inMaryland).toMatchObject({ confident: true, saveable: true });
    expect(inMaryland!.matches[0]!.label).toBe("Hanover, Howard County, Maryland, United States");
    const american = { ...hanover, hierarchy: ["Hanover", "United States"] };
    expect(await locatePlace(american, knowing([], [american]))).toMatchObject({ confident: false, saveable: false });
  });

  it("keeps an old province for review when the index knows only a commune of its name", async () => {
    // The tree uses Anjou as an area ("Angers, Anjou, France"); the index
    // knows one Anjou, a commune in Isère. The persons' French places agree
    // on the country only, which tells the province from the commune no more
    // than it does for any French commune.
    const row = (label: string) => ({ label, latitude: 45.35, longitude: 4.88, country_code: "FR", exact: false, approximate: false });
    installFakeBackend({ local_place_search: () => [row("Anjou, Isère, Auvergne-Rhône-Alpes, France")] });
    const anjou: PlaceRecord = { id: 1, name: "Anjou", latitude: null, longitude: null, hierarchy: [], country_code: null };
    const angers = { ...anjou, id: 2, name: "Angers, Anjou, France" };
    const vienne = { ...anjou, id: 3, name: "Vienne, Isère, France" };
    const knowing = (others: PlaceRecord[]): TreeKnowledge => {
      const tree = [anjou, angers, ...others];
      return { jurisdictions: treeJurisdictions(tree), context: placeContexts(tree, tree.map((each) => ({ person_id: 1, fact_place: each.name }))) };
    };
    expect(await locatePlace(anjou, knowing([]))).toMatchObject({ confident: false, saveable: false });
    // A place of the same persons in Isère names the commune's own division.
    expect(await locatePlace(anjou, knowing([vienne]))).toMatchObject({ saveable: true });
    // A bare name the tree never uses as an area is still a town.
    const knowingTown: TreeKnowledge = { jurisdictions: treeJurisdictions([anjou, vienne]), context: placeContexts([anjou, vienne], [anjou, vienne].map((each) => ({ person_id: 1, fact_place: each.name }))) };
    expect(await locatePlace(anjou, knowingTown)).toMatchObject({ saveable: true });
  });

  it("saves a confident built-in match only when the index gave exactly one", async () => {
    const row = (label: string, code: string) => ({ label, latitude: 50, longitude: 8, country_code: code, exact: false, approximate: false });
    installFakeBackend({ local_place_search: () => [row("Mainz, Germany", "DE")] });
    expect(await locatePlaceName("Mainz, Germany")).toMatchObject({ confident: true, saveable: true });
    installFakeBackend({ local_place_search: () => [row("Mainz, Germany", "DE"), row("Mainz, Rhineland", "DE")] });
    expect(await locatePlaceName("Mainz, Germany")).toMatchObject({ confident: true, saveable: false });
    installFakeBackend({ local_place_search: () => [{ ...row("Hesse, Germany", "DE"), approximate: true }] });
    expect(await locatePlaceName("Kleindorf, Germany")).toMatchObject({ confident: false, saveable: false, approximate: true });
  });

  it("says how each place was located", () => {
    const match = { label: "Leeds, England", latitude: 53.8, longitude: -1.55, country_code: "GB", exact: true, approximate: false };
    const state = { ...autoLocationState({ matches: [match], confident: false, saveable: true, approximate: false }, false), saved: true };
    expect(locationStatus({ latitude: 53.8, longitude: -1.55 }, state)).toBe("Located · 53.80000, -1.55000 · best guess, check");
    expect(locationStatus({ latitude: 53.81, longitude: -1.55 }, state)).toBe("Located · 53.81000, -1.55000");
    expect(locationStatus({}, undefined)).toBe("Not located · lookup not tried yet");
    expect(locationStatus({}, { ...state, saved: false, review: true })).toBe("Possible match not saved; review it");
    expect(locationStatus({}, autoLocationState(null, true))).toBe("No automatic match offline or online");
  });
});

describe("a bare historical or regional name", () => {
  // What the built-in index answers for each name, its first four rows.
  const row = (label: string, country_code: string, latitude: number, longitude: number, flags: Partial<Record<"exact" | "approximate", boolean>> = {}) => ({
    label,
    latitude,
    longitude,
    country_code,
    exact: false,
    approximate: false,
    ...flags,
  });
  const ANSWERS: Record<string, unknown[]> = {
    Anjou: [row("Anjou, Isère, Auvergne-Rhône-Alpes, France", "FR", 45.3487, 4.8844)],
    Bohemia: [row("Bohemia, Suffolk County, New York, United States", "US", 40.7693, -73.1151)],
    Lorraine: [row("Lorraine, Lanaudière, Quebec, Canada", "CA", 45.6834, -73.7825)],
    Castile: [row("Castile, Wyoming County, New York, United States", "US", 42.629, -78.0545)],
    Westphalia: [row("Westphalia, Prince George's County, Maryland, United States", "US", 38.8454, -76.8111), row("Westphalia, Clinton County, Michigan, United States", "US", 42.9295, -84.7986)],
    Moravia: [row("Moravia, Cayuga County, New York, United States", "US", 42.7126, -76.4216), row("Moravia, Appanoose County, Iowa, United States", "US", 40.8908, -92.8152), row("Moravia, San José, Costa Rica", "CR", 9.9618, -84.0491, { exact: false, approximate: true })],
    Livonia: [row("Livonia, Wayne County, Michigan, United States", "US", 42.3684, -83.3527), row("Livonia, Pointe Coupee Parish, Louisiana, United States", "US", 30.5591, -91.5559), row("Livonia, Livingston County, New York, United States", "US", 42.8214, -77.6686)],
    Holstein: [row("Hölstein, Bezirk Waldenburg, Basel-Landschaft, Switzerland", "CH", 47.4229, 7.7704), row("Holstein, Ida County, Iowa, United States", "US", 42.4892, -95.545)],
    Hanover: [row("Hanover, Jamaica", "JM", 18.4152, -78.0969, { exact: true, approximate: false }), row("Hannover, Lower Saxony, Germany", "DE", 52.3705, 9.7332), row("Hanover, Howard County, Maryland, United States", "US", 39.1929, -76.7241), row("Hanover, Plymouth County, Massachusetts, United States", "US", 42.1132, -70.812)],
    Vienna: [row("Vienna, Austria", "AT", 48.2048, 16.3615, { exact: true, approximate: false }), row("Vienna, Austria", "AT", 48.2, 16.3666), row("Vienna, Fairfax County, Virginia, United States", "US", 38.9012, -77.2653), row("Vienna, Wood County, West Virginia, United States", "US", 39.327, -81.5485)],
    Warsaw: [row("Warsaw, Poland", "PL", 52.25, 21), row("Warsaw, Kosciusko County, Indiana, United States", "US", 41.2381, -85.853), row("Warsaw, Wyoming County, New York, United States", "US", 42.7401, -78.1328), row("Warsaw, Duplin County, North Carolina, United States", "US", 34.9993, -78.0911)],
    Brittany: [row("Brittany, France", "FR", 48.2047, -2.7978, { exact: true, approximate: false })],
    Silesia: [row("Silesia, Poland", "PL", 50.1815, 18.9163, { exact: true, approximate: false })],
    Saxony: [row("Saxony, Germany", "DE", 50.9844, 13.3099, { exact: true, approximate: false })],
    Flanders: [row("Flanders, Belgium", "BE", 50.9839, 4.2256, { exact: true, approximate: false }), row("Flanders, Suffolk County, New York, United States", "US", 40.9034, -72.6176)],
    Galicia: [row("Galicia, Spain", "ES", 42.7385, -8.1232, { exact: true, approximate: false })],
    Tyrol: [row("Tyrol, Austria", "AT", 47.2733, 11.5528, { exact: true, approximate: false })],
    Prussia: [],
    Burgundy: [],
    Klosterkumbd: [row("Klosterkumbd, Rheinland-Pfalz, Germany", "DE", 50.0333, 7.5333)],
  };
  const saved = async (name: string, around: string | null): Promise<string | null> => {
    const bare: PlaceRecord = { id: 1, name, latitude: null, longitude: null, hierarchy: [], country_code: null };
    const tree: PlaceRecord[] = around === null ? [bare] : [bare, { ...bare, id: 2, name: around, country_code: null }];
    const knowledge: TreeKnowledge = { jurisdictions: treeJurisdictions(tree), context: placeContexts(tree, tree.map((each) => ({ person_id: 1, fact_place: each.name }))) };
    const result = await locatePlace(bare, knowledge);
    // What is not saved is still offered as it was found.
    expect(result?.matches.map((match) => match.label).sort() ?? []).toEqual(ANSWERS[name]!.map((match) => (match as { label: string }).label).sort());
    return result?.saveable ? result.matches[0]!.label : null;
  };

  // The name; another place of the same person, in the region's own country;
  // what is saved without that place, and with it. Nothing else is saved:
  // never a small town abroad or at home that merely shares the name.
  it.each<[string, string, string | null, string | null]>([
    ["Anjou", "Angers, Maine-et-Loire, France", null, null],
    ["Bohemia", "Plzeň, Czechia", null, null],
    ["Lorraine", "Nancy, Meurthe-et-Moselle, France", null, null],
    ["Castile", "Burgos, Spain", null, null],
    ["Westphalia", "Münster, Germany", null, null],
    ["Moravia", "Brno, Czechia", null, null],
    ["Livonia", "Riga, Latvia", null, null],
    ["Holstein", "Kiel, Germany", null, null],
    ["Prussia", "Königsberg, Germany", null, null],
    ["Burgundy", "Dijon, France", null, null],
    ["Hanover", "Osnabrück, Lower Saxony, Germany", null, "Hannover, Lower Saxony, Germany"],
    ["Vienna", "Graz, Austria", null, "Vienna, Austria"],
    ["Warsaw", "Kraków, Poland", null, "Warsaw, Poland"],
    ["Brittany", "Rennes, France", "Brittany, France", "Brittany, France"],
    ["Silesia", "Opole, Poland", "Silesia, Poland", "Silesia, Poland"],
    ["Saxony", "Leipzig, Germany", "Saxony, Germany", "Saxony, Germany"],
    ["Flanders", "Ghent, Belgium", "Flanders, Belgium", "Flanders, Belgium"],
    ["Galicia", "Lugo, Spain", "Galicia, Spain", "Galicia, Spain"],
    ["Tyrol", "Innsbruck, Austria", "Tyrol, Austria", "Tyrol, Austria"],
    // A village of the name is saved once the person's other places name its division.
    ["Klosterkumbd", "Simmern, Rheinland-Pfalz, Germany", null, "Klosterkumbd, Rheinland-Pfalz, Germany"],
  ])("saves %s beside %s as %s alone and %s beside it", async (name, around, alone, beside) => {
    const rows = ANSWERS[name]!;
    installFakeBackend({ local_place_search: (args) => (String(args.query) === name ? rows : []) });
    expect(await saved(name, null)).toBe(alone);
    expect(await saved(name, around)).toBe(beside);
  });
});
