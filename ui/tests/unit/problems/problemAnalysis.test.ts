import { describe, expect, it } from "vitest";
import { analyseProblems, REPORT_LIMITS, type Problem } from "../../../src/reports/problemAnalysis";
import { prepareReportDataset } from "../../../src/reports/reportDataset";
import { fact, snapshotOf, type CoupleFixture, type PersonFixture } from "../reports/snapshotFixture";

const ALL = { personErrors: true, dateErrors: true, preferredOnly: false };

function problemsOf(people: PersonFixture[], couples: CoupleFixture[], personId: number, switches = ALL): Problem[] {
  const dataset = prepareReportDataset(snapshotOf(people, couples), null, { includePrivate: true, privatizeLiving: false }, 2026);
  return analyseProblems(dataset, REPORT_LIMITS, switches).find((entry) => entry.person.id === personId)!.problems;
}

const texts = (problems: Problem[]) => problems.map((problem) => [problem.text, problem.involved]);

// A child (3) of a father (1) and a mother (2), married in 1880, with the facts given.
function family(child: PersonFixture["facts"], father: PersonFixture["facts"], mother: PersonFixture["facts"], marriage = "1880") {
  return {
    people: [
      { id: 1, given: "John", surname: "Hale", sex: "Male", facts: father },
      { id: 2, given: "Mary", surname: "Ross", sex: "Female", facts: mother },
      { id: 3, given: "Tom", surname: "Hale", sex: "Male", facts: child },
    ],
    couples: [{ id: 10, partners: [1, 2] as [number, number], children: [3], facts: [fact("MARR", marriage)] }],
  };
}

describe("the problem analysis of one person", () => {
  it.each([
    ["a mother 12 years old at the birth", [fact("BIRT", "1880")], [fact("BIRT", "1840")], [fact("BIRT", "1868")], ["Mother 12 years old when person was born", "b. 1880; mother b. 1868"]],
    ["a child born before the father", [fact("BIRT", "1830")], [fact("BIRT", "1840")], [fact("BIRT", "1820")], ["Born before father's birth", "b. 1830; father b. 1840"]],
    ["a child born two years after the father died", [fact("BIRT", "1882")], [fact("BIRT", "1840"), fact("DEAT", "1880")], [fact("BIRT", "1850")], ["Born more than a year after father's death", "b. 1882; father d. 1880"]],
    ["a child born after the mother died", [fact("BIRT", "13 MAR 1881")], [fact("BIRT", "1840")], [fact("BIRT", "1850"), fact("DEAT", "11 MAR 1881")], ["Born after mother's death", "b. 13 Mar 1881; mother d. 11 Mar 1881"]],
    ["parents married after the birth", [fact("BIRT", "1879")], [fact("BIRT", "1840")], [fact("BIRT", "1850")], ["Parents married after person's birth", "b. 1879; parents m. 1880"]],
    ["a birth after the death", [fact("BIRT", "1900"), fact("DEAT", "1890")], [], [], ["Birth date after death date", "b. 1900; d. 1890"]],
    ["a burial before the death", [fact("BIRT", "1850"), fact("DEAT", "20 MAY 1900"), fact("BURI", "12 MAY 1900")], [], [], ["Burial date before death date", "d. 20 May 1900; bur. 12 May 1900"]],
    ["an age at death over the limit", [fact("BIRT", "1700"), fact("DEAT", "1830")], [], [], ["Age at death over 120 (130 years)", "b. 1700; d. 1830"]],
    ["a fact before the birth", [fact("BIRT", "1850"), fact("RESI", "1840")], [], [], ["Residence date before birth date", "residence 1840; b. 1850"]],
    ["two identical births", [fact("BIRT", "1850"), fact("BIRT", "1850")], [], [], ["Possible duplicate event: Birth", "1850"]],
    ["no birth date", [fact("BIRT", null)], [], [], ["Birth date missing", ""]],
  ])("finds %s", (_name, child, father, mother, expected) => {
    const { people, couples } = family(child, father, mother);
    expect(texts(problemsOf(people, couples, 3))).toContainEqual(expected);
  });

  it.each([
    ["a child born a year after the father's death year", [fact("BIRT", "1881")], [fact("BIRT", "1840"), fact("DEAT", "1880")], [fact("BIRT", "1850")]],
    ["dates too vague to compare", [fact("BIRT", "ABT 1880"), fact("DEAT", "1880")], [fact("BIRT", "1840")], [fact("BIRT", "1850")]],
    ["a life in antiquity", [fact("BIRT", "1996 B.C."), fact("DEAT", "1920 B.C.")], [fact("BIRT", "2040 B.C.")], [fact("BIRT", "2020 B.C.")], "2000 B.C."],
    ["a life across the eras", [fact("BIRT", "12 JUL 100 B.C."), fact("DEAT", "15 MAR 44 B.C."), fact("BURI", "44")], [fact("BIRT", "130 B.C.")], [fact("BIRT", "ABT 120 B.C.")], "110 B.C."],
  ])("finds no date problem for %s", (_name, child, father, mother, marriage?: string) => {
    const { people, couples } = family(child, father, mother, marriage);
    const found = problemsOf(people, couples, 3).filter((problem) => problem.category !== "Missing data");
    expect(texts(found)).toEqual([]);
  });

  it("checks names, relationships and marriages of a couple", () => {
    const people = [
      { id: 1, given: "Dr. John", surname: "Hale", sex: "Male", facts: [fact("BIRT", "1870"), fact("DEAT", "1890")] },
      { id: 2, given: "Mary-", surname: "Hale", sex: "Female", facts: [fact("BIRT", "1880")] },
      { id: 4, given: "Al#", surname: "Ward", sex: "Unknown", facts: [fact("BIRT", "1850")] },
    ];
    const couples = [{ id: 10, partners: [1, 2] as [number, number], facts: [fact("MARR", "1891"), fact("DIV", "1885")] }];
    expect(texts(problemsOf(people, couples, 1))).toEqual([
      ["Name may include a title", "Dr. John Hale"],
      ["Same surname as spouse", "spouse Mary- Hale"],
      ["Spouse 11 years old at marriage", "m. 1891; spouse b. 1880"],
      ["Marriage after death date", "m. 1891; d. 1890"],
      ["Divorce before marriage", "m. 1891; div. 1885"],
    ]);
    expect(texts(problemsOf(people, couples, 2))).toContainEqual(["Misplaced dash in name", "Mary- Hale"]);
    expect(texts(problemsOf(people, couples, 2))).toContainEqual(["Marriage after spouse's death", "m. 1891; spouse d. 1890"]);
    expect(texts(problemsOf(people, couples, 4))).toEqual([
      ["Name contains an improbable character (!@#$%^&*+={}|;/~)", "Al# Ward"],
      ["No parents, spouses or children", ""],
      ["Sex is unknown", ""],
    ]);
  });

  it("finds children out of birth order, possible duplicate persons and a missing marriage date", () => {
    const people = [
      { id: 1, given: "John", surname: "Hale", facts: [fact("BIRT", "1840")] },
      { id: 2, given: "Ann", surname: "Hale", sex: "Female", facts: [fact("BIRT", "1870")] },
      { id: 3, given: "Bob", surname: "Hale", facts: [fact("BIRT", "1865")] },
      { id: 5, given: "John", surname: "Hale", facts: [fact("BIRT", "1840"), fact("REFN", null, { description: "R7" })] },
    ];
    const couples = [{ id: 10, partners: [1, null] as [number, null], children: [2, 3] }];
    const found = texts(problemsOf(people, couples, 1));
    expect(found).toContainEqual(["Children may be out of birth order", "Ann Hale (b. 1870) listed before Bob Hale (b. 1865)"]);
    expect(found).toContainEqual(["Possible duplicate person: Hale, John (R7)", "b. 1840"]);
    expect(found).not.toContainEqual(["Marriage date missing", ""]);
    const spouseless = [{ id: 11, partners: [1, 5] as [number, number] }];
    expect(texts(problemsOf(people, spouseless, 1))).toContainEqual(["Marriage date missing", "with John Hale"]);
  });

  it("keeps to the switches and to the preferred facts when asked", () => {
    const facts = [fact("BIRT", "1850", { preferred: true }), fact("BIRT", "1850"), fact("RESI", "1840")];
    const people = [{ id: 1, given: "John", surname: "Hale", facts }];
    expect(texts(problemsOf(people, [], 1, { personErrors: false, dateErrors: true, preferredOnly: true }))).toEqual([]);
    expect(texts(problemsOf(people, [], 1, { personErrors: true, dateErrors: false, preferredOnly: false }))).toEqual([
      ["No parents, spouses or children", ""],
      ["Possible duplicate event: Birth", "1850"],
    ]);
  });
});
