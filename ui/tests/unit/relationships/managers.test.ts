import { describe, expect, it } from "vitest";
import { appliedMessage, parseShown, rowKey } from "../../../src/relationships/managedRows";
import { candidateMatches, dateSortKey, findProperties, sortCandidates, type IndividualCandidate } from "../../../src/filters/findIndividual";
import { findInList } from "../../../src/citations/findInList";

const candidate = (id: number, name: string, birth: string | null, extra: Partial<IndividualCandidate> = {}): IndividualCandidate => ({
  id, display_name: name, birth, death: null, names: [name], dates: [], texts: [], ...extra,
});

describe("record managers", () => {
  it("finds the first label starting with the text, else containing it", () => {
    const titles = ["Census 1851", "Parish register", "The census of 1861"];
    expect(findInList(titles, (t) => t, " CENSUS")).toBe("Census 1851");
    expect(findInList(titles, (t) => t, "register")).toBe("Parish register");
    expect(findInList(titles, (t) => t, "  ")).toBeUndefined();
  });

  it("matches candidates by name, stored or shown date and text, spaces squeezed", () => {
    const anne = candidate(1, "Anne   Smith", null, { dates: ["12 MAR 1850"], texts: ["Weaver"] });
    const shown = (text: string) => text.replace("MAR", "March");
    expect(candidateMatches(anne, "anne smith", shown)).toBe(true);
    expect(candidateMatches(anne, "1850", shown)).toBe(true);
    expect(candidateMatches(anne, "12 march", shown)).toBe(true);
    expect(candidateMatches(anne, "weav", shown)).toBe(true);
    expect(candidateMatches(anne, "", shown)).toBe(false);
    expect(candidateMatches(anne, "1851", shown)).toBe(false);
  });

  it("sorts names by lower case and dates by their year key, undated last", () => {
    const list = [candidate(1, "bob", "ABT 1820"), candidate(2, "Al", null), candidate(3, "Cy", "5 May 950")];
    expect(sortCandidates(list, "name", false).map((c) => c.id)).toEqual([2, 1, 3]);
    expect(sortCandidates(list, "birth", false).map((c) => c.id)).toEqual([3, 1, 2]);
    expect(sortCandidates(list, "birth", true).map((c) => c.id)).toEqual([2, 1, 3]);
    expect(dateSortKey("12345")).toBe("9999");
  });

  it("lists Name and each fact type once, sorted by name", () => {
    const types = [{ tag: "OCCU", name: "Occupation" }, { tag: "NAME", name: "Name" }, { tag: "_OCC", name: "occupation" }, { tag: "BIRT", name: "Birth" }];
    expect(findProperties(types).map((p) => p.value)).toEqual(["BIRT", "NAME", "OCCU"]);
  });

  it("keys rows and words the result of an apply", () => {
    expect(rowKey({ kind: "couple", relationship_id: 5 })).toBe("c5");
    expect(rowKey({ kind: "parent_child", relationship_id: 5, child_id: 9, side: "father" })).toBe("p5:9:father");
    expect(parseShown("parent_child:adopted")).toEqual({ group: "parent_child", relType: "adopted" });
    expect([0, 1, 3].map(appliedMessage)).toEqual([
      "The selected relationships already had that type and status.",
      "Changed 1 relationship. Undo with Ctrl+Z.",
      "Changed 3 relationships. Undo with Ctrl+Z.",
    ]);
  });
});
