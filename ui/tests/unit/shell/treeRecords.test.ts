import { describe, expect, it } from "vitest";
import { personName } from "../../../src/shell/treeRecords";

describe("personName", () => {
  it("reads a person of one name, whose surname is null", () => {
    const detail = { id: 11, names: [{ kind: "primary", given: "Beatrice Mary Victoria", surname: null, preferred: true }], facts: [] };
    expect(personName(detail)).toBe("Beatrice Mary Victoria");
    expect(personName({ ...detail, names: [{ kind: "primary", given: null, surname: null, preferred: true }] })).toBe("Unnamed person");
  });
});
