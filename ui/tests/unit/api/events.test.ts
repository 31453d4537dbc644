import { afterEach, describe, expect, it, vi } from "vitest";
import {
  listenDragDrop,
  listenMenuCommand,
  listenTreeChanged,
  listenUpdateProgress,
  listenUpdateReveal,
  treeChangeConcerns,
} from "../../../src/api/events";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";

afterEach(() => uninstallFakeBackend());

describe("treeChangeConcerns", () => {
  it.each([
    [{ windows: ["main", "tree-2"] }, "tree-2", true],
    [{ windows: ["main"] }, "tree-2", false],
    [{}, "tree-2", true],
    [null, "main", true],
  ])("payload %j for window %s: %s", (payload, label, expected) => {
    expect(treeChangeConcerns(payload, label)).toBe(expected);
  });
});

describe("event subscriptions", () => {
  it("filter tree changes and menu commands to this window", async () => {
    const backend = installFakeBackend({}, "tree-1");
    const changed = vi.fn();
    const menu = vi.fn();
    await listenTreeChanged(changed);
    await listenMenuCommand(menu);
    backend.emit("tree-changed", { windows: ["main"] });
    backend.emit("tree-changed", { windows: ["tree-1"] });
    backend.emit("tree-changed", {});
    backend.emit("menu-command", { window: "main", id: "save" });
    backend.emit("menu-command", { window: "tree-1", id: "undo" });
    expect(changed).toHaveBeenCalledTimes(2);
    expect(menu.mock.calls).toEqual([["undo"]]);
  });

  it("pass update progress (null on failure) and ignore a reveal without a record", async () => {
    const backend = installFakeBackend();
    const progress = vi.fn();
    const reveal = vi.fn();
    await listenUpdateProgress(progress);
    await listenUpdateReveal(reveal);
    const record = { version: "0.6.0", phase: "downloading", received: 5, total: null };
    backend.emit("update-progress", record);
    backend.emit("update-progress");
    backend.emit("update-progress-reveal");
    backend.emit("update-progress-reveal", record);
    expect(progress.mock.calls).toEqual([[record], [null]]);
    expect(reveal.mock.calls).toEqual([[record]]);
  });

  it("merge the four drag events and remove all four with one stop", async () => {
    const backend = installFakeBackend();
    const seen = vi.fn();
    const stop = await listenDragDrop(seen);
    backend.emit("drag-enter", { paths: ["/a.ged"] });
    backend.emit("drag-over", { paths: ["/a.ged"] });
    backend.emit("drag-drop", {});
    backend.emit("drag-leave");
    expect(seen.mock.calls).toEqual([
      [{ type: "enter", paths: ["/a.ged"] }],
      [{ type: "over" }],
      [{ type: "drop", paths: [] }],
      [{ type: "leave" }],
    ]);
    stop();
    expect(["drag-enter", "drag-over", "drag-drop", "drag-leave"].map((e) => backend.listeners(e))).toEqual([0, 0, 0, 0]);
  });
});
