// The age at the end of the quick editor's Sex row: a number, or nothing at
// all (no caption left dangling) when the age is unknown.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, cleanup } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import type { EditedFact, EditedPerson } from "../../../src/editors/person/editedPerson";
import { initPreferences, setPreferences } from "../../../src/prefs/store";
import { renderQuickEditor } from "./quickEditorRender";

beforeEach(() => {
  localStorage.clear();
  initPreferences();
  installFakeBackend({ ui_setting_get: () => null, person_portraits: () => [], set_user_preferences: () => null });
});
afterEach(() => {
  cleanup();
  uninstallFakeBackend();
});

const fact = (id: number, tag: string, date_raw: string): EditedFact => ({ id, owner: { kind: "person", id: 1 }, tag, name: tag, date_raw, preferred: true });

function ageShown(facts: EditedFact[]): string | null {
  const person: EditedPerson = { id: 1, sex: "Male", names: [{ given: "John", surname: "Doe", preferred: true }], facts, parents: [], spouses: [], children: [] };
  const { container } = renderQuickEditor(person, { homeId: null, isBookmarked: () => false, setHome: async () => {}, toggleBookmark: async () => {} });
  return container.querySelector(".quick-age")?.textContent ?? null;
}

describe("the quick editor's age", () => {
  const thisYear = new Date().getFullYear();
  it.each([
    ["classic", "born 1880, died 1950", [fact(1, "BIRT", "1880"), fact(2, "DEAT", "1950")], "Age: 70"],
    ["classic", "born thirty years ago", [fact(1, "BIRT", String(thisYear - 30))], "Age: 30"],
    ["modern", "born 1880, died 1950", [fact(1, "BIRT", "1880"), fact(2, "DEAT", "1950")], "Age 70"],
    ["classic", "born over a century ago, no death", [fact(1, "BIRT", "1880")], null],
    ["classic", "died 1950, no birth", [fact(2, "DEAT", "1950")], null],
    ["classic", "no dates", [], null],
    ["modern", "born over a century ago, no death", [fact(1, "BIRT", "1880")], null],
    ["classic", "born about 1798, died 1870", [fact(1, "BIRT", "ABT 1798"), fact(2, "DEAT", "1870")], "Age: Abt. 72"],
    ["classic", "born about 1798, died before 1870", [fact(1, "BIRT", "ABT 1798"), fact(2, "DEAT", "BEF 1870")], null],
  ] as const)("%s interface, %s: %s", async (kind, _case, facts, shown) => {
    await act(() => setPreferences({ "general.interface": kind }));
    expect(ageShown([...facts])).toBe(shown);
  });
});
