import { describe, expect, it } from "vitest";
import { evidenceChoices } from "../../../src/records/evidenceTargets";

describe("evidence targets", () => {
  it("lists the person, the facts, an earlier shared fact and the partnerships", () => {
    const person = {
      id: 3,
      names: [{ given: "John", surname: "Smith", preferred: true }],
      facts: [{ id: 10, name: "Birth", date_raw: "1870" }, { id: 11, name: "Residence" }],
      spouses: [{ relationship_id: 20, person: { display_name: "Mary Jones" } }],
    };
    const choices = evidenceChoices(person, { kind: "fact", id: 99 }, (text) => `~${text}`);
    expect(choices.map((choice) => choice.label)).toEqual([
      "Choose a record…",
      "Person: John Smith",
      "Birth · ~1870",
      "Residence · undated",
      "Selected shared fact #99",
      "Partnership with Mary Jones",
    ]);
    expect(choices[5]!.target).toEqual({ kind: "relationship", id: 20 });
    expect(evidenceChoices(person, { kind: "fact", id: 10 }, String)).toHaveLength(5);
  });
});
