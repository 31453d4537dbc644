import { describe, expect, it } from "vitest";
import { coupleOnShow, personName } from "../../../src/persons/treeRecords";

describe("personName", () => {
  it("reads a person of one name, whose surname is null", () => {
    const detail = { id: 11, names: [{ kind: "primary", given: "Beatrice Mary Victoria", surname: null, preferred: true }], facts: [], spouses: [] };
    expect(personName(detail)).toBe("Beatrice Mary Victoria");
    expect(personName({ ...detail, names: [{ kind: "primary", given: null, surname: null, preferred: true }] })).toBe("Unnamed person");
  });
});

describe("coupleOnShow", () => {
  const spouses = [{ relationship_id: 21 }, { relationship_id: 22 }];
  const person = { id: 11, names: [], facts: [], spouses };
  it.each([
    ["the couple the screen reports", 22, 22],
    ["the first couple when the screen reports none", null, 21],
    ["the first couple when the reported one is not the person's", 99, 21],
  ])("takes %s", (_, reported, shown) => expect(coupleOnShow(person, reported)).toBe(shown));
  it("has none for a person without a couple", () => expect(coupleOnShow({ ...person, spouses: [] }, 21)).toBeNull());
});
