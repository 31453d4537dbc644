import { describe, expect, it } from "vitest";
import { buildChronology, dateOrder, factsInLifeOrder, lifetimeSpan, yearQualifier, type ChronologyFact } from "../../../src/persons/chronology";
import { footnoteKeys, numberFootnotes } from "../../../src/people/profile/footnotes";

const fact = (id: number, tag: string, display: string | null, extra: Partial<ChronologyFact> = {}): ChronologyFact => ({
  id,
  tag,
  date: display === null ? null : { display },
  date_raw: display,
  ...extra,
});
const keys = (facts: ChronologyFact[], extra: Parameters<typeof buildChronology>[1] = []) =>
  buildChronology(facts, extra, [], []).dated.map((entry) => entry.key);

describe("dateOrder", () => {
  it.each([
    ["12 Mar 1870", 1870, 18700312],
    ["MARCH 1870", 1870, 18700300],
    ["abt 1870", 1870, 18700000],
    ["5 1870", 1870, 18700000],
    ["BET 1870 AND 1875", 1870, 18700000],
    ["", null, Number.MAX_SAFE_INTEGER],
    ["12345", null, Number.MAX_SAFE_INTEGER],
    ["15 Mar 44 B.C.", -44, -440000 + 315],
    ["1996 BCE", -1996, -19960000],
    // A qualifier is no month: the day after it still counts.
    ["ABT 20 FEB 1750", 1750, 17500220],
    ["Abt. 20 Feb 1750 (Julian)", 1750, 17500220],
    ["@#DJULIAN@ ABT 20 Feb 1750", 1750, 17500220],
    ["BEF 3 MAR 1750", 1750, 17500303],
  ])("%s", (text, year, order) => {
    expect(dateOrder(text)).toEqual({ year, order });
  });
});

describe("buildChronology", () => {
  it("puts an undated birth first and an undated death last, other undated facts apart", () => {
    const chronology = buildChronology(
      [fact(1, "DEAT", null), fact(2, "OCCU", "1850"), fact(3, "BIRT", null), fact(4, "RESI", null)],
      [],
      [],
      [],
    );
    expect(chronology.dated.map((entry) => entry.key)).toEqual(["f3", "f2", "f1"]);
    expect(chronology.undated.map((entry) => entry.fact.id)).toEqual([4]);
  });

  it.each([
    ["ABT @#DHEBREW@ NSN 5564", "Abt. Nisan 5564 (Hebrew)"],
    ["@#DFRENCH R@ 1 VEND 1812", "01 Vendémiaire 1812 (French Republican)"],
    ["HEBREW 5600", "5600 (Hebrew)"],
  ])("gives a fact dated %s in another reckoning no year of the life", (raw, display) => {
    const chronology = buildChronology([fact(1, "OCCU", display, { date_raw: raw }), fact(2, "RESI", "1850")], [], [], []);
    expect(chronology.dated.map((entry) => [entry.key, entry.year])).toEqual([["f2", 1850]]);
    expect(chronology.undated.map((entry) => entry.fact.id)).toEqual([1]);
  });

  it("follows the preferred birth with its alternate, which keeps no year", () => {
    const chronology = buildChronology(
      [fact(1, "BIRT", "1801"), fact(2, "RESI", "1820"), fact(3, "BIRT", "1803", { preferred: true })],
      [],
      [],
      [],
    );
    expect(chronology.dated.map((entry) => [entry.key, entry.kind === "fact" && entry.alternate, entry.year])).toEqual([
      ["f3", false, 1803],
      ["f1", true, null],
      ["f2", false, 1820],
    ]);
  });

  it("orders ties by rank: birth group, other facts and children, death group, then history", () => {
    const chronology = buildChronology(
      [fact(1, "DEAT", "1870"), fact(2, "OCCU", "1870")],
      [{ spouse: { id: 9, display_name: "Ann" }, facts: [fact(5, "MARR", "1 Jan 1850")] }],
      [{ relationship_id: 7, person: { id: 8, birth: "1860" } }],
      [{ id: 4, name: "War", start_year: 1870 }],
    );
    expect(chronology.dated.map((entry) => entry.key)).toEqual(["f5", "c7:8", "f2", "f1", "h4"]);
  });

  it("gives no historical span without a birth-group year", () => {
    expect(lifetimeSpan([fact(1, "BIRT", null), fact(2, "DEAT", "1900")], 2026)).toBeNull();
    expect(lifetimeSpan([fact(1, "CHR", "1850")], 2026)).toEqual({ from: 1850, to: 1950 });
    expect(lifetimeSpan([fact(1, "BIRT", "1990")], 2026)).toEqual({ from: 1990, to: 2026 });
    expect(lifetimeSpan([fact(1, "BIRT", "1850"), fact(2, "BURI", "1901"), fact(3, "DEAT", "1899")], 2026)).toEqual({ from: 1850, to: 1899 });
  });

  it("keeps couple facts beside the person's own", () => {
    expect(keys([fact(1, "BIRT", "1800")], [{ spouse: null, facts: [fact(2, "MARR", null), fact(3, "DIV", "1830")] }])).toEqual(["f1", "f3"]);
  });

  it("keeps the spouse of an undated couple fact, so it is never taken for the person's own", () => {
    const ann = { id: 9, display_name: "Ann" };
    const chronology = buildChronology(
      [fact(1, "RESI", null)],
      [
        { spouse: ann, facts: [fact(2, "MARR", null)] },
        { spouse: null, facts: [fact(3, "DIV", null)] },
      ],
      [],
      [],
    );
    expect(chronology.undated.map((entry) => [entry.key, entry.spouse])).toEqual([
      ["f1", undefined],
      ["f2", ann],
      ["f3", null],
    ]);
  });
});

describe("yearQualifier", () => {
  it.each([
    ["1870", "1870", { qualifier: "", fullDate: false }],
    ["abt 1870", "ABT 1870", { qualifier: "abt", fullDate: false }],
    ["Before 1870", "BEF. 1870", { qualifier: "Before", fullDate: false }],
    ["12 Mar 1870", "12 MAR 1870", { qualifier: "", fullDate: true }],
    ["Between 1870 and 1875", "BET 1870 AND 1875", { qualifier: "", fullDate: true }],
  ])("%s", (display, raw, expected) => {
    expect(yearQualifier(display, raw, 1870)).toEqual(expected);
  });
});

describe("numberFootnotes", () => {
  it("gives a citation used on the person and two facts one number at all three", () => {
    const chronology = buildChronology(
      [fact(1, "BIRT", "1800", { citation_count: 2 }), fact(2, "DEAT", "1870", { citation_count: 1 }), fact(3, "RESI", null, { citation_count: 1 })],
      [],
      [],
      [],
    );
    const order = footnoteKeys(1, chronology);
    expect(order).toEqual(["person", "f1", "f2", "f3"]);
    const table = numberFootnotes(
      order,
      new Map([
        ["person", [{ id: 40 }]],
        ["f1", [{ id: 41 }, { id: 40 }]],
        ["f2", [{ id: 40 }, { id: 40 }]],
        ["f3", [{ id: 42 }]],
      ]),
    );
    expect(table.notes.map((note) => [note.n, note.citation.id, note.firstKey])).toEqual([
      [1, 40, "person"],
      [2, 41, "f1"],
      [3, 42, "f3"],
    ]);
    expect(Object.fromEntries(table.byKey)).toEqual({ person: [1], f1: [2, 1], f2: [1], f3: [3] });
  });

  it("leaves out the person and facts without citations", () => {
    const chronology = buildChronology([fact(1, "BIRT", "1800")], [], [], []);
    expect(footnoteKeys(0, chronology)).toEqual([]);
  });
});

describe("citationChoices", () => {
  it("offers the person, then each fact, counting labels that repeat", async () => {
    const { citationChoices } = await import("../../../src/people/profile/citationChoices");
    const chronology = buildChronology(
      [fact(1, "RESI", "1850", { name: "Residence" }), fact(2, "RESI", "1850", { name: "Residence" }), fact(3, "OCCU", null, { name: "Occupation" })],
      [{ spouse: { id: 9, display_name: "Ann" }, facts: [fact(4, "MARR", "1849", { name: "Marriage" })] }],
      [],
      [],
    );
    expect(citationChoices(7, chronology).map((choice) => [choice.label, choice.target.id])).toEqual([
      ["The person as a whole (Name)", 7],
      ["Marriage with Ann · 1849", 4],
      ["Residence · 1850", 1],
      ["Residence · 1850 (2)", 2],
      ["Occupation", 3],
    ]);
  });
});

describe("factsInLifeOrder", () => {
  // The tree stores a phrase date without a sort key, so the stored order
  // puts such a birth after the death.
  it.each([
    ["a birth with a phrase date", "(about Christmas 1825)"],
    ["a birth with an interpreted date", "INT 1825 (Christmas)"],
    ["a birth with a phrase and no year", "(before her brother)"],
  ])("puts %s before the baptism and death that follow it", (_, birth) => {
    const facts = [fact(2, "BAPM", "8 Jan 1826"), fact(3, "DEAT", "1870"), fact(4, "OCCU", null), fact(1, "BIRT", birth)];
    expect(factsInLifeOrder(facts).map((each) => each.tag)).toEqual(["BIRT", "BAPM", "DEAT", "OCCU"]);
  });

  it("keeps a vital fact's alternates right after it", () => {
    const facts = [fact(1, "BIRT", "1825", { preferred: true }), fact(2, "DEAT", "1870"), fact(3, "BIRT", "1826")];
    expect(factsInLifeOrder(facts).map((each) => each.id)).toEqual([1, 3, 2]);
  });
});
