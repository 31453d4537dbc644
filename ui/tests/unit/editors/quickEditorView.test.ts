import { describe, expect, it } from "vitest";
import { factCaption } from "../../../src/editors/factCaptions";
import { readQuickEditorView, resolveQuickEditorView, storedQuickEditorView } from "../../../src/editors/quickEditorView";

describe("quick editor view", () => {
  it("drops misplaced fixed tags, NAME, SEX and repeats, and puts missing fixed tags first", () => {
    expect(readQuickEditorView({ individual: ["OCCU", "MARR", "DEAT", "OCCU", "NAME", 3], shared: ["DIV"] })).toEqual({
      individual: ["BIRT", "OCCU", "DEAT"],
      shared: ["MARR", "DIV"],
    });
    expect(readQuickEditorView('{"individual":["OCCU"]}')).toEqual({ individual: ["BIRT", "DEAT", "OCCU"], shared: ["MARR"] });
    expect(readQuickEditorView("[broken")).toEqual({ individual: ["BIRT", "DEAT"], shared: ["MARR"] });
  });

  it("stores nothing for the default view", () => {
    expect(storedQuickEditorView(readQuickEditorView(null))).toBeNull();
    expect(storedQuickEditorView({ individual: ["BIRT", "DEAT", "OCCU"], shared: ["MARR"] })).not.toBeNull();
  });

  it("keeps only tags whose type exists with the list's sharedness", () => {
    const types = [
      { tag: "OCCU", name: "Occupation", fact_class: "person.attribute" },
      { tag: "DIV", name: "Divorce", fact_class: "relationship" },
      { tag: "_X", name: "Custom", fact_class: "relationship" },
    ];
    const view = { individual: ["BIRT", "DEAT", "OCCU", "_X", "_GONE"], shared: ["MARR", "DIV", "OCCU"] };
    expect(resolveQuickEditorView(view, types)).toEqual({
      individual: [{ tag: "BIRT", name: "Birth" }, { tag: "DEAT", name: "Death" }, { tag: "OCCU", name: "Occupation" }],
      shared: [{ tag: "MARR", name: "Marriage" }, { tag: "DIV", name: "Divorce" }],
    });
  });

  it("captions rows by tag, else by the type's name", () => {
    expect([factCaption("_MILTID", "Military ID"), factCaption("REFNU", "x"), factCaption("_NEW", "Hobby")]).toEqual(["MSer#", "Rel ID", "Hobby"]);
  });
});
