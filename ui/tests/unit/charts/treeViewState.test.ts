import { describe, expect, it } from "vitest";
import {
  backgroundTitle,
  nextBackground,
  rememberedGenerations,
  rememberGenerations,
  rememberedView,
  rememberView,
  requestTreeViewMode,
  shownSpouseAndChildren,
  treeLoadRequest,
  storedBackground,
  storedMode,
  takeRequestedMode,
  viewMemoryKey,
} from "../../../src/charts/treeViewState";
import { person } from "../people/fixtures";


describe("tree view state", () => {
  it("restores only pedigree and family, reading the earlier product's key when needed", () => {
    localStorage.clear();
    localStorage.setItem("quorvel-tree-view", "fan");
    expect(storedMode()).toBe("pedigree");
    localStorage.clear();
    localStorage.setItem("vantrelo-tree-view", "family");
    expect(storedMode()).toBe("family");
    localStorage.setItem("quorvel-tree-bg", "night");
    expect(storedBackground()).toBe("night");
    localStorage.setItem("quorvel-tree-bg", "pink");
    expect(storedBackground()).toBe("slate");
    localStorage.clear();
  });

  it("cycles the backgrounds and names them", () => {
    expect([nextBackground("slate"), nextBackground("paper"), nextBackground("night")]).toEqual(["paper", "night", "slate"]);
    expect(backgroundTitle("paper")).toBe("Canvas background: white (click to change)");
  });

  it("remembers generations per tree and the moved view per tree, mode and person", () => {
    rememberGenerations("/a.qvl", 5);
    expect(rememberedGenerations("/a.qvl")).toBe(5);
    expect(rememberedGenerations("/b.qvl")).toBe(3);
    const key = viewMemoryKey("/a.qvl", "family", 7);
    rememberView(key, { z: 2, x: 1, y: 1 });
    expect(rememberedView(key)).toEqual({ z: 2, x: 1, y: 1 });
    expect(rememberedView(viewMemoryKey("/a.qvl", "family", 8))).toBeNull();
    rememberView(key, null);
    expect(rememberedView(key)).toBeNull();
  });

  it("hands a requested mode to one mount only", () => {
    requestTreeViewMode("fan");
    expect(takeRequestedMode()).toBe("fan");
    expect(takeRequestedMode()).toBeNull();
  });

  it("shows the chosen couple's children and those of no couple", () => {
    const [wife1, wife2, a, b, c] = [person("W1"), person("W2"), person("A"), person("B"), person("C")];
    const detail = {
      id: 1,
      spouses: [{ person: wife1, relationship_id: 10 }, { person: wife2, relationship_id: 11 }],
      children: [{ person: a, relationship_id: 10 }, { person: b, relationship_id: 11 }, { person: c, relationship_id: 12 }],
    };
    expect(shownSpouseAndChildren(detail, 11)).toEqual({ spouse: wife2, children: [b, c] });
    expect(shownSpouseAndChildren(detail, null)).toEqual({ spouse: wife1, children: [a, c] });
  });

  it("loads the tree each mode draws", () => {
    expect(treeLoadRequest("fan", 1, 4)).toBeNull();
    expect(treeLoadRequest("pedigree", null, 4)).toBeNull();
    expect(treeLoadRequest("family", 1, 5)).toEqual({ command: "ancestor_tree", args: { personId: 1, depth: 2 } });
    expect(treeLoadRequest("pedigree", 1, 5)).toEqual({ command: "ancestor_tree", args: { personId: 1, depth: 5 } });
    expect(treeLoadRequest("descendants", 1, 3)).toEqual({ command: "descendant_tree", args: { personId: 1, depth: 3 } });
  });
});
