import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend, type FakeBackend, type FakeHandler } from "../../../src/api/fakeBackend";
import CalculatorDialog, { type CalculatorKind } from "../../../src/migration/CalculatorDialog";
import { setPreferences } from "../../../src/prefs/store";

const ada = { id: 1, display_name: "Ada Lovelace", sex: "Female", birth: "10 DEC 1815" };
const byron = { id: 3, display_name: "Byron King", sex: "Male", birth: "12 MAY 1836" };

let backend: FakeBackend;

function open(kind: CalculatorKind, handlers: Record<string, FakeHandler> = {}, surname = "") {
  backend = installFakeBackend({ list_persons: () => [ada, byron], set_user_preferences: () => null, ...handlers });
  const onClose = vi.fn();
  const onPerson = vi.fn();
  render(
    <CalculatorDialog kind={kind} personId={1} surname={surname} hasTree revision={0} onClose={onClose} onPerson={onPerson} />,
  );
  return { onClose, onPerson };
}

afterEach(() => uninstallFakeBackend());

describe("the Date Calculator", () => {
  it("asks for the difference of two dates in the user's entry order and writes out its bounds", async () => {
    await setPreferences({ "dates.inputOrder": "mdy" });
    open("date", {
      tools_date_difference: () => ({
        text: "Abt. 30 years",
        from: "ABT 1870",
        to: "4 Dec 1900",
        reversed: true,
        exact: false,
        min: { years: 29, months: 11, days: 4 },
        max: null,
      }),
    });
    const calculate = screen.getByRole("button", { name: "Calculate" }) as HTMLButtonElement;
    const first = screen.getByRole("textbox", { name: "First date" });
    expect(document.activeElement).toBe(first);
    fireEvent.change(first, { target: { value: " Abt. 1870 " } });
    expect(calculate.disabled).toBe(true);
    fireEvent.change(screen.getByRole("textbox", { name: "Second date" }), { target: { value: "4 Dec 1900" } });
    fireEvent.submit(calculate.form!);
    const result = await screen.findByRole("status");
    expect(backend.callsOf("tools_date_difference")).toEqual([{ first: "Abt. 1870", second: "4 Dec 1900", monthFirst: true }]);
    expect(within(result).getByText("Abt. 30 years").tagName).toBe("STRONG");
    expect(within(result).getByText(/^From .+ to .+ \(the second date is earlier\)\.$/)).toBeTruthy();
    expect(within(result).getByText("At least 29 years, 11 months, 4 days.")).toBeTruthy();

    fireEvent.click(screen.getByRole("radio", { name: "Birth date from age at an event" }));
    expect(screen.queryByRole("status")).toBeNull();
    expect(screen.getByRole("textbox", { name: "Event date" })).toBeTruthy();
  });

  it("reckons a date from an age with blank parts as null and at most 11 months", async () => {
    open("date", { tools_date_from_age: () => ({ exact: false, range: "BET 1869 AND 1870", estimate: "ABT 1870" }) });
    fireEvent.click(screen.getByRole("radio", { name: "Date a person reached an age" }));
    fireEvent.change(screen.getByRole("textbox", { name: "Birth date" }), { target: { value: "1840" } });
    const months = screen.getByRole("spinbutton", { name: "Months" }) as HTMLInputElement;
    fireEvent.change(months, { target: { value: "14" } });
    expect(months.value).toBe("11");
    const calculate = screen.getByRole("button", { name: "Calculate" }) as HTMLButtonElement;
    expect(calculate.disabled).toBe(true);
    fireEvent.change(screen.getByRole("spinbutton", { name: "Years" }), { target: { value: "30" } });
    fireEvent.click(calculate);
    const result = await screen.findByRole("status");
    expect(backend.callsOf("tools_date_from_age")).toEqual([
      { date: "1840", years: 30, months: 11, days: null, direction: "event", monthFirst: false },
    ]);
    expect(within(result).getByText(/^Range: /)).toBeTruthy();
  });

  it("shows a refusal unchanged", async () => {
    open("date", { tools_date_difference: () => Promise.reject("Unreadable date: 31 Foo 1870") });
    fireEvent.change(screen.getByRole("textbox", { name: "First date" }), { target: { value: "31 Foo 1870" } });
    fireEvent.change(screen.getByRole("textbox", { name: "Second date" }), { target: { value: "1900" } });
    fireEvent.click(screen.getByRole("button", { name: "Calculate" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Unreadable date: 31 Foo 1870");
  });
});

describe("the Relationship Calculator", () => {
  it("starts from the current person, answers for the same person twice, and opens a person of the path", async () => {
    const rel = (kind: string, term: string, path = [ada]) => ({ kind, term, nature: null, common_ancestors: [ada], path });
    const { onClose, onPerson } = open("relationship", {
      tools_relationship: ({ first, second }) =>
        first === second
          ? { first: ada, second: ada, relationships: [rel("self", "same person")] }
          : { first: byron, second: ada, relationships: [rel("blood", "mother", [byron, ada]), rel("blood", "cousin")] },
    });
    expect(screen.getByText("Select two people to see how the second is related to the first.")).toBeTruthy();
    const second = screen.getByRole("listbox", { name: "Second person" });
    fireEvent.click(await within(second).findByText(/^Ada Lovelace — b\. /));
    expect(await screen.findByText("Both selections are Ada Lovelace.")).toBeTruthy();
    expect(backend.callsOf("tools_relationship")).toEqual([{ first: 1, second: 1 }]);

    const first = screen.getByRole("listbox", { name: "First person" });
    fireEvent.click(within(first).getByText(/^Byron King — b\. /));
    expect(await screen.findByText("Ada Lovelace is Byron King's mother.")).toBeTruthy();
    expect(screen.getByText("Common ancestor: Ada Lovelace")).toBeTruthy();
    expect(screen.getByText("cousin through Ada Lovelace")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Swap" }));
    await waitFor(() => expect(backend.callsOf("tools_relationship").at(-1)).toEqual({ first: 1, second: 3 }));

    fireEvent.change(screen.getByRole("searchbox", { name: "Find second person" }), { target: { value: " King" } });
    await waitFor(() => expect(backend.callsOf("list_persons").at(-1)).toEqual({ query: "King", limit: 200, offset: 0, sort: "family" }));
    const path = await screen.findByRole("list", { name: "Relationship path" });
    fireEvent.click(within(path).getByRole("button", { name: /^Byron King — b\. / }));
    expect(onClose).toHaveBeenCalled();
    expect(onPerson).toHaveBeenCalledWith(3);
  });
});

describe("the Soundex Calculator", () => {
  it("codes the current surname, lists the matches and says when a name has no letters", async () => {
    const { onPerson } = open(
      "soundex",
      { tools_soundex: ({ name }) => (name === "King" ? { code: "K520", matches: [byron] } : { code: "", matches: [] }) },
      "King",
    );
    const code = screen.getByLabelText("Soundex code");
    await waitFor(() => expect(code.textContent).toBe("K520"));
    expect(screen.getByText("People in this tree with this code (1):")).toBeTruthy();
    fireEvent.change(screen.getByRole("textbox", { name: "Surname" }), { target: { value: "1234" } });
    expect(code.textContent).toBe("…");
    await waitFor(() => expect(code.textContent).toBe("(no letters)"));
    expect(backend.callsOf("tools_soundex")).toEqual([{ name: "King" }, { name: "1234" }]);
    fireEvent.change(screen.getByRole("textbox", { name: "Surname" }), { target: { value: " " } });
    expect(code.textContent).toBe("—");
    fireEvent.change(screen.getByRole("textbox", { name: "Surname" }), { target: { value: "King" } });
    fireEvent.click(await screen.findByRole("button", { name: /^Byron King — b\. / }));
    expect(onPerson).toHaveBeenCalledWith(3);
  });
});
