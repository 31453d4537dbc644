import { describe, expect, it } from "vitest";
import { matchWords } from "../../../src/reports/nameText";
import { nameForms, nameVariants } from "../../../src/reports/nameForms";
import { mentionedMaskedNames, nameMasker, unmaskedNamesMentioned } from "../../../src/reports/nameMasker";

const person = (id: number, given: string, surname: string, extra: object = {}) => ({ id, names: [{ given, surname, preferred: true, ...extra }] });

const anna = person(1, "Anna Maria", "Żółkiewska", { nickname: "Ania" });
const john = person(2, "John", "Smith");
const johnElder = person(3, "John", "Smith");
const mary = person(4, "Mary", "Jones");
const living = new Set([1, 2]);
const labelOf = (p: { id: number }) => (living.has(p.id) ? "Living" : null);

describe("name text", () => {
  it("folds case, apostrophes, dashes and compatibility forms, keeping positions", () => {
    const { words } = matchWords("O’NEIL-Smith ﬁne İstanbul Straße");
    expect(words.map((w) => w.strict)).toEqual(["o", "neil", "smith", "fine", "istanbul", "strasse"]);
    expect(words[1]).toMatchObject({ start: 2, end: 6 });
    expect(words[3]).toMatchObject({ start: 13, end: 16 });
    expect(matchWords("Łukasz Ørsted Ñandú").words.map((w) => w.loose)).toEqual(["lukasz", "orsted", "nandu"]);
    expect(matchWords("e\u0301mile").words[0]).toMatchObject({ strict: "émile", loose: "emile", end: 6 });
    expect(matchWords("𝐀bc 中文").words.map((w) => w.strict)).toEqual(["abc", "中文"]);
  });

  it("names a person in full, surname first, and by given name or nickname with the surname", () => {
    expect(nameForms({ prefix: "Dr.", given: "Anna", surname: "Berg", suffix: "Jr." })).toEqual(["Dr. Anna Berg Jr.", "Berg, Dr. Anna Jr."]);
    expect(nameVariants(anna.names[0]!).map((words) => words.join(" "))).toEqual([
      "anna maria zolkiewska",
      "zolkiewska anna maria",
      "anna zolkiewska",
      "zolkiewska anna",
      "ania zolkiewska",
      "zolkiewska ania",
    ]);
  });
});

describe("nameMasker", () => {
  const mask = nameMasker([anna, john, mary], labelOf);

  it.each([
    ["Met Anna Maria Zolkiewska today.", "Met Living today."],
    ["Letter from Żółkiewska, Anna Maria.", "Letter from Living."],
    ["ania  żółkiewska wrote", "Living wrote"],
    ["Anna Marie Zolkiewska", "Anna Marie Zolkiewska"],
    ["Smith; John", "Smith; John"],
    ["Mary Jones and John *Smith*", "Mary Jones and Living*"],
  ])("%j becomes %j", (text, masked) => {
    expect(mask(text)).toBe(masked);
  });

  it("keeps names that are exceptions, and passes text unchanged without labels", () => {
    expect(nameMasker([john], labelOf, ["john smith"])("John Smith was here")).toBe("John Smith was here");
    expect(nameMasker([john, johnElder], labelOf, [3])("Smith, John")).toBe("Smith, John");
    expect(nameMasker([john, johnElder], labelOf, [2])("Smith, John")).toBe("Living");
    expect(nameMasker([mary], labelOf)("Mary Jones")).toBe("Mary Jones");
  });

  it("makes a name Private wherever any private person bears it", () => {
    const privateJohn = person(9, "John", "Smith");
    const masked = nameMasker([john, privateJohn], (p) => (p.id === 9 ? "Private" : labelOf(p)));
    expect(masked("John Smith")).toBe("Private");
  });

  it("masks across styled runs, keeping their boundaries and styles", () => {
    const runs = ["Ask ", { text: "John Sm", bold: true }, "ith today"];
    expect(mask.spans(runs)).toEqual(["Ask ", { text: "Living", bold: true }, " today"]);
  });

  it("masks the same when told the texts it will be given, and any other text too", () => {
    // Mary Jones (shown) is written over the start of Jones Smith (living): the longer shown name wins.
    const jones = person(5, "Jones", "Smith");
    const persons = [anna, john, mary, jones];
    const labels = (p: { id: number }) => (p.id === 5 ? "Living" : labelOf(p));
    const texts = ["Met Anna Maria Zolkiewska today.", "Mary Jones Smith", "John *Smith* and Ania Żółkiewska"];
    const told = nameMasker(persons, labels, [], texts.slice(0, 2));
    const plain = nameMasker(persons, labels);
    for (const text of texts) {
      expect(told(text)).toBe(plain(text));
      expect(told.mentioned(text)).toEqual(plain.mentioned(text));
    }
    expect(told("Mary Jones Smith")).toBe("Mary Jones Smith");
    expect(told("John *Smith* and Ania Żółkiewska")).toBe("Living* and Living");
  });

  it("lists the masked persons a text mentions", () => {
    expect(mentionedMaskedNames([anna, john, mary], labelOf)("John Smith met Mary Jones and Ania Zolkiewska")).toEqual([
      "John Smith",
      "Anna Maria Żółkiewska",
    ]);
  });

  it("finds unmasked persons written out where a living namesake would match", () => {
    const found = unmaskedNamesMentioned([john, johnElder, mary], labelOf, new Set([3, 4]), ["Smith, John was born in 1850."]);
    expect(found).toEqual({ ids: [3], names: ["John Smith", "Smith, John"] });
    const twin = person(5, "John", "Smith");
    expect(unmaskedNamesMentioned([john, johnElder, twin], labelOf, new Set([3, 5]), ["Smith, John"]).ids).toEqual([3, 5]);
    const exceptions = found.names;
    expect(nameMasker([john, johnElder], labelOf, exceptions)("Smith, John was born in 1850.")).toBe("Smith, John was born in 1850.");
  });
});
