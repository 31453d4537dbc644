import { describe, expect, it } from "vitest";
import { datePhrase, factSentence, generalTemplate } from "../../../src/records/factSentences";
import { formatDate } from "../../../src/kit/dates";
import { fillTemplate, isValidTemplate, templateProblems } from "../../../src/records/sentenceTemplates";

const john = { sex: "Male", given: "John", name: "John Smith" };
const mary = { sex: "Female", given: "Mary", name: "Mary Jones" };
const pat = { sex: "Unknown", given: "Pat", name: "Pat Doe" };

describe("fact sentences", () => {
  it("names the person in full first, then by pronoun", () => {
    expect(factSentence(john, { tag: "BIRT", date: "12 Mar 1870" }, true)).toBe("John Smith was born on 12 Mar 1870.");
    expect(factSentence(john, { tag: "DEAT", date: "Abt. 1930", place: "Oakford" }, false)).toBe("He died about 1930 in Oakford.");
    expect(factSentence(john, { tag: "DEAT", date: "ABT 1930", place: "Oakford" }, false)).toBe("He died about 1930 in Oakford.");
  });

  it("reads the stored dates through the date display", () => {
    expect(factSentence(john, { tag: "BIRT", date: formatDate("12 MAR 1870") }, true)).toBe("John Smith was born on 12 Mar 1870.");
    expect(factSentence(john, { tag: "DEAT", date: formatDate("ABT 1930"), place: "Oakford" }, false)).toBe("He died about 1930 in Oakford.");
    expect(factSentence(john, { tag: "RESI", date: formatDate("BET 1870 AND 1880") }, false)).toBe("He resided between 1870 and 1880.");
  });

  it.each([
    ["a birth with a year only", john, { tag: "BIRT", date: "1870" }, false, "He was born in 1870."],
    ["a birth without a place has no blank before the stop", mary, { tag: "BIRT", date: "4 Dec 1920" }, false, "She was born on 4 Dec 1920."],
    ["a marriage without spouse", john, { tag: "MARR", date: "1890" }, false, "He was married in 1890."],
    ["a marriage without spouse, full name", john, { tag: "MARR", date: "1890" }, true, "John Smith was married in 1890."],
    ["a marriage with a spouse", john, { tag: "MARR", date: "Dec 4, 1890", spouse: "Mary Jones" }, false, "John and Mary Jones were married on Dec 4, 1890."],
    ["a possessive template", mary, { tag: "PROB", date: "1931", place: "York" }, false, "Her estate was probated in 1931 in York."],
    ["a possessive without pronoun", pat, { tag: "PROB" }, false, "Pat's estate was probated."],
    ["an occupation", pat, { tag: "OCCU", description: "a miller", date: "Bet. 1870–1880" }, false, "Pat worked as a miller between 1870 and 1880."],
    ["an unknown tag", john, { tag: "_MDCL", name: "Medical Condition DNA", description: "gout" }, false, "His medical condition DNA was recorded as gout."],
    ["an unnamed unknown tag with nothing", john, { tag: "_X" }, false, "His fact was recorded."],
    ["a custom template", john, { tag: "BIRT", format: "[pronoun] arrived at age [age]." , age: "age ~3" }, false, "He arrived at age 3."],
    ["an invalid custom template falls back", john, { tag: "BIRT", format: "[person] [foo]", date: "1870" }, true, "John Smith was born in 1870."],
    ["a template that leaves nothing", john, { tag: "X", format: "<[place]>" }, false, ""],
  ])("%s", (_title, person, fact, full, sentence) => {
    expect(factSentence(person, fact, full)).toBe(sentence);
  });

  it.each([
    ["", "", ""],
    ["Abt. 1930", "", "about 1930"],
    ["c. 1930", "", "about 1930"],
    ["Bef. 1900", "", "before 1900"],
    ["Est. Bet. 1870–1880", "", "between 1870 and 1880"],
    ["between 1 Jan 1870 and 1880", "", "between 1 Jan 1870 and 1880"],
    ["From 1900 to 1910", "", "from 1900 to 1910"],
    ["To 1910", "", "to 1910"],
    ["1920", "in", "1920"],
    ["Mar  1920", "in", "Mar 1920"],
    ["05 Mar 2004", "on", "05 Mar 2004"],
    ["Mar. 5, 2004", "on", "Mar. 5, 2004"],
    ["2004-03-05", "on", "2004-03-05"],
  ])("the date %j reads %j %j", (date, preposition, text) => {
    expect(datePhrase(date)).toEqual({ preposition, text });
  });
});

describe("sentence templates", () => {
  it("reports unknown placeholders and nested or unpaired optional parts", () => {
    expect(templateProblems("[person] [foo]")).toEqual(["Unknown value: [foo]"]);
    expect(templateProblems("[Person] <on [DATE]> [foo] [bar] [foo]")).toEqual(["Unknown value: [foo], [bar]"]);
    expect(templateProblems("[person] <a <b>>")).toEqual(["Optional parts need matching < and >, and cannot be nested."]);
    expect(templateProblems("[person] a>")).toHaveLength(1);
    expect(isValidTemplate("  ")).toBe(false);
    expect(isValidTemplate("[person] was here.")).toBe(true);
  });

  it("keeps optional parts only when their placeholders have values", () => {
    const values = { person: "Ann", value: " a cook " };
    expect(fillTemplate("[person] was <seen [date]> <always> [description] ; [x] .", values)).toBe("Ann was always a cook;.");
    expect(generalTemplate("")).toBe("[possessive] fact was recorded< as [value]>< on [date]>< in [place]>.");
  });
});
