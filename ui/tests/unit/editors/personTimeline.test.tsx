// The person timeline card with the historical events of the lifetime: the
// years it asks for, where the events fall among the person's own, the
// count line that keeps to the person's own years, and the stored switch.
import { afterEach, describe, expect, it } from "vitest";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { PersonTimeline } from "../../../src/editors/person/PersonTimeline";
import { HISTORY_SWITCH_KEY } from "../../../src/editors/person/lifetimeHistory";

afterEach(() => uninstallFakeBackend());

const george = {
  id: 7,
  names: [{ given: "George", surname: "Smith", preferred: true }],
  facts: [
    { id: 1, tag: "BIRT", name: "Birth", date_raw: "12 MAR 1905", preferred: true },
    { id: 2, tag: "RESI", name: "Residence", date_raw: "1912", place: "Leeds, England", preferred: true },
    { id: 3, tag: "DEAT", name: "Death", date_raw: "1950", preferred: true },
  ],
};

// The events of the years of his life; his lands choose among them.
const events = [
  { id: 16, name: "Ellis Island immigration station", start_year: 1892, end_year: 1954, place: "New York, United States", description: "", hidden: false },
  { id: 14, name: "Sinking of the Titanic", start_year: 1912, end_year: null, place: "North Atlantic Ocean", description: "", hidden: false },
  { id: 15, name: "First World War", start_year: 1914, end_year: 1918, place: "Europe", description: "", hidden: false },
];

const rowTexts = () =>
  within(screen.getByRole("region", { name: "Timeline" }))
    .getAllByRole("row")
    .slice(1)
    .map((row) => [...row.querySelectorAll("td")].map((cell) => cell.textContent));

describe("historical events on the person timeline", () => {
  it("places the lifetime's events after the person's own of the same year, until switched off", async () => {
    const backend = installFakeBackend({ get_person: () => george, historical_events_within: () => events });
    render(<PersonTimeline personId={7} revision={1} />);
    await screen.findByText("Sinking of the Titanic");
    expect(backend.callsOf("historical_events_within")).toEqual([{ from: 1905, to: 1950 }]);
    expect(rowTexts()).toEqual([
      ["1905", "0", "Birth", "12 Mar 1905"],
      ["1912", "about 7", "Residence", "1912 — Leeds, England"],
      ["1912", "about 7", "Sinking of the Titanic", "1912 — North Atlantic Ocean"],
      ["1914", "about 9", "First World War", "1914–1918 — Europe (range)"],
      ["1950", "about 45", "Death", "1950"],
    ]);
    // The count takes in every row shown; the years stay the person's own.
    expect(screen.getByText("5 events · 1905–1950")).toBeTruthy();
    fireEvent.change(screen.getByRole("searchbox", { name: "Filter by event type…" }), { target: { value: "hist" } });
    expect(screen.getByText("2 events · 1905–1950")).toBeTruthy();

    fireEvent.click(screen.getByRole("checkbox", { name: "Historical events" }));
    await waitFor(() => expect(screen.queryByText("Sinking of the Titanic")).toBeNull());
    expect(localStorage.getItem(HISTORY_SWITCH_KEY)).toBe("0");
  });

  it("asks for nothing and offers no switch without a dated birth, and starts switched off when stored so", async () => {
    const undatedBirth = { ...george, facts: [{ ...george.facts[0]!, date_raw: "" }, george.facts[2]!] };
    const backend = installFakeBackend({ get_person: () => undatedBirth, historical_events_within: () => events });
    const { unmount } = render(<PersonTimeline personId={7} revision={1} />);
    await screen.findByText("1 event · 1950");
    expect(screen.queryByRole("checkbox", { name: "Historical events" })).toBeNull();
    unmount();

    localStorage.setItem(HISTORY_SWITCH_KEY, "0");
    backend.answer("get_person", george);
    render(<PersonTimeline personId={7} revision={2} />);
    await screen.findByText("3 events · 1905–1950");
    expect((screen.getByRole("checkbox", { name: "Historical events" }) as HTMLInputElement).checked).toBe(false);
    expect(backend.callsOf("historical_events_within")).toEqual([]);
  });
});
