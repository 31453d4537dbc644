import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { deferred, installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { DateField } from "../../../src/kit/DateField";
import { countryHint, PlaceField } from "../../../src/kit/PlaceField";
import { initPreferences, setPreferences } from "../../../src/prefs/store";

// A field whose text its owner keeps, as every screen does.
function Owned({ kind, initial = "", onCommit }: { kind: "date" | "place"; initial?: string; onCommit: (text: string) => void }) {
  const [text, setText] = useState(initial);
  const Control = kind === "date" ? DateField : PlaceField;
  return <Control ariaLabel="entry" value={text} onChange={setText} onCommit={onCommit} />;
}

const input = () => screen.getByLabelText("entry") as HTMLInputElement;

async function leave(text: string) {
  fireEvent.focus(input());
  fireEvent.change(input(), { target: { value: text } });
  await act(async () => {
    fireEvent.blur(input());
  });
}

beforeEach(() => {
  localStorage.clear();
  initPreferences();
});
afterEach(() => {
  uninstallFakeBackend();
  vi.useRealTimers();
});

describe("DateField", () => {
  it("commits the display form of the checked date and shows the back end's notes", async () => {
    const backend = installFakeBackend({
      date_check: () => ({ normalized: "4 DEC 1920", error: null, notes: ["Read as day, month, year."] }),
    });
    const committed = vi.fn();
    render(<Owned kind="date" onCommit={committed} />);
    await leave(" 4/12/1920 ");
    expect(backend.callsOf("date_check")).toEqual([{ text: "4/12/1920", monthFirst: false, doubleCutoff: 1752 }]);
    expect(committed).toHaveBeenCalledWith("04 Dec 1920");
    expect(input().value).toBe("04 Dec 1920");
    expect(screen.getByText("ℹ Read as day, month, year.")).toBeTruthy();
  });

  it("commits a typed date phrase with its parentheses, so that it is stored as a phrase", async () => {
    installFakeBackend({ date_check: () => ({ normalized: "(Christmas 1825)", error: null, notes: [] }) });
    const committed = vi.fn();
    render(<Owned kind="date" onCommit={committed} />);
    await leave("(Christmas 1825)");
    expect(committed).toHaveBeenCalledWith("(Christmas 1825)");
    expect(input().value).toBe("(Christmas 1825)");
  });

  it("never rewrites a date left unchanged since focus, and sends no double-year cutoff when it is 0", async () => {
    // An imported date whose display form would drop its phrase, and a
    // phrase the checks refuse: entering and leaving the field keeps both.
    for (const stored of ["INT 31 DEC 1997 (12/31/97)", "Christmas 1850"]) {
      const backend = installFakeBackend({ date_check: () => ({ normalized: "INT 31 Dec 1997", error: null, notes: [] }) });
      const committed = vi.fn();
      const { unmount } = render(<Owned kind="date" initial={stored} onCommit={committed} />);
      fireEvent.focus(input());
      await act(async () => fireEvent.blur(input()));
      fireEvent.focus(input());
      await act(async () => fireEvent.keyDown(input(), { key: "Enter" }));
      expect(backend.callsOf("date_check")).toEqual([]);
      expect(committed.mock.calls).toEqual([[stored], [stored]]);
      expect(input().value).toBe(stored);
      expect(screen.queryByRole("alert")).toBeNull();
      unmount();
      uninstallFakeBackend();
    }

    // Once changed, the text is checked.
    const changedBackend = installFakeBackend({ date_check: () => ({ normalized: "1718/19", error: null, notes: [] }) });
    render(<Owned kind="date" initial="1718" onCommit={() => {}} />);
    await leave("1718/19");
    expect(changedBackend.callsOf("date_check")).toEqual([{ text: "1718/19", monthFirst: false, doubleCutoff: 1752 }]);

    uninstallFakeBackend();
    await act(async () => setPreferences({ "dates.inputOrder": "mdy", "dates.doubleDateCutoff": 0 }));
    const later = installFakeBackend({ date_check: () => ({ normalized: "1718", error: null, notes: [] }) });
    await leave("1718");
    expect(later.callsOf("date_check")).toEqual([{ text: "1718", monthFirst: true, doubleCutoff: null }]);
  });

  it("shows a rejected date and commits nothing; commits the text as typed when the check fails", async () => {
    installFakeBackend({ date_check: () => ({ normalized: null, error: "Not a date: 31 FEB", notes: [] }) });
    const committed = vi.fn();
    render(<Owned kind="date" onCommit={committed} />);
    await leave("31 feb");
    expect(screen.getByRole("alert").textContent).toBe("Not a date: 31 FEB");
    expect(committed).not.toHaveBeenCalled();

    installFakeBackend({});
    await leave("  spring 1870 ");
    expect(committed).toHaveBeenCalledWith("spring 1870");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("drops the answer of a check that the user typed over", async () => {
    const answer = deferred<unknown>();
    installFakeBackend({ date_check: () => answer.promise });
    const committed = vi.fn();
    render(<Owned kind="date" onCommit={committed} />);
    await leave("1870");
    fireEvent.change(input(), { target: { value: "1871" } });
    await act(async () => answer.resolve({ normalized: "1870", error: null, notes: [] }));
    expect(committed).not.toHaveBeenCalled();
    expect(input().value).toBe("1871");
  });

  it("commits blank text without asking the back end", async () => {
    const backend = installFakeBackend({});
    const committed = vi.fn();
    render(<Owned kind="date" initial="1870" onCommit={committed} />);
    await leave("   ");
    expect(committed).toHaveBeenCalledWith("");
    expect(input().value).toBe("");
    expect(backend.calls).toHaveLength(0);
  });
});

describe("PlaceField", () => {
  it("replaces a place typed in lower case by the checked form and commits that", async () => {
    vi.useFakeTimers();
    installFakeBackend({
      place_suggestions: () => [],
      place_check: () => ({ normalized: "Copenhagen, Denmark", country_code: "DK", error: null }),
    });
    const committed = vi.fn();
    render(<Owned kind="place" onCommit={committed} />);
    await leave("copenhagen, denmark");
    await act(async () => vi.advanceTimersByTime(150));
    expect(committed).toHaveBeenCalledWith("Copenhagen, Denmark");
    expect(input().value).toBe("Copenhagen, Denmark");
    expect(screen.getByText("✓ Country recognised (DK); town and region not verified")).toBeTruthy();
  });

  it("marks a place without a known country", async () => {
    vi.useFakeTimers();
    installFakeBackend({ place_suggestions: () => [], place_check: () => ({ normalized: "Atlantis", country_code: null, error: null }) });
    render(<Owned kind="place" onCommit={() => {}} />);
    await leave("Atlantis");
    await act(async () => vi.advanceTimersByTime(150));
    expect(screen.getByText("? Place not recognized").getAttribute("title")).toBe("No country in this place name is in the built-in gazetteer");
  });

  it("with the check off commits exactly what was typed, trimmed, and suggests only the tree's places", async () => {
    vi.useFakeTimers();
    await setPreferences({ "general.checkPlaceNames": false });
    const backend = installFakeBackend({
      place_suggestions: () => [
        { name: "Oakford, Devon, England", source: "tree", id: 4, country_code: "GB" },
        { name: "Oman", source: "gazetteer", id: null, country_code: "OM" },
      ],
    });
    const committed = vi.fn();
    render(<Owned kind="place" onCommit={committed} />);
    fireEvent.focus(input());
    fireEvent.change(input(), { target: { value: " oak ford " } });
    await act(async () => vi.advanceTimersByTime(180));
    expect(backend.callsOf("place_suggestions")).toEqual([{ query: "oak ford" }]);
    const options = screen.getAllByRole("option").map((option) => option.textContent);
    expect(options).toEqual(["Oakford, Devon, EnglandAlready in this tree · GB"]);
    await act(async () => {
      fireEvent.blur(input());
      vi.advanceTimersByTime(150);
    });
    expect(committed).toHaveBeenCalledWith("oak ford");
    expect(backend.callsOf("place_check")).toHaveLength(0);
  });

  it("commits a picked suggestion with its hint, and asks nothing for fewer than two characters", async () => {
    vi.useFakeTimers();
    const backend = installFakeBackend({
      place_suggestions: () => [{ name: "Denmark", source: "gazetteer", id: null, country_code: "DK" }],
    });
    const committed = vi.fn();
    render(<Owned kind="place" onCommit={committed} />);
    fireEvent.focus(input());
    fireEvent.change(input(), { target: { value: "D" } });
    await act(async () => vi.advanceTimersByTime(200));
    expect(backend.callsOf("place_suggestions")).toHaveLength(0);
    fireEvent.change(input(), { target: { value: "De" } });
    await act(async () => vi.advanceTimersByTime(180));
    fireEvent.click(screen.getByRole("option"));
    expect(committed).toHaveBeenCalledWith("Denmark");
    expect(screen.getByText("✓ Country recognised (DK)")).toBeTruthy();
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("words the country hint by the number of parts", () => {
    expect(countryHint("Denmark", "DK")).toBe("Country recognised (DK)");
    expect(countryHint("Oakford, , England", "GB")).toBe("Country recognised (GB); town and region not verified");
    expect(countryHint("Oakford", null)).toBeUndefined();
  });
});
