import { describe, expect, it } from "vitest";
import { fanPeople } from "../../../src/charts/fanGeometry";
import { boxRoom, fanLifeYears, fitLabel, printedFanSvg } from "../../../src/charts/fanPrint";
import type { AncestorNode } from "../../../src/persons/personTypes";
import { ancestor, person } from "../people/fixtures";

// Five generations of long royal names, every slot filled.
function fullTree(depth: number, name: (level: number, index: number) => string, level = 0, index = 0): AncestorNode {
  const who = person(name(level, index), index % 2 === 0 ? "Male" : "Female", `${1900 - 30 * level}`, `${1960 - 30 * level}`);
  return ancestor(who, level + 1 < depth ? [fullTree(depth, name, level + 1, 2 * index), fullTree(depth, name, level + 1, 2 * index + 1)] : []);
}

const texts = (svg: string) => [...svg.matchAll(/<text[^>]*>(.*?)<\/text>/g)].map(([, inner]) => [...inner!.matchAll(/<tspan[^>]*>([^<]*)<\/tspan>/g)].map(([, line]) => line!.replace(/&amp;/g, "&")));

describe("the printed fan chart", () => {
  it.each([
    ["1870", "1932", "1870 – 1932"],
    ["1870", null, "1870 –"],
    [null, "1932", "– 1932"],
    [null, null, ""],
  ])("gives the life years of a birth %j and a death %j as %j", (birth, death, years) => {
    expect(fanLifeYears({ birth, death })).toBe(years);
  });

  it("fits a name whole on one or two lines with the years, as large as the room allows", () => {
    expect(fitLabel("Victoria Hanover", "1819 – 1901", 200, boxRoom(200, 40))).toEqual({ size: 11, lines: ["Victoria Hanover", "1819 – 1901"] });
    expect(fitLabel("Alexandrina Victoria Hanover", "1819 – 1901", 80, boxRoom(80, 40))?.lines).toEqual(["Alexandrina", "Victoria Hanover", "1819 – 1901"]);
    // Room for one line only: the name alone, smaller.
    expect(fitLabel("Victoria Hanover", "1819 – 1901", 60, boxRoom(60, 8))).toEqual({ size: 6, lines: ["Victoria Hanover"] });
    expect(fitLabel("Victoria", "", 3, boxRoom(3, 3))).toBeNull();
  });

  it("prints the title and, in each of five generations, every name whole with its years", () => {
    const tree = fullTree(5, (level, index) => `Friedrich Wilhelm ${level}.${index} of Hohenzollern`);
    const people = fanPeople(tree, 5);
    const svg = printedFanSvg(people, 5, "Fan Chart for Friedrich & co");
    expect(svg).toContain(">Fan Chart for Friedrich &amp; co</text>");
    const labels = texts(svg).slice(1);
    expect(labels).toHaveLength(people.length);
    for (const [index, lines] of labels.entries()) {
      const person = people[index]!;
      const years = fanLifeYears(person);
      const name = lines.at(-1) === years ? lines.slice(0, -1) : lines;
      expect(name.join(" "), `slice of ${person.name}`).toBe(person.name);
      expect(name.length).toBeLessThanOrEqual(2);
    }
    // The rings with room to spare print the years too.
    expect(labels.slice(0, 7).every((lines) => lines.at(-1)!.includes("–"))).toBe(true);
  });
});
