import { describe, expect, it } from "vitest";
import { prepareReportDataset } from "../../../src/reports/reportDataset";
import { familiesOf } from "../../../src/reports/reportFamilies";
import { noteParagraphs, personNotes } from "../../../src/reports/reportNotes";
import { factSentences, leadIn } from "../../../src/reports/reportSentences";
import { bold, superscript } from "../../../src/reports/richText";
import { fact, snapshotOf } from "./snapshotFixture";

// John (1) married Mary (2) in 1860 and Jane (3) in 1850; Ann (4) and Bob (5) are Mary's children, Cid (6) Jane's.
function tree() {
  const snapshot = snapshotOf(
    [
      {
        id: 1,
        given: "John",
        surname: "Hale",
        facts: [fact("DEAT", null), fact("BIRT", "1820"), fact("OCCU", null, { description: "a miller" }), fact("RESI", "1855", { place: "Leeds" }), fact("REFN", null, { description: "7" })],
      },
      { id: 2, given: "Mary", surname: "Ross", sex: "Female", facts: [fact("BIRT", "1835")] },
      { id: 3, given: "Jane", surname: "Lee", sex: "Female", facts: [fact("BIRT", "1825")] },
      { id: 4, given: "Ann", surname: "Hale", sex: "Female", facts: [fact("BIRT", "1865")] },
      { id: 5, given: "Bob", surname: "Hale", facts: [fact("CHR", "1862")] },
      { id: 6, given: "Cid", surname: "Hale", facts: [fact("BIRT", "1852")] },
    ],
    [
      { id: 10, partners: [1, 2], children: [4, 5], facts: [fact("MARR", "1860")] },
      { id: 11, partners: [1, 3], children: [6], nature: "spouse" },
    ],
  );
  snapshot.people[0]!.notes = [
    { id: 1, text: "Kept the mill.\n\n- wheat\n- barley", category: "" },
    { id: 2, text: "Check the census.", category: "Research" },
    { id: 3, text: "Sang bass.", category: "music" },
    { id: 4, text: "A secret.", category: "", private: true },
  ];
  return prepareReportDataset(snapshot, null, { includePrivate: false, privatizeLiving: false }, 2026);
}

describe("narrative report rules", () => {
  it("lists a person's families in marriage order with the children in birth order", () => {
    const data = tree();
    const families = familiesOf(data, data.people.get(1)!);
    expect(families.map((family) => [family.couple?.id, family.partner?.name, family.children.map((child) => child.given)])).toEqual([
      [10, "Mary Ross", ["Bob", "Ann"]],
      [11, "Jane Lee", ["Cid"]],
    ]);
  });

  it("tells the facts in life order, the undated ones first or last by their kind", () => {
    const data = tree();
    const told = factSentences(data, data.people.get(1)!);
    expect(told.map((entry) => entry.text)).toEqual([
      "John Hale was born in 1820.",
      "He resided in 1855 in Leeds.",
      "John and Mary Ross were married in 1860.",
      "He worked as a miller.",
      "He married Jane Lee.",
      "He died.",
    ]);
  });

  it("joins the name, the relation and the sentences", () => {
    const name = bold("John Hale", 1);
    const sentences = [{ text: "John Hale was born in 1820.", sup: superscript("1") }, { text: "He died." }];
    expect(leadIn(name, "son of Old Hale", sentences)).toEqual([name, ", son of Old Hale, was born in 1820.", superscript("1"), " He died."]);
    expect(leadIn(name, null, [{ text: "Born in Leeds." }])).toEqual([name, ".", " Born in Leeds."]);
    expect(leadIn(name, "son of Old Hale", [])).toEqual([name, ", son of Old Hale."]);
    expect(leadIn(name, null, [])).toEqual([name]);
  });

  it("turns notes into paragraphs grouped by category", () => {
    expect(noteParagraphs("  First line \n\n second\nthird \n* item", "plain", 1)).toEqual([
      { kind: "paragraph", text: "First line", style: "notes", indent: 1 },
      { kind: "paragraph", text: "second\nthird", style: "notes", indent: 1 },
      { kind: "paragraph", text: "•  item", style: "notes", indent: 2 },
    ]);
    const data = tree();
    expect(personNotes(data.people.get(1)!, false).map((item) => ("text" in item ? item.text : item.kind))).toEqual([
      "Kept the mill.",
      "•  wheat",
      "•  barley",
      "Research notes",
      "Check the census.",
      "Music notes",
      "Sang bass.",
    ]);
  });
});
