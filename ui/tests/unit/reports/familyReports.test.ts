import { describe, expect, it } from "vitest";
import { otherNameLabel } from "../../../src/reports/individualReport";
import { namesInSentence, personStory } from "../../../src/reports/personStory";
import { buildReport } from "../../../src/reports/reportBuild";
import { reportKind } from "../../../src/reports/reportCatalogue";
import type { NarrativeBlock, OutlineBlock, OutlineTreeBlock, ReportDocument, TableBlock } from "../../../src/reports/reportDocument";
import type { ReportData } from "../../../src/reports/reportSnapshot";
import { cellText, plainText } from "../../../src/reports/richText";
import { fact, snapshotOf, type CoupleFixture, type PersonFixture } from "./snapshotFixture";

// Tom Hale had John by Eve and Mary by Sue, so John and Mary, the parents of
// Ann and Bob, share a grandfather. Ann married Ned Cole; their daughter Kit
// is the mother of Zed, who is living; Sue, without any date, counts as living too.
function tree(morePeople: PersonFixture[] = [], moreCouples: CoupleFixture[] = []): ReportData {
  return snapshotOf(
    [
      { id: 1, given: "Ann", surname: "Hale", sex: "Female", facts: [fact("BIRT", "1850", { place: "York" }), fact("DEAT", "1930")] },
      { id: 2, given: "John", surname: "Hale", facts: [fact("BIRT", "1820"), fact("DEAT", "1880")] },
      { id: 3, given: "Mary", surname: "Ross", sex: "Female", facts: [fact("BIRT", "1825"), fact("DEAT", "1860")] },
      { id: 4, given: "Tom", surname: "Hale", facts: [fact("BIRT", "1790"), fact("DEAT", "1850")] },
      { id: 5, given: "Eve", surname: "Ward", sex: "Female", facts: [fact("BIRT", "1795")] },
      { id: 6, given: "Sue", surname: "Ross", sex: "Female", facts: [fact("RESI", null, { place: "Leeds" }), fact("OCCU", null, { description: "weaver" })] },
      { id: 7, given: "Bob", surname: "Hale", facts: [fact("BIRT", "1852")] },
      { id: 8, given: "Ned", surname: "Cole", facts: [fact("BIRT", "1848")] },
      { id: 9, given: "Kit", surname: "Cole", sex: "Female", facts: [fact("BIRT", "1875"), fact("DEAT", "1950")] },
      { id: 11, given: "Zed", surname: "Cole", facts: [fact("BIRT", "2000")] },
      ...morePeople,
    ],
    [
      { id: 30, partners: [4, 5], children: [2] },
      { id: 31, partners: [4, 6], children: [3] },
      { id: 32, partners: [2, 3], children: [7, 1], facts: [fact("MARR", "1849")] },
      { id: 33, partners: [1, 8], children: [9], facts: [fact("MARR", "14 FEB 1872", { place: "York" })] },
      { id: 34, partners: [9, null], children: [11] },
      ...moreCouples,
    ],
  );
}

function build(kind: string, rootId: number, options: object = {}, data: ReportData = tree()): ReportDocument {
  return buildReport({ kind: reportKind(kind)!, data, rootId, options: { privatizeLiving: true, ...options }, thisYear: 2026 });
}

const rowTexts = (block: TableBlock) => block.rows.map((row) => row.cells.map((cell) => cellText(cell, " / ")));
const entries = (document: ReportDocument) =>
  (document.blocks[0] as NarrativeBlock).items.map((item) =>
    item.kind === "entry" ? `${item.number} ${plainText(item.text)}` : item.kind === "generation" ? `${item.text} ${item.sub ?? ""}`.trim() : "",
  );

describe("ancestor reports", () => {
  it("numbers the Ahnentafel and lists the second appearance of a shared ancestor as a reference", () => {
    expect(entries(build("ahnentafel", 1))).toEqual([
      "Generation 1",
      "1. Ann Hale: born 1850 in York; married Ned Cole on 14 Feb 1872 in York; died 1930.",
      "Generation 2 Parents",
      "2. John Hale: born 1820; married Mary Ross in 1849; died 1880.",
      "3. Mary Ross: born 1825; died 1860.",
      "Generation 3 Grandparents",
      "4. Tom Hale: born 1790; married Eve Ward; died 1850.",
      "5. Eve Ward: born 1795.",
      "6. Tom Hale. See 4.",
      "7. Living.",
    ]);
  });

  it("stops at the generation limit and tells the narrative with the relation", () => {
    const document = build("ahnentafel", 1, { generations: 2, genealogyFormat: "narrative" });
    const narrative = entries(document);
    expect(narrative).toHaveLength(6);
    const lists = (document.blocks[0] as NarrativeBlock).items.filter((item) => item.kind === "childList");
    expect(lists.map((list) => [plainText(list.intro), list.children.map((child) => [child.number ?? "", child.roman, plainText(child.name), plainText(child.text)])])).toEqual([
      [
        "Children of John Hale and Mary Ross:",
        [
          ["1", "i", "Ann Hale", "(1850–1930)"],
          ["", "ii", "Bob Hale", "born 1852."],
        ],
      ],
    ]);
    expect(narrative[1]).toBe("1. Ann Hale, daughter of John Hale and Mary Ross, was born in 1850 in York. Ann and Ned Cole were married on 14 Feb 1872 in York. She died in 1930.");
  });

  it("draws the ancestor outline by Ahnentafel number, plain or with guide lines", () => {
    const plain = build("outlineAncestor", 1, { guideLines: false, includeFacts: false }).blocks[0] as OutlineBlock;
    expect(plain.lines.map((line) => `${line.prefix} ${plainText(line.text)}`)).toEqual([
      "1 Ann Hale",
      "..2 John Hale",
      "....3 Tom Hale",
      "....3 Eve Ward",
      "..2 Mary Ross",
      "....3 Tom Hale",
      "....3 Living",
    ]);
    const tree = build("outlineAncestor", 1, { guideLines: true }).blocks[0] as OutlineTreeBlock;
    expect(tree.lines.map((line) => [line.depth, line.number, plainText(line.name), line.facts])).toEqual([
      [0, "1", "Ann Hale", "b. 1850 in York; d. 1930"],
      [1, "2", "John Hale", "b. 1820; d. 1880"],
      [2, "4", "Tom Hale", "b. 1790; d. 1850"],
      [2, "5", "Eve Ward", "b. 1795"],
      [1, "3", "Mary Ross", "b. 1825; d. 1860"],
      [2, "6", "Tom Hale", "See 4."],
      [2, "7", "Living", ""],
    ]);
  });
});

describe("descendant outline", () => {
  it("lists children in birth order with their spouses and masks the living", () => {
    const outline = build("outline", 2, { guideLines: false }).blocks[0] as OutlineBlock;
    expect(outline.lines.map((line) => `${line.prefix} ${plainText(line.text)}`)).toEqual([
      "1 John Hale (1820-1880) b: 1820, m: 1849, d: 1880",
      ".+ Mary Ross (1825-1860) m: 1849",
      "..2 Ann Hale (1850-1930) b: 1850 in York, m: 14 Feb 1872 in York, d: 1930",
      "...+ Ned Cole (1848-) m: 14 Feb 1872 in York",
      "....3 Kit Cole (1875-1950) b: 1875, d: 1950",
      "......4 Living",
      "..2 Bob Hale (1852-) b: 1852",
    ]);
  });

  it("with guide lines and without spouses follows every couple's children", () => {
    const outline = build("outline", 2, { guideLines: true, includeSpouses: false, includeFacts: false, generations: 2 }).blocks[0] as OutlineTreeBlock;
    expect(outline.lines.map((line) => [line.depth, plainText(line.name), line.span, line.spouse ?? false])).toEqual([
      [0, "John Hale", "(1820–1880)", false],
      [1, "Ann Hale", "(1850–1930)", false],
      [1, "Bob Hale", "(1852–)", false],
    ]);
  });
});

describe("timeline report", () => {
  it("puts family events inside the life window in date order with their relation", () => {
    const table = build("timeline", 1, { familyEvents: true }).blocks[0] as TableBlock;
    expect(rowTexts(table)).toEqual([
      ["1850", "", "Birth", "1850", "York"],
      ["1860", "~10", "Death (Mother) / Mary Ross", "1860", ""],
      ["1872", "~22", "Marriage / Ned Cole", "14 Feb 1872", "York"],
      ["1875", "~25", "Birth (Daughter) / Kit Cole", "1875", ""],
      ["1880", "~30", "Death (Father) / John Hale", "1880", ""],
      ["1930", "~80", "Death", "1930", ""],
    ]);
    expect(table.rows.map((row) => row.ruleAbove ?? false)).toEqual([false, true, true, false, true, true]);
    expect(table.columns.map((column) => column.label)).toEqual(["Year", "Age", "Event", "Date", "Place / Description"]);
  });

  it("shows undated rows with an empty year and a living person as an empty table", () => {
    expect(rowTexts(build("timeline", 6, { privatizeLiving: false, familyEvents: false }).blocks[0] as TableBlock)).toEqual([
      ["●", "", "Residence", "", "Leeds"],
      ["●", "", "OCCU", "", "weaver"],
    ]);
    expect((build("timeline", 11, { familyEvents: false }).blocks[0] as TableBlock).rows).toEqual([]);
  });

  it("keeps the family events of relatives who are not masked on the timeline of a masked living person", () => {
    // Zed is living; his mother Kit died in 1950; his living son Max and his private wife stay out.
    // Unmasked, his own life bounds the family events.
    const data = tree(
      [
        { id: 12, given: "Max", surname: "Cole", facts: [fact("BIRT", "2030")] },
        { id: 13, given: "Pia", surname: "Dunn", sex: "Female", private: true, facts: [fact("BIRT", "1999"), fact("DEAT", "2020")] },
      ],
      [{ id: 35, partners: [11, 13], children: [12], facts: [fact("MARR", "2020")] }],
    );
    const document = build("timeline", 11, { familyEvents: true }, data);
    expect(rowTexts(document.blocks[0] as TableBlock)).toEqual([["1950", "", "Death (Mother) / Kit Cole", "1950", ""]]);
    expect(rowTexts(build("timeline", 11, { familyEvents: true, privatizeLiving: false }, data).blocks[0] as TableBlock).map((row) => row[2])).toEqual([
      "Birth",
      "Marriage / Private",
      "Birth (Son) / Max Cole",
    ]);
  });
});

describe("family view report", () => {
  it("shows both partners' parents, the marriage and the children, with the couple as subtitle", () => {
    const document = build("familyView", 1);
    expect(document.subtitle).toBe("Ned Cole and Ann Hale");
    const [parents, family] = document.blocks as TableBlock[];
    expect(parents!.columns.map((column) => column.label)).toEqual(["Husband's parents", "Wife's parents"]);
    expect(rowTexts(parents!)).toEqual([
      ["", "John Hale / (1820–1880)"],
      ["", "Mary Ross / (1825–1860)"],
    ]);
    expect(rowTexts(family!)).toEqual([["Ned Cole / b. 1848", "Ann Hale / b. 1850 in York\nd. 1930"], ["Married / 14 Feb 1872 in York"]]);
    const children = document.blocks.at(-1) as TableBlock;
    expect(rowTexts(children)).toEqual([["Kit Cole", "F", "1875", "1950", ""]]);
  });
});

describe("descendant report", () => {
  it("lists descendants breadth first by generation with their spouses and parent numbers", () => {
    const table = build("descendants", 2).blocks[0] as TableBlock;
    expect(rowTexts(table)).toEqual([
      ["Generation 1"],
      ["1", "Hale, John", "1820", "1880", "Ross, Mary (1825–1860)", ""],
      ["Generation 2"],
      ["2", "Hale, Ann", "1850 / York", "1930", "Cole, Ned (1848–)", "1"],
      ["3", "Hale, Bob", "1852", "", "", "1"],
      ["Generation 3"],
      ["4", "Cole, Kit", "1875", "1950", "", "2"],
      ["Generation 4"],
      ["5", "Living", "", "", "", "4"],
    ]);
  });

  const tenChildren = () =>
    snapshotOf(
      [{ id: 1, given: "Adam", surname: "Oak" }, ...Array.from({ length: 10 }, (_, index) => ({ id: 2 + index, given: `C${index + 1}`, surname: "Oak", facts: [fact("BIRT", String(1801 + index))] }))],
      [{ id: 50, partners: [1, null], children: Array.from({ length: 10 }, (_, index) => 11 - index) }],
    );

  it.each([
    ["henry", "1(10)", "19"],
    ["daboville", "1.10", "1.9"],
  ])("numbers a tenth child in the %s system", (numbering, tenth, ninth) => {
    const table = build("descendants", 1, { numbering, privatizeLiving: false }, tenChildren()).blocks[0] as TableBlock;
    const numbers = table.rows.filter((row) => !row.group).map((row) => cellText(row.cells[0]!));
    expect(numbers.at(-1)).toBe(tenth);
    expect(numbers.at(-2)).toBe(ninth);
  });

  it("writes Register sketches with numbers only for children carried to the next generation", () => {
    const items = (build("descendants", 2, { genealogyFormat: "narrative", journalStyle: false }).blocks[0] as NarrativeBlock).items;
    const lists = items.filter((item) => item.kind === "childList");
    expect(lists.map((list) => [plainText(list.intro), list.children.map((child) => [child.number ?? "", child.roman, plainText(child.name)])])).toEqual([
      [
        "Children of John Hale and Mary Ross:",
        [
          ["2", "i", "Ann Hale"],
          ["", "ii", "Bob Hale"],
        ],
      ],
      ["Child of Ann Hale and Ned Cole:", [["3", "i", "Kit Cole"]]],
      ["Child of Kit Cole:", [["", "i", "Living"]]],
    ]);
    expect(items.filter((item) => item.kind === "generation").map((item) => plainText(item.text))).toEqual([
      "First Generation",
      "Second Generation",
      "Third Generation",
    ]);
  });
});

describe("descendant report in journal style", () => {
  // From Tom, whose two children John and Mary married each other: their
  // children appear under both parents' sketches, and Bob married twice.
  const data = tree(
    [
      { id: 12, given: "Joan", surname: "Pike", sex: "Female", facts: [fact("DEAT", "1890")] },
      { id: 13, given: "Lyn", surname: "Shaw", sex: "Female", facts: [fact("DEAT", "1899")] },
    ],
    [
      { id: 35, partners: [7, 12], facts: [fact("MARR", "1875", { place: "Hull" })] },
      { id: 36, partners: [7, 13] },
    ],
  );

  function journal(numbering = "register") {
    return (build("descendants", 4, { genealogyFormat: "narrative", generations: 4, numbering }, data).blocks[0] as NarrativeBlock).items;
  }

  it("names each sketch with its generation and lineage in small capitals", () => {
    const items = journal();
    const sketches = items.filter((item) => item.kind === "entry");
    expect(sketches.map((item) => `${item.number} ${plainText(item.text)}`)).toEqual([
      "1. Tom[1] Hale was born in 1790. He died in 1850. He had a relationship with Eve Ward.",
      "2. John[2] Hale (Tom[1]), son of Tom Hale and Eve Ward, was born in 1820. John and Mary Ross were married in 1849. He died in 1880.",
      "3. Mary[2] Ross (Tom[1]), daughter of Tom Hale and Living, was born in 1825. Mary and John Hale were married in 1849. She died in 1860.",
      "4. Ann[3] Hale (John[2], Tom[1]), daughter of John Hale and Mary Ross, was born in 1850 in York. Ann and Ned Cole were married on 14 Feb 1872 in York. She died in 1930.",
      "5. Kit[4] Cole (Ann[3], John[2], Tom[1]), daughter of Ned Cole and Ann Hale, was born in 1875. She died in 1950.",
    ]);
    expect(sketches[3]!.text.slice(0, 2)).toEqual([
      { text: "Ann", bold: true, smallCaps: true, personId: 1 },
      { text: "3", sup: true },
    ]);
    const spouse = items.find((item) => item.kind === "paragraph" && plainText(item.text).startsWith("Ned Cole"));
    expect(spouse?.kind === "paragraph" && spouse.text[0]).toEqual({ text: "Ned Cole", bold: true, smallCaps: true, personId: 8 });
  });

  it("introduces child lists by both parents and lists children not carried on with their marriages", () => {
    const lists = journal().filter((item) => item.kind === "childList");
    expect(lists.map((list) => [plainText(list.intro), list.children.map((child) => `${child.number ?? ""} ${child.roman} ${plainText(child.name)}: ${plainText(child.text)}`)])).toEqual([
      ["Child of Tom[1] and Eve (Ward) Hale:", ["2 i John[2] Hale: b. 1820; d. 1880."]],
      ["Child of Tom[1] Hale and Living:", ["3 i Mary[2] Ross: b. 1825; d. 1860."]],
      ["Children of John[2] and Mary (Ross) Hale:", ["4 i Ann[3] Hale: b. 1850 in York; d. 1930.", " ii Bob[3] Hale: b. 1852; m. (1) 1875 in Hull, Joan Pike; m. (2) Lyn Shaw."]],
      // Bob was listed under his father without a number: his repeat gives the facts again.
      ["Children of John and Mary[2] (Ross) Hale:", [" i Ann[3] Hale: See 4.", " ii Bob[3] Hale: b. 1852; m. (1) 1875 in Hull, Joan Pike; m. (2) Lyn Shaw."]],
      ["Child of Ned and Ann[3] (Hale) Cole:", ["5 i Kit[4] Cole: b. 1875; d. 1950."]],
      ["Child of Kit[4] Cole:", [" i Living: "]],
    ]);
  });

  it("numbers every new child in NGS Quarterly and marks those carried on", () => {
    const lists = journal("ngs").filter((item) => item.kind === "childList");
    expect(lists.slice(2, 4).map((list) => list.children.map((child) => [child.marker ?? "", child.number ?? "", plainText(child.text)]))).toEqual([
      [
        ["+", "4", "b. 1850 in York; d. 1930."],
        ["", "5", "b. 1852; m. (1) 1875 in Hull, Joan Pike; m. (2) Lyn Shaw."],
      ],
      [
        ["", "", "See 4."],
        ["", "", "See 5."],
      ],
    ]);
  });
});

describe("individual report", () => {
  const labelRows = (block: ReportDocument["blocks"][number]) =>
    block.type === "labelGrid" ? block.rows.map((row) => [row.label, plainText(row.value)]) : block.type === "heading" ? [plainText(block.text), plainText(block.sub)] : block.type;

  it("lists the summary, facts, other names and families with the person as subtitle", () => {
    const data = tree();
    data.people[0]!.names.push({ given: "Annie", surname: "Hale", kind: "married" });
    const document = build("person", 1, {}, data);
    expect(document.subtitle).toBe("Ann Hale (1850–1930)");
    expect(document.blocks.map(labelRows)).toEqual([
      [
        ["Name", "Ann Hale"],
        ["Sex", "Female"],
        ["Born", "1850 in York"],
        ["Died", "1930"],
        ["Father", "John Hale (1820–1880)"],
        ["Mother", "Mary Ross (1825–1860)"],
      ],
      "sectionBar",
      "factGrid",
      "sectionBar",
      [["Married name", "Annie Hale"]],
      "sectionBar",
      ["1.  Ned Cole", "(1848–)"],
      "factGrid",
      [["Children", "Kit Cole (1875–1950)"]],
    ]);
  });

  it.each([
    [null, "Also known as"],
    ["aka", "Also known as"],
    ["nickname", "Nickname"],
    ["birth", "Birth name"],
  ])("labels a name of kind %s", (kind, label) => {
    expect(otherNameLabel(kind)).toBe(label);
  });

  it("tells the narrative with the parents and a child list, nothing for a masked child", () => {
    const items = (build("person", 9, { genealogyFormat: "narrative" }).blocks[0] as NarrativeBlock).items;
    expect(items.map((item) => (item.kind === "paragraph" ? plainText(item.text) : item.kind === "childList" ? [plainText(item.intro), item.children.map((child) => [child.roman, plainText(child.name), plainText(child.text)])] : item.kind))).toEqual([
      "Kit Cole was born in 1875. She died in 1950.",
      "Kit Cole was the daughter of Ned Cole and Ann Hale.",
      ["Child of Kit Cole:", [["i", "Living", ""]]],
    ]);
  });
});

describe("kinship report", () => {
  it("names every relative of the primary person with the degrees of the closest path", () => {
    const document = build("kinship", 1, { civilCanon: true });
    expect(document.subtitle).toBe("Relatives of Ann Hale");
    expect(rowTexts(document.blocks[0] as TableBlock)).toEqual([
      ["Cole, Kit", "1875", "Daughter", "I", "I"],
      ["Cole, Ned", "1848", "Husband", "", ""],
      ["Hale, Ann", "1850 / York", "Self", "", ""],
      ["Hale, Bob", "1852", "Brother", "II", "I"],
      ["Hale, John", "1820", "Father", "I", "I"],
      ["Hale, Tom", "1790", "Grandfather", "II", "II"],
      ["Ross, Mary", "1825", "Mother", "I", "I"],
      ["Ward, Eve", "1795", "Paternal grandmother", "II", "II"],
      ["Living", "", "Maternal grandmother", "II", "II"],
      ["Living", "", "Grandson", "II", "II"],
    ]);
  });

  it("sorts by kinship with the primary person first and a counted heading per group", () => {
    const rows = rowTexts(build("kinship", 2, { sortByKinship: true }).blocks[0] as TableBlock);
    expect(rows.map((row) => row.slice(0, 1).concat(row.length > 1 ? [row.at(-1)!] : []))).toEqual([
      ["Hale, John", "Self"],
      ["Parents (2)"],
      ["Hale, Tom", "Father"],
      ["Ward, Eve", "Mother"],
      ["Children (2)"],
      ["Hale, Ann", "Daughter"],
      ["Hale, Bob", "Son"],
      ["Siblings (1)"],
      ["Ross, Mary", "Half sister"],
      ["Grandchildren (1)"],
      ["Cole, Kit", "Granddaughter"],
      ["Great-grandchildren (1)"],
      ["Living", "Great grandson"],
      ["In-laws (2)"],
      ["Cole, Ned", "Son-in-law"],
      ["Living", "Mother-in-law\nStepmother"],
    ]);
  });
});

describe("person story", () => {
  it("tells the life, the family, the notes and the pictures in sections", () => {
    const data = tree();
    data.people[1]!.notes = [{ id: 1, text: "Kept the mill." }, { id: 2, text: "A secret.", private: true }];
    data.media = [{ id: 1, file_name: "wedding.jpg", caption: "Wedding", private: false, links: [{ kind: "person", id: 2 }], date_text: "1849", description: "At York" }];
    expect(personStory({ data, personId: 2, options: { privatizeLiving: true }, thisYear: 2026 })).toEqual({
      title: "The Story of John Hale",
      sections: [
        { title: "Life", text: "John Hale was born in 1820. John and Mary Ross were married in 1849. He died in 1880." },
        { title: "Family", text: "John Hale was the son of Tom Hale and Eve Ward. John and Mary Ross had two children: Ann and Bob." },
        { title: "Notes", text: "Kept the mill." },
        { title: "Pictures and documents", text: "- Wedding (1849): At York" },
      ],
    });
  });

  it("has none for a masked person and only the name for a person with nothing to tell", () => {
    expect(personStory({ data: tree(), personId: 11, options: { privatizeLiving: true }, thisYear: 2026 })).toBeNull();
    expect(personStory({ data: snapshotOf([{ id: 1, given: "Pat" }]), personId: 1, thisYear: 2026 })?.sections).toEqual([{ title: "Life", text: "Pat." }]);
  });

  it.each([
    [[], ""],
    [["Ann"], "Ann"],
    [["Ann", "Bob", "Cid"], "Ann, Bob and Cid"],
  ])("joins %j as %s", (names, text) => {
    expect(namesInSentence(names)).toBe(text);
  });
});

describe("kinship by marriage", () => {
  it("names step relatives through a parent's other spouse", () => {
    // Ann's father Tom later married Sue, who brought a son Rex; Sue's father is Ivo and her brother Lou.
    const data = snapshotOf(
      [
        { id: 1, given: "Ann", surname: "Hale", sex: "Female", facts: [fact("BIRT", "1850")] },
        { id: 2, given: "Tom", surname: "Hale", facts: [fact("BIRT", "1820")] },
        { id: 3, given: "Sue", surname: "Ross", sex: "Female", facts: [fact("BIRT", "1825")] },
        { id: 4, given: "Rex", surname: "Ross", facts: [fact("BIRT", "1845")] },
        { id: 5, given: "Ivo", surname: "Ross", facts: [fact("BIRT", "1800")] },
        { id: 6, given: "Lou", surname: "Ross", facts: [fact("BIRT", "1828")] },
      ],
      [
        { id: 20, partners: [2, null], children: [1] },
        { id: 21, partners: [2, 3] },
        { id: 22, partners: [null, 3], children: [4] },
        { id: 23, partners: [5, null], children: [3, 6] },
      ],
    );
    expect(rowTexts(build("kinship", 1, {}, data).blocks[0] as TableBlock).map((row) => `${row[0]}: ${row.at(-1)}`)).toEqual([
      "Hale, Ann: Self",
      "Hale, Tom: Father",
      "Ross, Ivo: Step grandfather",
      "Ross, Lou: Step uncle",
      "Ross, Rex: Stepbrother",
      "Ross, Sue: Stepmother",
    ]);
  });

  it("names the spouse's grandchildren by another partner and the spouse's further blood relatives", () => {
    // Ned married Ann; Ann's son Sam by an earlier partner has a daughter Dot; Gus is a son of Ann's grandfather Abe by another partner.
    const data = snapshotOf(
      [
        { id: 1, given: "Ned", surname: "Cole", facts: [fact("BIRT", "1840")] },
        { id: 2, given: "Ann", surname: "Hale", sex: "Female", facts: [fact("BIRT", "1845")] },
        { id: 3, given: "Sam", surname: "Hale", facts: [fact("BIRT", "1865")] },
        { id: 4, given: "Dot", surname: "Hale", sex: "Female", facts: [fact("BIRT", "1890")] },
        { id: 5, given: "Abe", surname: "Hale", facts: [fact("BIRT", "1790")] },
        { id: 6, given: "Jim", surname: "Hale", facts: [fact("BIRT", "1815")] },
        { id: 7, given: "Gus", surname: "Hale", facts: [fact("BIRT", "1818")] },
      ],
      [
        { id: 20, partners: [1, 2] },
        { id: 21, partners: [null, 2], children: [3] },
        { id: 22, partners: [3, null], children: [4] },
        { id: 23, partners: [5, null], children: [6, 7] },
        { id: 24, partners: [6, null], children: [2] },
      ],
    );
    const terms = new Map(rowTexts(build("kinship", 1, {}, data).blocks[0] as TableBlock).map((row) => [row[0], row.at(-1)]));
    expect([terms.get("Hale, Sam"), terms.get("Hale, Dot"), terms.get("Hale, Gus"), terms.get("Hale, Jim")]).toEqual([
      "Stepson",
      "Step granddaughter",
      "Half uncle of wife",
      "Father-in-law",
    ]);
  });
});
