import { describe, expect, it } from "vitest";
import { addFactChoices, factTypeKind, newFactInput } from "../../../src/editors/addFactChoices";
import { editPanelId, identityCanSave, nameFieldsetTitle, newAlternateName, withoutName } from "../../../src/editors/identityNames";

const types = [
  { tag: "NAME", name: "Name", fact_class: "person.name" },
  { tag: "OCCU", name: "Occupation", fact_class: "person.attribute" },
  { tag: "MARR", name: "Marriage", fact_class: "relationship.event" },
  { tag: "_MILT", name: "Military service", fact_class: "person.event" },
  { tag: "MILI", name: "Military Service", fact_class: "person.event" },
];

describe("Add Fact", () => {
  it("offers the types by restriction and search, never NAME or SEX", () => {
    expect(addFactChoices(types, null, "").map((t) => t.tag)).toEqual(["OCCU", "MARR", "_MILT"]);
    expect(addFactChoices(types, "shared", "").map((t) => t.tag)).toEqual(["MARR"]);
    // Two types of one name are offered once, as the first listed.
    expect(addFactChoices(types, "individual", " SERV").map((t) => t.tag)).toEqual(["_MILT"]);
    expect(factTypeKind(types[2]!)).toBe("Shared");
  });

  it("adds an empty fact, preferred when shared or the first of its tag", () => {
    expect(newFactInput(types[1]!, 1, null, [{ tag: "OCCU" }])).toMatchObject({ owner: { kind: "person", id: 1 }, preferred: false, private: false });
    expect(newFactInput(types[1]!, 1, null, [])!.preferred).toBe(true);
    expect(newFactInput(types[2]!, 1, 8, [{ tag: "MARR" }])).toMatchObject({ owner: { kind: "relationship", id: 8 }, preferred: true });
    expect(newFactInput(types[2]!, 1, null, [])).toBeNull();
  });
});

describe("Names and privacy", () => {
  it("passes the preference on when the preferred name goes", () => {
    const names = [{ given: "A", preferred: true }, { given: "B" }, { given: "C" }];
    expect(withoutName(names, 0)).toEqual([{ given: "B", preferred: true }, { given: "C", preferred: false }]);
    expect(withoutName(names, 1)).toEqual([{ given: "A", preferred: true }, { given: "C" }]);
  });

  it("saves only changes where some name has a given name, surname or nickname", () => {
    expect(identityCanSave([newAlternateName()], true)).toBe(false);
    expect(identityCanSave([{ nickname: "Bess" }], true)).toBe(true);
    expect(identityCanSave([{ given: "Ann" }], false)).toBe(false);
    expect([nameFieldsetTitle(0), nameFieldsetTitle(2)]).toEqual(["Primary name", "Alternate name 2"]);
    expect(editPanelId("rel-ref:12")).toBe("m-edit-panel-rel-ref-12");
  });
});
