import { describe, expect, it } from "vitest";
import { detectPlatform } from "../../../src/kit/platform";
import { accelerator, matchShortcut, shortcutText, type KeyPress } from "../../../src/kit/shortcuts";

describe("shortcut texts", () => {
  it.each([
    ["save-as", "other", "Ctrl+Shift+S"],
    ["back", "other", "Ctrl+Alt+Left"],
    ["forward", "other", "Ctrl+Alt+Right"],
    ["edit-person", "other", "Ctrl+F3"],
    ["edit-relationship", "other", "Ctrl+Shift+F3"],
    ["options", "other", "Ctrl+,"],
    ["view-sources", "other", "Ctrl+5"],
    ["redo", "other", "Ctrl+Shift+Z"],
    ["save-as", "apple", "⇧⌘S"],
    ["back", "apple", "⌥⌘←"],
    ["window-close-all", "apple", "⌥⌘W"],
  ] as const)("%s on %s reads %s", (id, platform, text) => {
    expect(shortcutText(id, platform)).toBe(text);
  });

  it("has no text for a command without a shortcut", () => {
    expect(shortcutText("palette", "other")).toBeUndefined();
  });

  it.each([
    ["forward", "Alt+CmdOrCtrl+Right"],
    ["back", "Alt+CmdOrCtrl+Left"],
    ["redo", "CmdOrCtrl+Shift+Z"],
    ["view-plan", "CmdOrCtrl+1"],
    ["options", "CmdOrCtrl+,"],
    ["edit-relationship", "CmdOrCtrl+Shift+F3"],
  ])("the native accelerator of %s is %s", (id, keys) => {
    expect(accelerator(id)).toBe(keys);
  });

  it("gives the palette no accelerator", () => {
    expect(accelerator("palette")).toBeUndefined();
  });

  it("knows Apple systems by the platform name", () => {
    expect(detectPlatform("MacIntel")).toBe("apple");
    expect(detectPlatform("iPad")).toBe("apple");
    expect(detectPlatform("Linux x86_64")).toBe("other");
  });
});

function press(key: string, extra: Partial<KeyPress> = {}): KeyPress {
  const code = /^[a-z]$/i.test(key) ? `Key${key.toUpperCase()}` : /^\d$/.test(key) ? `Digit${key}` : key;
  return { key, code, ctrlKey: true, metaKey: false, shiftKey: false, altKey: false, repeat: false, ...extra };
}

describe("matching a key press", () => {
  it.each([
    ["Ctrl+Shift+S", press("S", { shiftKey: true }), "save-as"],
    ["Ctrl+S", press("s"), "save"],
    ["Ctrl+Alt+W", press("w", { altKey: true }), "window-close-all"],
    ["Ctrl+W", press("w"), "window-close"],
    ["Ctrl+Y", press("y"), "redo"],
    ["Ctrl+3", press("3"), "view-places"],
    ["Ctrl+,", press(",", { code: "Comma" }), "options"],
    ["Ctrl+Alt+Left", press("ArrowLeft", { altKey: true }), "back"],
    ["Ctrl+F3", press("F3"), "edit-person"],
    ["Ctrl and the physical N of another layout", press("т", { code: "KeyN" }), "new"],
    ["Ctrl and the physical 2 of another layout", press("é", { code: "Digit2" }), "view-people"],
  ])("%s runs its command", (_, key, id) => {
    expect(matchShortcut(key, "other", false)?.id).toBe(id);
  });

  it.each([
    ["a repeated press", press("s", { repeat: true })],
    ["no modifier", press("s", { ctrlKey: false })],
    ["Ctrl with ⌘", press("s", { metaKey: true })],
    ["Ctrl+Alt+S (no such entry)", press("s", { altKey: true })],
    ["Ctrl+K (the palette's own key)", press("k")],
  ])("%s matches nothing", (_, key) => {
    expect(matchShortcut(key, "other", false)).toBeUndefined();
  });

  it("leaves undo, redo and history moves to a text field with the focus", () => {
    expect(matchShortcut(press("z"), "other", true)).toBeUndefined();
    expect(matchShortcut(press("z", { shiftKey: true }), "other", true)).toBeUndefined();
    expect(matchShortcut(press("ArrowLeft", { altKey: true }), "other", true)).toBeUndefined();
    expect(matchShortcut(press("z"), "other", false)?.id).toBe("undo");
    expect(matchShortcut(press("s"), "other", true)?.id).toBe("save");
  });

  it("takes ⌘ alone on Apple systems, where Ctrl+Y is not redo", () => {
    const command = { ctrlKey: false, metaKey: true };
    expect(matchShortcut(press("n", command), "apple", false)?.id).toBe("new");
    expect(matchShortcut(press("n"), "apple", false)).toBeUndefined();
    expect(matchShortcut(press("y", command), "apple", false)).toBeUndefined();
  });
});
