import { describe, expect, it } from "vitest";
import { changeDate, buildReport, CHANGE_DATES_MESSAGE, CHANGE_ORDER_MESSAGE } from "../../../src/reports/reportBuild";
import { REPORT_CATALOGUE, reportKind } from "../../../src/reports/reportCatalogue";
import { snapshotOf } from "./snapshotFixture";

const kind = (id: string) => reportKind(id)!;
const tree = () => snapshotOf([{ id: 1, given: "John", surname: "Hale" }]);

describe("report catalogue", () => {
  it("lists the 31 kinds in catalogue order with their groups and root needs", () => {
    expect(REPORT_CATALOGUE).toHaveLength(31);
    expect(REPORT_CATALOGUE.slice(0, 4).map((entry) => [entry.id, entry.label, entry.group, entry.needsRoot])).toEqual([
      ["custom", "Custom Report", "Person Reports", false],
      ["notes", "Notes Report", "Person Reports", false],
      ["timeline", "Timeline Report", "Person Reports", true],
      ["familyView", "Family View Report", "Relationship Reports", true],
    ]);
    expect(REPORT_CATALOGUE.at(-1)!.id).toBe("individuals");
    expect(REPORT_CATALOGUE.filter((entry) => entry.needsRoot).map((entry) => entry.id)).toEqual([
      "timeline",
      "familyView",
      "photoAlbum",
      "outlineAncestor",
      "person",
      "family",
      "ahnentafel",
      "descendants",
      "kinship",
      "outline",
    ]);
  });

  it("has a builder for every kind", () => {
    expect(REPORT_CATALOGUE.filter((entry) => entry.build === null).map((entry) => entry.id)).toEqual([]);
  });

  it("names the data and the controls each kind needs", () => {
    expect(kind("notes").supplement).toEqual(["notes", "record_notes", "sources", "media"]);
    expect(kind("tasks").needsTasks).toBe(true);
    expect(kind("surname").controls.at(-1)).toEqual({ kind: "divider", label: "Show divider between surnames" });
    expect(kind("custom").controls[2]).toEqual({ kind: "text", label: "Fact tags (comma separated; blank for all)", option: "factTags", maxLength: 500 });
    expect(kind("outline").controls[0]).toEqual({ kind: "number", label: "Generations", option: "generations", min: 1, max: 99 });
    const numbering = kind("descendants").controls.find((control) => control.kind === "select" && control.option === "numbering");
    expect(numbering && "choices" in numbering && numbering.choices.map((choice) => choice.label)).toEqual(["Register", "NGS Quarterly", "Henry", "d'Aboville"]);
  });
});

describe("building a report", () => {
  it("asks for a primary person where the kind needs one", () => {
    const document = buildReport({ kind: kind("person"), data: tree(), rootId: null, options: {} });
    expect(document).toMatchObject({ title: "Individual Report", message: "Select a person to use as the root.", blocks: [] });
  });

  it("titles a List of Individuals by its list type and forces the index list for the Index of Individuals", () => {
    const list = buildReport({ kind: kind("individuals"), data: tree(), rootId: null, options: { listType: "birthdays" }, thisYear: 2026 });
    expect(list.title).toBe("Birthday List");
    expect(list.blocks[0]!.type === "table" && list.blocks[0].columns.map((column) => column.label)).toContain("Age in 2026");
    const index = buildReport({ kind: kind("index"), data: tree(), rootId: null, options: { listType: "birthdays" } });
    expect(index.title).toBe("Index of Individuals");
    expect(index.blocks[0]!.type === "table" && index.blocks[0].columns[0]!.label).toBe("Given names");
  });

  it("draws the title rule for every kind but the Surname Report", () => {
    expect(buildReport({ kind: kind("surname"), data: tree(), rootId: null, options: {} }).titleRule).toBe(false);
    expect(buildReport({ kind: kind("index"), data: tree(), rootId: null, options: {} }).titleRule).toBe(true);
  });

  it.each([
    ["2026-02-30", "", CHANGE_DATES_MESSAGE],
    ["26-01-31", "", CHANGE_DATES_MESSAGE],
    ["2026-03-01", "2026-02-01", CHANGE_ORDER_MESSAGE],
  ])("checks the change dates From %s Through %s", (changesFrom, changesTo, message) => {
    const document = buildReport({ kind: kind("changes"), data: { ...tree(), changes: [] }, rootId: null, options: { changesFrom, changesTo } });
    expect(document.message).toBe(message);
  });

  it.each([
    ["2026/1/5", "2026-01-05"],
    ["2024.02.29", "2024-02-29"],
    [" ", ""],
    ["2025-02-29", null],
    ["2026-01/05", null],
  ])("reads the change date %j as %j", (text, expected) => {
    expect(changeDate(text)).toBe(expected);
  });
});
