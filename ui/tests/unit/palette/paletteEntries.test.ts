import { describe, expect, it } from "vitest";
import {
  commandEntries,
  entryHint,
  nothingMatches,
  opensPalette,
  paletteList,
  peopleEntries,
  peopleQuery,
  stepActive,
  type PaletteMenu,
} from "../../../src/palette/paletteEntries";

const run = () => {};
const item = (id: string, label: string, extra: object = {}) => ({ id, label, run, disabled: false, ...extra });
const menus: PaletteMenu[] = [
  {
    label: "File",
    items: [item("new", "New Tree…"), item("open", "Open…"), "separator", item("save", "Save", { shortcut: "Ctrl+S" }), item("save-as", "Save As…"), item("close", "Close Tree", { disabled: true })],
  },
  { label: "Edit", items: [item("undo", "Undo"), item("palette", "Command Palette…")] },
  {
    label: "View",
    items: [
      item("view-people", "People"),
      { id: "theme", label: "Theme", disabled: false, submenu: [item("theme-light", "Light"), item("theme-dark", "Dark", { checked: true }), item("theme-contrast-dark", "High Contrast Dark")] },
    ],
  },
];
const commands = { "view-plan": { run, disabled: false }, "view-tree": { run, disabled: true }, tasks: { run, disabled: false } };
const entries = commandEntries(menus, commands);
const labels = (list: { label: string }[]) => list.map((entry) => entry.label);

describe("command palette", () => {
  it("lists the go-to commands that exist, then the runnable menu items", () => {
    expect(labels(entries)).toEqual([
      "Home", "Tree", "Research tasks",
      "New Tree…", "Open…", "Save", "Save As…", "Close Tree", "Undo",
      "Theme › Light", "Theme › Dark ✓", "Theme › High Contrast Dark",
    ]);
    expect(entries.find((entry) => entry.label === "Save")).toMatchObject({ key: "File:save", group: "File", hint: "Ctrl+S" });
    expect(entries[1]!.key).toBe("go:view-tree");
  });

  it.each([
    ["file save", ["Save", "Save As…"]],
    ["theme dark", ["Theme › Dark ✓", "Theme › High Contrast Dark"]],
    ["  GO   to  ", ["Home", "Tree", "Research tasks"]],
    ["zzqx", []],
  ])("%j matches %j", (query, expected) => {
    expect(labels(paletteList([], entries, query))).toEqual(expected);
  });

  it("says when nothing matches", () => {
    expect(nothingMatches("zzqx")).toBe("Nothing matches “zzqx”.");
  });

  it("searches people only for two characters or more with a tree open, keeping six first", () => {
    expect([peopleQuery("s", true), peopleQuery(" sm ", true), peopleQuery("sm", false)]).toEqual([null, "sm", null]);
    const found = Array.from({ length: 8 }, (_, i) => ({ id: i, display_name: `Smith ${i}`, birth: "1870", death: null }));
    const people = peopleEntries(found, (b, d) => `${b ?? ""} – ${d ?? ""}`, run);
    expect(people).toHaveLength(6);
    expect(people[0]).toMatchObject({ group: "People", label: "Smith 0", hint: "1870 – " });
    // People are not filtered by the words again; the commands are.
    expect(labels(paletteList(people, entries, "save"))).toEqual([...labels(people), "Save", "Save As…"]);
  });

  it("walks over entries that may run, wrapping around, and marks the others", () => {
    const entry = (label: string, disabled: boolean) => ({ key: label, group: "G", label, hint: "Ctrl+X", run, disabled });
    const list = [entry("a", false), entry("b", true), entry("c", false)];
    expect([stepActive(list, 0, 1), stepActive(list, 2, 1), stepActive(list, 0, -1)]).toEqual([2, 0, 2]);
    expect(stepActive([entry("x", true), entry("y", true)], 1, 1)).toBe(1);
    expect([entryHint(list[0]!), entryHint(list[1]!)]).toEqual(["Ctrl+X", "Unavailable"]);
  });

  it("opens on Ctrl+K or ⌘K alone, not repeated, not over a dialog", () => {
    const key = { key: "k", ctrlKey: true, metaKey: false, altKey: false, shiftKey: false, repeat: false };
    expect(opensPalette(key, false)).toBe(true);
    expect(opensPalette({ ...key, ctrlKey: false, metaKey: true }, false)).toBe(true);
    expect(opensPalette(key, true)).toBe(false);
    expect(opensPalette({ ...key, shiftKey: true }, false)).toBe(false);
    expect(opensPalette({ ...key, repeat: true }, false)).toBe(false);
  });
});
