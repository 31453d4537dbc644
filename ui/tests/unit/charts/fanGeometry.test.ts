import { describe, expect, it } from "vitest";
import { fanPeople, fanViewBox, sliceClass, sliceLabel, slicePath, sliceTooltip } from "../../../src/charts/fanGeometry";
import { ancestor, person } from "../people/fixtures";

const me = person("Anna Berg", "Female", "1950");
const dad = person("Karl Berg", "Male", "1920", "1990");
const mum = person("Eva Lind", "Female");
const dadsMum = person("Greta", "Female");
const tree = ancestor(me, [ancestor(mum), ancestor(dad, [ancestor(dadsMum)])]);

describe("fan chart geometry", () => {
  it("gives the father the upper half and the mother the lower half, each parent halving again", () => {
    const people = fanPeople(tree, 3);
    const range = (id: number) => people.filter((p) => p.id === id).map((p) => [p.generation, p.start, p.end])[0];
    expect(range(me.id)).toEqual([0, -180, 180]);
    expect(range(dad.id)).toEqual([1, -180, 0]);
    expect(range(mum.id)).toEqual([1, 0, 180]);
    expect(range(dadsMum.id)).toEqual([2, -90, 0]);
  });

  it("draws G - 1 rings for G generations, with a view box that grows by ring", () => {
    expect(fanPeople(tree, 2).map((p) => p.generation)).toEqual([0, 1, 1]);
    expect(fanViewBox(2)).toBe("137 137 326 326");
    expect(fanViewBox(99)).toBe(fanViewBox(8));
  });

  it("draws a slice from the inner arc to the outer arc, flagging long arcs", () => {
    expect(slicePath(1, -180, 0)).toBe("M245,300 A55,55 0 0 1 355,300 L399,300 A99,99 0 0 0 201,300 Z");
    expect(slicePath(1, -180, 10)).toContain("A55,55 0 1 1");
    expect(sliceClass(11)).toBe("fan-slice fan-gen-8");
  });

  it("sizes labels by the inner arc and leaves them out of narrow slices", () => {
    expect(sliceLabel(1, -180, 0)!.fontSize).toBe(10);
    // Generation 3: inner radius 151; 22.5° is about 59 units of arc.
    expect(sliceLabel(3, 0, 22.5)!.fontSize).toBe(8);
    expect(sliceLabel(3, 0, 11.25)!.fontSize).toBe(6);
    // Generation 6: inner radius 295; 2.8125° is about 14.5 units.
    expect(sliceLabel(6, 0, 2.8125)).toBeNull();
    const middle = sliceLabel(1, 0, 180)!;
    expect(middle.x).toBeCloseTo(300);
    expect(middle.y).toBeCloseTo(300 + 77);
  });

  it("writes tooltips with the known years", () => {
    expect(sliceTooltip({ name: "Karl", birth: "1920", death: "1990" })).toBe("Karl · 1920 – 1990");
    expect(sliceTooltip({ name: "Karl", birth: null, death: "1990" })).toBe("Karl · ? – 1990");
    expect(sliceTooltip({ name: "Karl", birth: "ABT 1920", death: null })).toBe("Karl · 1920");
    expect(sliceTooltip({ name: "Karl", birth: null, death: null })).toBe("Karl");
  });

  it("names the unnamed and cuts long labels", () => {
    const people = fanPeople(ancestor(person("", "Male"), [ancestor(person("Bartholomew Fitzgerald", "Male"))]), 4);
    expect(people.map((p) => p.label)).toEqual(["(unnamed)", "Bartholomew F…"]);
  });
});
