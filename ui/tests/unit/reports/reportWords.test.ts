import { describe, expect, it } from "vitest";
import { kinshipLabel } from "../../../src/reports/kinshipLabel";
import { ancestorGenerationName, generationWords, ordinal } from "../../../src/reports/reportOrdinals";

describe("report words", () => {
  it.each([
    [1, "1st"], [2, "2nd"], [3, "3rd"], [4, "4th"], [11, "11th"], [12, "12th"], [13, "13th"], [21, "21st"], [102, "102nd"], [111, "111th"],
  ])("writes %d as %s", (n, word) => expect(ordinal(n)).toBe(word));

  it.each([
    [1, "First Generation"], [19, "Nineteenth Generation"], [20, "Twentieth Generation"], [21, "Twenty-first Generation"],
    [42, "Forty-second Generation"], [99, "Ninety-ninth Generation"], [120, "120th Generation"],
  ])("heads generation %d", (n, words) => expect(generationWords(n)).toBe(words));

  it.each([
    [2, "Parents"], [3, "Grandparents"], [4, "Great-grandparents"], [5, "2nd great-grandparents"], [7, "4th great-grandparents"],
  ])("names ancestor generation %d", (n, name) => expect(ancestorGenerationName(n)).toBe(name));

  it.each([
    [{ up: 0, down: 0, sex: "Male" }, "self"],
    [{ up: 0, down: 1, sex: "Female" }, "daughter"],
    [{ up: 0, down: 3, sex: "Unknown" }, "great grandchild"],
    [{ up: 0, down: 4, sex: "Male" }, "2nd great grandson"],
    [{ up: 2, down: 0, sex: "Female", side: "maternal" }, "maternal grandmother"],
    [{ up: 2, down: 0, sex: "Unknown", side: "maternal" }, "grandparent"],
    [{ up: 3, down: 0, sex: "Male" }, "great grandfather"],
    [{ up: 1, down: 1, sex: "Male", half: true }, "half brother"],
    [{ up: 1, down: 2, sex: "Female" }, "niece"],
    [{ up: 1, down: 3, sex: "Male" }, "grand nephew"],
    [{ up: 1, down: 5, sex: "Male" }, "2nd great grand nephew"],
    [{ up: 1, down: 3, sex: "Other" }, "grandchild of sibling"],
    [{ up: 2, down: 1, sex: "Female", half: true }, "half aunt"],
    [{ up: 3, down: 1, sex: "Male" }, "great-uncle"],
    [{ up: 3, down: 1, sex: "Male", half: true }, "half great uncle"],
    [{ up: 4, down: 1, sex: "Female" }, "2nd great aunt"],
    [{ up: 2, down: 1, sex: "Other", side: "paternal" }, "sibling of father"],
    [{ up: 4, down: 1, sex: "Other" }, "sibling of great grandparent"],
    [{ up: 2, down: 2, sex: "Male", side: "paternal" }, "paternal 1st cousin"],
    [{ up: 2, down: 2, sex: "Male", half: true }, "half 1st cousin"],
    [{ up: 3, down: 5, sex: "Female" }, "2nd cousin 2x removed"],
  ])("labels %j as %s", (path, label) => expect(kinshipLabel(path as Parameters<typeof kinshipLabel>[0])).toBe(label));
});
