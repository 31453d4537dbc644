import { describe, expect, it } from "vitest";
import {
  allFactSubjects,
  conditionsFor,
  criterionComplete,
  startCriterion,
  withCondition,
  withField,
  withSubject,
} from "../../../src/filters/criteria";
import type { NameIndexParts } from "../../../src/persons/indexLabels";
import { partsOf } from "../people/fixtures";
import { copyName, effectiveConditions, generationsEntry, indexName, manageLabel, parseIndexFilter, type SmartFilter } from "../../../src/filters/filterState";

const filter = (id: number, name: string, extra: Partial<SmartFilter> = {}): SmartFilter => ({ id, name, color: null, conditions: [{ kind: "all", include: true }], ...extra });

describe("criteria", () => {
  it("offers the condition list of each subject and field", () => {
    expect(conditionsFor("name", null)).toEqual(["contains", "notContains", "equals", "notEquals", "blank", "notBlank"]);
    expect(conditionsFor("fact:BIRT", "date")[2]).toBe("before");
    expect(conditionsFor("fact:BIRT", "any")).toEqual(["exists", "notExists"]);
    expect(conditionsFor("fact:OCCU", "place")[0]).toBe("contains");
    expect(conditionsFor("spouseCount", null)).toEqual(["equals", "notEquals", "greaterThan", "lessThan"]);
    expect(conditionsFor("unionType", null)).toEqual(["equals", "notEquals"]);
    expect(conditionsFor("mediaNotes", null)[0]).toBe("contains");
  });

  it("starts a criterion by its subject, carrying the match flags", () => {
    expect(startCriterion("fact:DEAT", { matchAll: false, alternate: true })).toEqual({
      subject: "fact:DEAT", field: "date", condition: "equals", value: "", matchAll: false, alternate: true,
    });
    expect(startCriterion("sex")).toMatchObject({ field: null, condition: "equals", value: "Male", matchAll: true, alternate: false });
  });

  it("keeps the condition across a change when the new list has it, else takes the first", () => {
    const birthBefore = withCondition(startCriterion("fact:BIRT"), "before");
    expect(withSubject(birthBefore, "name").condition).toBe("contains");
    expect(withSubject(withCondition(startCriterion("fact:BIRT"), "notBlank"), "fact:DEAT").condition).toBe("notBlank");
    expect(withField(birthBefore, "place").condition).toBe("contains");
  });

  it("empties the value for a condition that needs none, which completes the criterion", () => {
    const typed = { ...startCriterion("name"), value: "Anne" };
    const blank = withCondition(typed, "blank");
    expect(blank.value).toBe("");
    expect(criterionComplete(blank)).toBe(true);
    expect(criterionComplete({ ...typed, value: "  " })).toBe(false);
  });

  it("lists every fact type on the All Facts tab, sorted by label", () => {
    expect(allFactSubjects([{ tag: "OCCU", name: "Occupation" }, { tag: "NAME", name: "Name" }, { tag: "BIRT", name: "Birth" }]).map((c) => c.value)).toEqual([
      "fact:BIRT", "fact:NAME", "fact:OCCU", "fact:SEX",
    ]);
  });
});

describe("filter state", () => {
  it.each([
    ['{"conditions":[{"kind":"all","include":true}],"applied":1,"smartId":"3"}', { conditions: [{ kind: "all", include: true }], applied: true, smartId: null }],
    ['{"conditions":{},"smartId":4}', { conditions: [], applied: false, smartId: 4 }],
    ["[1]", { conditions: [], applied: false, smartId: null }],
    ["not json", { conditions: [], applied: false, smartId: null }],
    [null, { conditions: [], applied: false, smartId: null }],
  ])("reads %s leniently", (text, state) => {
    expect(parseIndexFilter(text)).toEqual(state);
  });

  it("takes the chosen smart filter's conditions, none when it is gone", () => {
    const own = [{ kind: "all" as const, include: false }];
    const filters = [filter(3, "A")];
    expect(effectiveConditions({ conditions: own, applied: true, smartId: 3 }, filters)).toEqual(filters[0]!.conditions);
    expect(effectiveConditions({ conditions: own, applied: true, smartId: 9 }, filters)).toEqual([]);
    expect(effectiveConditions({ conditions: own, applied: true, smartId: null }, filters)).toEqual(own);
  });

  it.each([["0", 1], ["", 1], ["-3", 1], ["2.9", 2], ["5000", 999], ["abc", 1]])("reads generations %s as %d", (text, value) => {
    expect(generationsEntry(text)).toBe(value);
  });

  it("numbers copy names from 2, ignoring case", () => {
    const filters = [filter(1, "Kings"), filter(2, "kings COPY")];
    const second = copyName("Kings", filters);
    expect(second).toBe("Kings copy 2");
    expect(copyName("Kings", [...filters, filter(-1, second)])).toBe("Kings copy 3");
  });

  it("labels a change of the list", () => {
    const before = [filter(1, "A"), filter(2, "B")];
    expect(manageLabel(before, [before[1]!])).toBe("Delete Filter of Name A");
    expect(manageLabel(before, [...before, filter(-1, "C")])).toBe("Create Filter of Name C");
    expect(manageLabel(before, [{ ...before[0]!, name: "Z" }, before[1]!])).toBe("Change Filter Name from A to Z");
    expect(manageLabel(before, [{ ...before[0]!, name: "Z", color: "red" }, before[1]!])).toBe("Edit 1 Filter(s)");
    expect(manageLabel(before, [filter(-1, "C")])).toBe("Edit 3 Filter(s)");
  });

  it("puts the surname of the name's parts first, and never a word of the display name", () => {
    const parts = (given: string | null, surname: string | null, extra: Partial<NameIndexParts> = {}) => partsOf(1, { given, surname, ...extra });
    expect(indexName("Mary Ann Smith", parts("Mary Ann", "Smith"))).toBe("Smith, Mary Ann");
    expect(indexName("Gerald Rudolph Ford Jr", parts("Gerald Rudolph", "Ford", { suffix: "Jr" }))).toBe("Ford, Gerald Rudolph Jr");
    expect(indexName("Edward III King of England", parts("Edward III", "England", { title: "King of" }))).toBe("England, Edward III");
    expect(indexName("Leopold", parts("Leopold", null))).toBe("Leopold");
    expect(indexName("  ", parts(null, null))).toBe("(unnamed)");
    // Until the parts arrive the display name stands as it is.
    expect(indexName("Gerald Rudolph Ford Jr", undefined)).toBe("Gerald Rudolph Ford Jr");
  });
});
