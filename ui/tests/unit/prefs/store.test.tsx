import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend, type FakeBackend } from "../../../src/api/fakeBackend";
import { usePreference } from "../../../src/prefs/hooks";
import {
  allowedValues,
  allPreferences,
  clearTreePreferences,
  defaultPreferences,
  getPreference,
  initPreferences,
  keyScope,
  loadTreePreferences,
  loadUserPreferences,
  setPreferences,
  valueRange,
} from "../../../src/prefs/store";
import { PREFERENCE_KEYS, type Preferences } from "../../../src/prefs/table";

// A back end that keeps user preferences and tree settings as the program does.
function preferencesBackend(user: Record<string, unknown> = {}, tree: Record<string, string> = {}): FakeBackend {
  return installFakeBackend({
    user_preferences: () => user,
    set_user_preferences: ({ values }) => {
      for (const [key, value] of Object.entries(values as Record<string, unknown>))
        if (value === null) delete user[key];
        else user[key] = value;
      return null;
    },
    ui_setting_get: ({ name }) => tree[name as string] ?? null,
    ui_setting_set: ({ name, value }) => {
      if (value === null) delete tree[name as string];
      else tree[name as string] = value as string;
      return null;
    },
  });
}

beforeEach(() => {
  localStorage.clear();
  initPreferences();
});
afterEach(() => uninstallFakeBackend());

describe("the preferences table", () => {
  it("has its 52 keys with their defaults, and only two are kept with the tree", () => {
    expect(PREFERENCE_KEYS).toHaveLength(52);
    expect(allPreferences()).toEqual(defaultPreferences);
    expect(defaultPreferences).toMatchObject({
      "general.interface": "modern",
      "general.theme": "system",
      "general.defaultWorkspace": "last",
      "backup.keep": 5,
      "dates.separator": " ",
      "dates.ancient": "BC & AD",
      "dates.doubleDateCutoff": 1752,
      "places.homeCountry": "",
      "warnings.maxAge": 120,
    });
    expect(PREFERENCE_KEYS.filter((key) => keyScope(key) === "tree")).toEqual(["dates.doubleDateCutoff", "places.homeCountry"]);
  });

  it("gives allowed values and ranges", () => {
    expect(allowedValues("general.theme")).toEqual(["system", "light", "dark", "sepia", "slate", "contrast", "contrast-dark"]);
    expect(allowedValues("dates.monthStyle")).toEqual(["Mar", "MAR", "March", "MARCH", "03", "3"]);
    expect(allowedValues("backup.keep")).toEqual([]);
    expect(valueRange("warnings.minParentAge")).toEqual([5, 30]);
    expect(valueRange("dates.doubleDateCutoff")).toEqual([0, 9999]);
    expect(valueRange("backup.intervalMinutes")).toBeUndefined();
    expect(getPreference("no.such.key")).toBeUndefined();
  });
});

describe("writing preferences", () => {
  it.each([
    [{ "warnings.maxAge": 120.5 }, "Invalid value for warnings.maxAge"],
    [{ "warnings.maxAge": 250 }, "Invalid value for warnings.maxAge"],
    [{ "warnings.maxAge": 79 }, "Invalid value for warnings.maxAge"],
    [{ "backup.intervalMinutes": -1 }, "Invalid value for backup.intervalMinutes"],
    [{ "backup.keep": Number.POSITIVE_INFINITY }, "Invalid value for backup.keep"],
    [{ "backup.keep": "5" }, "Invalid value for backup.keep"],
    [{ "general.theme": "Dark" }, "Invalid value for general.theme"],
    [{ "dates.separator": "" }, "Invalid value for dates.separator"],
    [{ "backup.auto": null }, "Invalid value for backup.auto"],
    [{ "backup.auto": false, "general.nope": 1 }, "Unknown preference: general.nope"],
  ])("refuses %j with %s and sends nothing", async (changes, text) => {
    const backend = preferencesBackend();
    await expect(setPreferences(changes as Partial<Preferences>)).rejects.toBe(text);
    expect(backend.calls).toHaveLength(0);
    expect(getPreference("backup.auto")).toBe(true);
  });

  it("stores a default as null, except the theme and the interface", async () => {
    const backend = preferencesBackend();
    await setPreferences({ "backup.keep": 5, "general.theme": "system", "general.interface": "modern", "warnings.maxAge": 200 });
    expect(backend.callsOf("set_user_preferences")).toEqual([
      { values: { "backup.keep": null, "general.theme": "system", "general.interface": "modern", "warnings.maxAge": 200 } },
    ]);
    expect(getPreference("warnings.maxAge")).toBe(200);
    expect(JSON.parse(localStorage.getItem("quorvel-preferences")!)).toEqual({
      "general.theme": "system",
      "general.interface": "modern",
      "warnings.maxAge": 200,
    });
  });

  it("sends tree keys one by one as JSON text with the tree's settings", async () => {
    const backend = preferencesBackend();
    await setPreferences({ "dates.doubleDateCutoff": 1582, "places.homeCountry": "", "dates.inputOrder": "mdy" });
    expect(backend.callsOf("set_user_preferences")).toEqual([{ values: { "dates.inputOrder": "mdy" } }]);
    expect(backend.callsOf("ui_setting_set")).toEqual([
      { name: "pref.dates.doubleDateCutoff", value: "1582" },
      { name: "pref.places.homeCountry", value: null },
    ]);
    expect(getPreference("dates.doubleDateCutoff")).toBe(1582);
    expect(localStorage.getItem("quorvel-date-input")).toBe("mdy");
  });

  it("keeps memory as it was when the back end refuses", async () => {
    const backend = preferencesBackend();
    backend.handle("ui_setting_set", () => {
      throw "no tree is open";
    });
    await expect(setPreferences({ "dates.labelAbout": "Circa", "places.homeCountry": "USA" })).rejects.toBe("no tree is open");
    expect(getPreference("dates.labelAbout")).toBe("Abt.");
    expect(getPreference("places.homeCountry")).toBe("");
  });
});

describe("reading the stored values", () => {
  it("ignores a mirrored value that no longer validates", () => {
    localStorage.setItem("quorvel-preferences", JSON.stringify({ "dates.monthStyle": "Sept", "dates.dayStyle": "5." }));
    initPreferences();
    expect(getPreference("dates.monthStyle")).toBe("Mar");
    expect(getPreference("dates.dayStyle")).toBe("5.");
  });

  it("works from defaults when the mirror is broken", () => {
    localStorage.setItem("quorvel-preferences", "{not json");
    initPreferences();
    expect(allPreferences()).toEqual(defaultPreferences);
  });

  it("takes the earlier product's keys: its preferences, and its theme once, as the classic interface", () => {
    localStorage.setItem("vantrelo-preferences", JSON.stringify({ "dates.displayOrder": "mdy" }));
    localStorage.setItem("vantrelo-theme", "dark");
    initPreferences();
    expect([getPreference("general.interface"), getPreference("general.theme"), getPreference("dates.displayOrder")]).toEqual([
      "classic",
      "dark",
      "mdy",
    ]);
    expect(localStorage.getItem("vantrelo-theme")).toBeNull();
    expect(JSON.parse(localStorage.getItem("quorvel-preferences")!)).toMatchObject({ "general.theme": "dark" });
  });

  it("reads the separate date keys of the mirror when the object lacks them", () => {
    localStorage.setItem("quorvel-date-input", "mdy");
    localStorage.setItem("quorvel-date-warnings", "off");
    initPreferences();
    expect([getPreference("dates.inputOrder"), getPreference("warnings.unlikelyDates")]).toEqual(["mdy", false]);
  });
});

describe("loading from the back end", () => {
  it("carries local-first keys the back end lacks over to it, and keeps keys it does not know", async () => {
    localStorage.setItem("quorvel-preferences", JSON.stringify({ "dates.inputOrder": "mdy", "general.theme": "dark" }));
    initPreferences();
    const backend = preferencesBackend({ "general.theme": "sepia", "legacy.key": 1 });
    await loadUserPreferences();
    expect(backend.callsOf("set_user_preferences")).toEqual([{ values: { "dates.inputOrder": "mdy" } }]);
    expect([getPreference("general.theme"), getPreference("dates.inputOrder")]).toEqual(["sepia", "mdy"]);
    expect(JSON.parse(localStorage.getItem("quorvel-preferences")!)).toEqual({
      "general.theme": "sepia",
      "legacy.key": 1,
      "dates.inputOrder": "mdy",
    });
  });

  it("reads the tree's keys, skips broken ones, and forgets them when the tree closes", async () => {
    preferencesBackend({}, { "pref.dates.doubleDateCutoff": "1582", "pref.places.homeCountry": "{broken" });
    await loadTreePreferences();
    expect([getPreference("dates.doubleDateCutoff"), getPreference("places.homeCountry")]).toEqual([1582, ""]);
    clearTreePreferences();
    expect(getPreference("dates.doubleDateCutoff")).toBe(1752);
  });

  it("drops a tree load that the tree closing overtook", async () => {
    const backend = preferencesBackend({}, { "pref.places.homeCountry": '"Denmark"' });
    const loading = loadTreePreferences();
    clearTreePreferences();
    await loading;
    expect(getPreference("places.homeCountry")).toBe("");
    expect(backend.callsOf("ui_setting_get")).toHaveLength(2);
  });

  it("without a back end keeps the local values and calls nothing", async () => {
    localStorage.setItem("quorvel-preferences", JSON.stringify({ "general.interface": "classic" }));
    initPreferences();
    await loadUserPreferences();
    await setPreferences({ "backup.keep": 10 });
    expect([getPreference("general.interface"), getPreference("backup.keep")]).toEqual(["classic", 10]);
  });
});

describe("usePreference", () => {
  it("re-renders its reader after every change", async () => {
    preferencesBackend();
    const { result } = renderHook(() => usePreference("dates.displayOrder"));
    expect(result.current[0]).toBe("dmy");
    await act(() => result.current[1]("mdy"));
    expect(result.current[0]).toBe("mdy");
  });
});
