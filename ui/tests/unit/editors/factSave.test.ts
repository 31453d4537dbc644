import { describe, expect, it } from "vitest";
import { planFactSave, type FactSaveRequest } from "../../../src/editors/factSave";

const saved = { date: "Est. Bet. 1870–1880", place: "Oakford", description: "" };
const base: FactSaveRequest = {
  fact: { id: 5, status: "proven", is_private: true },
  owner: { kind: "person", id: 1 },
  tag: "BIRT",
  values: saved,
  saved,
  deleteWhenEmpty: true,
  preferredOnCreate: true,
  relationshipDeceased: false,
};
const empty = { date: " ", place: "", description: "" };

describe("fact saves", () => {
  it("sends nothing for unchanged values or an empty new fact", () => {
    expect(planFactSave(base)).toEqual({ command: null });
    expect(planFactSave({ ...base, fact: null, values: empty, saved: { ...empty, date: "x" } })).toEqual({ command: null });
  });

  it("keeps a complex date exactly when only the place changed", () => {
    const plan = planFactSave({ ...base, values: { ...saved, place: " York " } });
    expect(plan).toEqual({
      command: "update_fact",
      args: {
        id: 5,
        preserveDate: true,
        input: { owner: base.owner, tag: "BIRT", date_text: "Est. Bet. 1870–1880", place: "York", description: null, status: "proven", private: true },
      },
    });
  });

  it("deletes a cleared quick-row fact but keeps a cleared panel fact", () => {
    expect(planFactSave({ ...base, values: empty })).toEqual({ command: "delete_fact", args: { id: 5 } });
    const kept = planFactSave({ ...base, values: empty, deleteWhenEmpty: false });
    expect(kept.command).toBe("update_fact");
  });

  it("adds a new fact as preferred when asked, and routes deaths through the couple rule", () => {
    const added = planFactSave({ ...base, fact: null, values: { ...empty, date: "1870" }, saved: empty });
    expect(added).toMatchObject({ command: "add_fact", args: { input: { preferred: true, private: false, status: null, date_text: "1870" } } });
    const death = planFactSave({ ...base, tag: "DEAT", relationshipDeceased: true, values: { ...saved, date: "1930" } });
    expect(death).toMatchObject({ command: "save_death_fact", args: { id: 5, preserveDate: false } });
    const coupleFact = planFactSave({ ...base, tag: "DEAT", owner: { kind: "relationship", id: 9 }, relationshipDeceased: true, values: { ...saved, date: "1930" } });
    expect(coupleFact.command).toBe("update_fact");
  });
});
