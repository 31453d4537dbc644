// Every screen that shows a fact's date shows the same text for it: the
// profile, the timeline, the tree views' boxes, the index's tooltip and the
// reports. Each fact carries the back end's display text beside the stored
// one, as the commands answer: that text leaves out the Julian calendar,
// escapes the Hebrew and French republican ones without their months, and
// writes days without the leading zero the date preferences ask for.
import { beforeEach, describe, expect, it } from "vitest";
import { buildChartGraph } from "../../../src/charts/engine/chartGraph";
import { timelineEvents } from "../../../src/editors/person/timelineEvents";
import { factDateText, formatDate } from "../../../src/kit/dates";
import { tooltipText } from "../../../src/persons/indexLabels";
import { initPreferences } from "../../../src/prefs/store";
import { factDateDisplay } from "../../../src/reports/reportDataset";
import type { SnapshotFactView } from "../../../src/reports/reportSnapshot";
import { snapshotOf } from "../charts/chartSnapshot";

beforeEach(() => {
  localStorage.clear();
  initPreferences();
});

// Stored text, the back end's display text, and what every screen shows.
const DATES: [string, string, string][] = [
  ["@#DJULIAN@ 12 Feb 1750", "12 Feb 1750", "12 Feb 1750 (Julian)"],
  // GEDCOM writes the escape after the qualifier, the date fields before it.
  ["ABT @#DJULIAN@ 12 FEB 1750", "ABT 12 Feb 1750", "Abt. 12 Feb 1750 (Julian)"],
  ["@#DJULIAN@ ABT 12 Feb 1750", "ABT 12 Feb 1750", "Abt. 12 Feb 1750 (Julian)"],
  ["BET @#DJULIAN@ 1700 AND @#DJULIAN@ 1710", "BET 1700 AND 1710", "Bet. 1700–1710 (Julian)"],
  ["FROM @#DJULIAN@ 1700 TO 1710", "FROM 1700 TO 1710", "From 1700 (Julian) to 1710"],
  ["@#DGREGORIAN@ 8 JAN 1836", "8 Jan 1836", "08 Jan 1836"],
  ["AFT @#DGREGORIAN@ 1870", "AFT 1870", "Aft. 1870"],
  ["(Christmas 1825)", "Christmas 1825", "Christmas 1825"],
  // The back end's display text keeps the escape of these two calendars and loses their months.
  ["@#DHEBREW@ 1 TSH 5780", "@#DHEBREW@ 1 5780", "01 Tishrei 5780 (Hebrew)"],
  ["ABT @#DHEBREW@ NSN 5600", "ABT @#DHEBREW@ 5600", "Abt. Nisan 5600 (Hebrew)"],
  ["@#DFRENCH R@ 1 VEND 12", "@#DFRENCH R@ 1 0012", "01 Vendémiaire 12 (French Republican)"],
  ["FRENCH_R 1 VEND 12", "1 0012", "01 Vendémiaire 12 (French Republican)"],
];

const fact = (stored: string, display: string): SnapshotFactView =>
  ({ id: 1, tag: "BIRT", name: "Birth", date_raw: stored, date: { display }, place: "", preferred: true }) as unknown as SnapshotFactView;

describe("a fact's date on every screen", () => {
  it.each(DATES)("shows %s (displayed by the back end as %s) as %s", (stored, display, shown) => {
    expect(formatDate(stored)).toBe(shown);
    // The profile, its citation choices and the timeline's birth.
    expect(factDateText(fact(stored, display))).toBe(shown);
    // The timeline's rows.
    expect(timelineEvents([fact(stored, display)]).map((event) => formatDate(event.display))).toEqual([shown]);
    // The reports.
    expect(factDateDisplay(fact(stored, display))).toBe(shown);
    // The boxes of the tree views and the charts.
    const snapshot = snapshotOf([{ id: 1, name: "Ann Hale", facts: [fact(stored, display)] }]);
    expect(buildChartGraph(snapshot, { includePrivate: true, privatizeLiving: false }).person(1)?.birth.date).toBe(shown);
    // The index's tooltip, from the stored text the tooltip command answers.
    expect(tooltipText({ name: "Ann Hale", birth_date: stored }, formatDate)).toBe(`Ann Hale\nB: ${shown}`);
  });

  it("never shows a calendar escape it does not name", () => {
    for (const [stored] of DATES) expect(formatDate(stored)).not.toMatch(/@#D/);
  });
});
