import { describe, expect, it } from "vitest";
import { cleanSearchText, SEARCH_SITES, searchConcern, searchConfirmation, searchData, searchYears } from "../../../src/people/profile/webSearch";

const site = (name: string) => SEARCH_SITES.find((entry) => entry.name === name)!;
const person = {
  names: [
    { given: "Old", surname: "Name" },
    { given: "Mary\u0007 Ann", surname: "O'Neil", preferred: true },
  ],
  facts: [
    { tag: "BIRT", date_raw: "ABT 1850", date: { display: "abt 1850" }, place: "Cork, Munster, Ireland", private: true },
    { tag: "CHR", date_raw: "12 MAR 1851", date: { display: "12 Mar 1851" }, place: "Cork, Ireland" },
    { tag: "DEAT", date_raw: "BET 1900 AND 1905", date: { display: "between 1900 and 1905" }, place: null },
  ],
};

describe("web search", () => {
  it("cleans names and drops a name of no letters or digits", () => {
    expect(cleanSearchText("  Mary\u0007\tAnn \ud800 ")).toBe("Mary Ann");
    expect(cleanSearchText(" -- ")).toBe("");
  });

  it.each([
    ["1850", { from: 1850, to: 1850 }],
    ["BEF 1850", { to: 1850 }],
    ["from 1850", { from: 1850 }],
    ["between 1905 and 1900", { from: 1900, to: 1905 }],
    ["44 BC", {}],
  ])("reads the years of %s", (text, years) => {
    expect(searchYears(text)).toEqual(years);
  });

  it.each([
    ["@#DHEBREW@ 5610", {}],
    ["HEBREW 1 TSH 5610", {}],
    ["FRENCH_R 1805", {}],
    ["@#DFRENCH R@ 1 VEND 1805", {}],
    ["@#DJULIAN@ 1750", { from: 1750, to: 1750 }],
    ["JULIAN 1750", { from: 1750, to: 1750 }],
  ])("sends no years of another reckoning: %s", (date_raw, years) => {
    expect(searchData({ names: [], facts: [{ tag: "BIRT", date_raw, date: { display: date_raw } }] }).birth).toEqual(years);
  });

  it("skips private facts and builds each site's address", () => {
    const data = searchData(person);
    expect(data).toMatchObject({ given: "Mary Ann", surname: "O'Neil", birth: { from: 1851, to: 1851 }, birthPlace: "Cork, Ireland", death: { from: 1900, to: 1905 } });
    expect(site("FamilySearch").url(data)).toBe(
      "https://www.familysearch.org/search/record/results?q.givenName=Mary%20Ann&q.surname=O%27Neil&q.birthLikePlace=Cork%2C%20Ireland&q.birthLikeDate.from=1851&q.birthLikeDate.to=1851&q.deathLikeDate.from=1900&q.deathLikeDate.to=1905",
    );
    expect(site("Geneanet").url(data)).toBe(
      "https://en.geneanet.org/fonds/individus/?go=1&nom=O%27Neil&prenom=Mary%20Ann&place__0__=Cork&type_periode=between&from=1851&to=1905",
    );
    expect(site("Ancestry").url(data)).toBe("https://www.ancestry.com/search/?name=Mary%20Ann_O%27Neil&birth=1851&death=1905");
    expect(site("Filae").url(data)).toBe("https://www.filae.com/search?ln=O%27Neil&fn=Mary%20Ann");
  });

  it("asks first for a private or possibly living person", () => {
    expect(searchConcern({ ...person, private: true })).toBe("is marked private");
    expect(searchConcern({ names: [], facts: [{ tag: "BIRT", date_raw: "1990" }] }, 2026)).toBe("has no recorded death and may be living");
    expect(searchConcern(person, 2026)).toBeNull();
    expect(searchConfirmation("", "is marked private", site("Filae"))).toBe(
      "this person is marked private. Searching sends their name to Filae (www.filae.com). Search anyway?",
    );
  });
});
