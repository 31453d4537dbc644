import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { deferred, installFakeBackend, uninstallFakeBackend } from "../../../../src/api/fakeBackend";
import { DEFAULT_INDEX_VIEW, PeopleIndex, type IndexView } from "../../../../src/people/index/PeopleIndex";
import type { IndexIdFilter } from "../../../../src/persons/personTypes";
import { INDEX_FILL_DELAY_MS, INDEX_FILL_RUN, INDEX_PAGE_SIZE, INDEX_ROW_REM, nextFillRun } from "../../../../src/people/index/indexWindow";
import { useState } from "react";
import { holdBackgroundReads } from "../../../../src/api/backgroundReads";
import { initPreferences, setPreferences } from "../../../../src/prefs/store";


beforeEach(() => {
  localStorage.clear();
  initPreferences();
});
afterEach(() => {
  cleanup();
  uninstallFakeBackend();
});

// Rows at the usual 16-pixel root font size.
const INDEX_ROW_HEIGHT = INDEX_ROW_REM * 16;
const TREE_SIZE = 100_000;
const person = (id: number, display_name: string) => ({ id, display_name, sex: "Unknown" });

// The name parts the back end keeps, for persons whose given name and surname the fixture names by id;
// like the back end, a call answers for its first 5000 ids only.
const partsFrom =
  (name: (id: number) => [string, string]) =>
  ({ ids }: Record<string, unknown>) =>
    (ids as number[]).slice(0, 5000).map((id) => ({ id, sex: "U", given: name(id)[0], surname: name(id)[1], prefix: "", title: "", suffix: "", nickname: "", aka_fact: "", married_surname: "" }));
const numberedParts = partsFrom((id) => [`Given${id}`, "Family"]);

// A tree of numbered persons answered page by page as the back end would.
function numberedTree() {
  return installFakeBackend({
    list_persons: (args) => {
      const offset = Number(args.offset);
      const count = Math.max(0, Math.min(Number(args.limit), TREE_SIZE - offset));
      return Array.from({ length: count }, (_, index) => ({
        id: offset + index + 1,
        display_name: `Given${offset + index + 1} Family`,
        sex: "Unknown",
        birth: "1900",
        death: null,
      }));
    },
    name_index_parts: numberedParts,
    person_tooltip: ({ personId }) => ({ name: `Tip ${String(personId)}`, birth_date: "1900", birth_place: "Oakford, ", spouse: "Jo Doe" }),
  });
}

// `count` numbered persons from `offset` on, as `numberedTree` answers them.
const numberedPage = (count: number, offset = 0) =>
  Array.from({ length: count }, (_, index) => ({ id: offset + index + 1, display_name: `Given${offset + index + 1} Family`, sex: "Unknown", birth: "1900", death: null }));

function Harness(props: { onSelect?: (id: number) => void; personCount?: number; selectedId?: number; revision?: number; filter?: IndexIdFilter | null }) {
  const [view, setView] = useState<IndexView>(DEFAULT_INDEX_VIEW);
  return (
    <PeopleIndex
      personCount={props.personCount ?? TREE_SIZE}
      filter={props.filter}
      selectedId={props.selectedId ?? null}
      revision={props.revision ?? 1}
      homeId={3}
      colorMarks={new Map([[2, [{ color: "red", reasons: [] }]]])}
      bookmarks={[]}
      history={[]}
      onSelect={props.onSelect ?? (() => {})}
      onDuplicates={() => {}}
      view={view}
      onViewChange={setView}
      initialHeight={520}
    />
  );
}

describe("the people index", () => {
  it("asks only for the page of the rows on screen and draws only those rows", async () => {
    const backend = numberedTree();
    render(<Harness />);
    expect(await screen.findByText("Family, Given1")).toBeTruthy();
    expect(backend.callsOf("list_persons")).toEqual([{ query: "", limit: 500, offset: 0, sort: "family", ids: null }]);
    expect(screen.getByRole("heading", { name: "100,000 people" }).textContent).toBe("People 100,000");
    const drawn = screen.getAllByRole("option");
    expect(drawn.length).toBeLessThan(60);
    const list = screen.getByRole("listbox", { name: "People" });
    expect((list.firstChild as HTMLElement).style.height).toBe(`${TREE_SIZE * INDEX_ROW_HEIGHT}px`);

    // Deep in the tree on a page boundary: the two pages holding the shown rows, in one request.
    list.scrollTop = 70_000 * INDEX_ROW_HEIGHT;
    fireEvent.scroll(list);
    expect(await screen.findByText("Family, Given70001")).toBeTruthy();
    expect(screen.getByText("Family, Given69995")).toBeTruthy();
    expect(backend.callsOf("list_persons").map((call) => [call.offset, call.limit])).toEqual([[0, 500], [69_500, 1000]]);
    // Further on, within one page already held: nothing more is asked.
    list.scrollTop = 70_200 * INDEX_ROW_HEIGHT;
    fireEvent.scroll(list);
    expect(await screen.findByText("Family, Given70201")).toBeTruthy();
    expect(backend.callsOf("list_persons")).toHaveLength(2);
    expect(screen.getAllByRole("option").length).toBeLessThan(60);
  });

  it("keeps its rows on show while a new tree revision reloads them", async () => {
    const backend = numberedTree();
    const { rerender } = render(<Harness />);
    expect(await screen.findByText("Family, Given1")).toBeTruthy();
    const answer = deferred<unknown>();
    backend.handle("list_persons", () => answer.promise);
    backend.handle("name_index_parts", partsFrom(() => ["Renamed", "One"]));
    rerender(<Harness revision={2} />);
    await waitFor(() => expect(backend.callsOf("list_persons")).toHaveLength(2));
    expect(screen.getByText("Family, Given1")).toBeTruthy();
    answer.resolve([{ id: 1, display_name: "Renamed One", sex: "Unknown" }]);
    expect(await screen.findByText("One, Renamed")).toBeTruthy();
  });

  it("shows the home mark, colour dots and years, and selects a row on click", async () => {
    numberedTree();
    const onSelect = vi.fn();
    render(<Harness onSelect={onSelect} />);
    const home = await screen.findByText("Family, Given3");
    expect(home.parentElement!.querySelector(".home-mark")).toBeTruthy();
    const marked = screen.getByText("Family, Given2").parentElement!;
    expect(marked.querySelector(".color-dot")!.getAttribute("title")).toBe("Red");
    expect(marked.querySelector(".index-years")!.textContent).toBe("1900");
    fireEvent.mouseEnter(marked);
    await waitFor(() => expect(marked.getAttribute("title")).toBe("Tip 2\nB: 1900, Oakford\n     (Jo Doe)"));
    fireEvent.click(marked);
    expect(onSelect).toHaveBeenCalledWith(2);
  });

  it("labels the family sort by the name's parts, never by the display name's last word", async () => {
    const names: Record<number, { display: string; given: string; surname: string; suffix?: string }> = {
      1: { display: "Gerald Rudolph Ford Jr", given: "Gerald Rudolph", surname: "Ford", suffix: "Jr" },
      2: { display: "George III Hanover King of England", given: "George III", surname: "Hanover" },
      3: { display: "Cher", given: "Cher", surname: "" },
    };
    // The back end sends a part the name lacks as null.
    const orNull = (text: string | undefined) => (text ? text : null);
    installFakeBackend({
      list_persons: () => [1, 2, 3].map((id) => ({ id, display_name: names[id]!.display, sex: "Male" })),
      name_index_parts: ({ ids }) =>
        (ids as number[]).map((id) => ({ id, sex: "M", given: names[id]!.given, surname: orNull(names[id]!.surname), prefix: null, title: null, suffix: orNull(names[id]!.suffix), nickname: null, aka_fact: null, married_surname: null })),
    });
    render(<Harness personCount={3} />);
    expect(await screen.findByText("Ford, Gerald Rudolph Jr")).toBeTruthy();
    expect(screen.getByText("Hanover, George III")).toBeTruthy();
    expect(screen.getByText("Cher")).toBeTruthy();
  });

  it("shows the display name as it is while the name parts cannot be read", async () => {
    installFakeBackend({
      list_persons: () => [{ id: 1, display_name: "Gerald Rudolph Ford Jr", sex: "Male" }],
      name_index_parts: () => Promise.reject("no tree is open"),
    });
    render(<Harness personCount={1} />);
    expect(await screen.findByText("Gerald Rudolph Ford Jr")).toBeTruthy();
    expect(screen.queryByText(/^Jr,/)).toBeNull();
  });

  it("selects the first row on Enter and wraps from the last row to the first on Find next", async () => {
    installFakeBackend({
      list_persons: () => [1, 2, 3].map((id) => ({ id, display_name: `P${id} Smith`, sex: "Unknown" })),
      name_index_parts: partsFrom((id) => [`P${id}`, "Smith"]),
      set_user_preferences: () => null,
    });
    await act(() => setPreferences({ "general.interface": "classic" }));
    const onSelect = vi.fn();
    render(<Harness onSelect={onSelect} personCount={3} selectedId={3} />);
    expect(await screen.findByText("Smith, P3")).toBeTruthy();
    expect(screen.getByText("Index: 3")).toBeTruthy();
    fireEvent.keyDown(screen.getByLabelText("Find person"), { key: "Enter" });
    expect(onSelect).toHaveBeenLastCalledWith(1);
    fireEvent.click(screen.getByRole("button", { name: "Find next" }));
    expect(onSelect).toHaveBeenLastCalledWith(1);
    fireEvent.click(screen.getByRole("button", { name: "Find previous" }));
    expect(onSelect).toHaveBeenLastCalledWith(2);
  });

  it("applies a query after the pause and says when nobody matches", async () => {
    const backend = installFakeBackend({ list_persons: () => [] });
    render(<Harness personCount={0} />);
    expect(await screen.findByText("This tree has no people yet.")).toBeTruthy();
    fireEvent.change(screen.getByLabelText("Find person"), { target: { value: "zed" } });
    expect(await screen.findByText("No one matches “zed”.")).toBeTruthy();
    expect(backend.callsOf("list_persons").at(-1)).toEqual({ query: "zed", limit: 500, offset: 0, sort: "family", ids: null });
  });

  it("lists only the filter's persons, counted and paged by the filter, and nothing while it is evaluated", async () => {
    // The back end answers the asked ids in its own order, a page at a time.
    const backend = installFakeBackend({
      list_persons: (args) => {
        const ids = (args.ids as number[] | null) ?? [];
        const offset = Number(args.offset);
        return ids.slice(offset, offset + Number(args.limit)).map((id) => ({ id, display_name: `Given${id} Family`, sex: "Unknown", birth: null, death: null }));
      },
      name_index_parts: numberedParts,
    });
    const many = Array.from({ length: 1200 }, (_, index) => 2 * index + 1);
    const cases: { filter: IndexIdFilter; count: string; shown: string | null; text: string | null }[] = [
      { filter: { ids: null }, count: "0 people", shown: null, text: null },
      { filter: { ids: [] }, count: "0 people", shown: null, text: "No one in this tree matches the filter." },
      { filter: { ids: [7] }, count: "1 person", shown: "Family, Given7", text: null },
      { filter: { ids: many }, count: "1,200 people", shown: "Family, Given1", text: null },
    ];
    for (const { filter, count, shown, text } of cases) {
      const calls = backend.callsOf("list_persons").length;
      const { unmount } = render(<Harness filter={filter} />);
      expect(await screen.findByRole("heading", { name: count })).toBeTruthy();
      if (shown) expect(await screen.findByText(shown)).toBeTruthy();
      if (text) expect(await screen.findByText(text)).toBeTruthy();
      else expect(screen.queryByText("No one in this tree matches the filter.")).toBeNull();
      if (filter.ids === null) {
        await act(async () => {});
        expect(backend.callsOf("list_persons").length).toBe(calls);
        expect(screen.queryByText("Loading people…")).toBeNull();
      }
      if (filter.ids && filter.ids.length > 0) {
        const list = screen.getByRole("listbox", { name: "People" });
        expect((list.firstChild as HTMLElement).style.height).toBe(`${filter.ids.length * INDEX_ROW_HEIGHT}px`);
        expect(backend.callsOf("list_persons").at(-1)).toMatchObject({ ids: filter.ids, offset: 0 });
      }
      unmount();
    }
    // Deep in a filtered list the page holding the rows is asked for with the same ids.
    render(<Harness filter={{ ids: many }} />);
    const list = await screen.findByRole("listbox", { name: "People" });
    await screen.findByText("Family, Given1");
    list.scrollTop = 1100 * INDEX_ROW_HEIGHT;
    fireEvent.scroll(list);
    expect(await screen.findByText(`Family, Given${many[1100]}`)).toBeTruthy();
    expect(backend.callsOf("list_persons").at(-1)).toMatchObject({ ids: many, offset: 1000 });
  });

  it("fills in the rest of the list in the background once the view is still, nearest pages first", async () => {
    const backend = numberedTree();
    render(<Harness />);
    expect(await screen.findByText("Family, Given1")).toBeTruthy();
    const list = screen.getByRole("listbox", { name: "People" });
    list.scrollTop = 70_000 * INDEX_ROW_HEIGHT;
    fireEvent.scroll(list);
    expect(await screen.findByText("Family, Given70001")).toBeTruthy();
    await waitFor(() => expect(backend.callsOf("list_persons")).toHaveLength(3), { timeout: INDEX_FILL_DELAY_MS + 3_000 });
    const run = INDEX_FILL_RUN * INDEX_PAGE_SIZE;
    expect(backend.callsOf("list_persons").at(-1)).toMatchObject({ offset: 70_500, limit: run });
    // A row of the filled run shows without asking again.
    list.scrollTop = 80_000 * INDEX_ROW_HEIGHT;
    fireEvent.scroll(list);
    expect(await screen.findByText("Family, Given80001")).toBeTruthy();
    expect(backend.callsOf("list_persons").filter((call) => call.offset === 79_500)).toHaveLength(0);
  });

  it("starts no background run while background reads are held back, and waits again once they are let go", async () => {
    const backend = numberedTree();
    render(<Harness />);
    expect(await screen.findByText("Family, Given1")).toBeTruthy();
    let release = () => {};
    act(() => {
      release = holdBackgroundReads();
    });
    try {
      await new Promise((resolve) => setTimeout(resolve, INDEX_FILL_DELAY_MS + 500));
      expect(backend.callsOf("list_persons")).toHaveLength(1);
      expect(backend.callsOf("name_index_parts")).toHaveLength(1);
    } finally {
      act(() => release());
    }
    // Let go, the view has to be still for the whole delay again.
    await new Promise((resolve) => setTimeout(resolve, INDEX_FILL_DELAY_MS / 2));
    expect(backend.callsOf("list_persons")).toHaveLength(1);
    await waitFor(() => expect(backend.callsOf("list_persons")).toHaveLength(2), { timeout: INDEX_FILL_DELAY_MS + 3_000 });
    expect(backend.callsOf("list_persons").at(-1)).toMatchObject({ offset: INDEX_PAGE_SIZE, limit: INDEX_FILL_RUN * INDEX_PAGE_SIZE });
  });

  it("holds a background run's answer back until background reads are let go", async () => {
    const backend = numberedTree();
    const fill = deferred<unknown>();
    backend.handle("list_persons", (args) => (Number(args.offset) === 0 ? numberedPage(Number(args.limit)) : fill.promise));
    render(<Harness />);
    expect(await screen.findByText("Family, Given1")).toBeTruthy();
    await waitFor(() => expect(backend.callsOf("list_persons")).toHaveLength(2), { timeout: INDEX_FILL_DELAY_MS + 3_000 });
    let release = () => {};
    act(() => {
      release = holdBackgroundReads();
    });
    try {
      fill.resolve(numberedPage(INDEX_FILL_RUN * INDEX_PAGE_SIZE, INDEX_PAGE_SIZE));
      await new Promise((resolve) => setTimeout(resolve, 200));
      // Its name parts are not asked for either.
      expect(backend.callsOf("name_index_parts")).toHaveLength(1);
    } finally {
      act(() => release());
    }
    await waitFor(() => expect(backend.callsOf("name_index_parts")).toHaveLength(1 + (INDEX_FILL_RUN * INDEX_PAGE_SIZE) / 5000));
    const list = screen.getByRole("listbox", { name: "People" });
    list.scrollTop = 1_000 * INDEX_ROW_HEIGHT;
    fireEvent.scroll(list);
    expect(await screen.findByText("Family, Given1001")).toBeTruthy();
    expect(backend.callsOf("list_persons")).toHaveLength(2);
  });
});

describe("the index with AKA entries and married names", () => {
  // 1200 persons "Given{n} Family" in the back end's order; 1150 is a married woman, 7 has a nickname and an alternate name.
  function namedTree() {
    return installFakeBackend({
      list_persons: (args) => {
        const offset = Number(args.offset);
        const count = Math.max(0, Math.min(Number(args.limit), 1200 - offset));
        return Array.from({ length: count }, (_, index) => ({ id: offset + index + 1, display_name: `Given${offset + index + 1} Family`, sex: "Unknown" }));
      },
      name_index_parts: ({ ids }) =>
        (ids as number[]).slice(0, 5000).map((id) => ({
          id,
          sex: id === 1150 ? "F" : "M",
          given: `Given${id}`,
          surname: "Family",
          prefix: null,
          title: null,
          suffix: null,
          nickname: id === 7 ? "Seven" : null,
          aka_fact: null,
          married_surname: id === 1150 ? "Abbott" : null,
          alternates: id === 7 ? [{ given: "Septimus", surname: "Zeta" }] : [],
        })),
      set_user_preferences: () => null,
    });
  }
  const shownLabels = () => [...screen.getByRole("listbox", { name: "People" }).querySelectorAll(".index-name")].map((name) => name.textContent);

  it("lists the whole list by label once every person's parts are in, with a row per AKA that selects the person", async () => {
    const backend = namedTree();
    await act(() => setPreferences({ "names.akaAsEntry": true, "names.marriedNameForFemales": true }));
    const onSelect = vi.fn();
    render(<Harness personCount={1200} onSelect={onSelect} />);
    // A woman listed past the first page comes first under her married surname.
    await waitFor(() => expect(shownLabels()[0]).toBe("Abbott, Given1150 (born Family)"));
    expect(backend.callsOf("list_persons").at(-1)).toMatchObject({ offset: 0, limit: INDEX_FILL_RUN * INDEX_PAGE_SIZE });
    const list = screen.getByRole("listbox", { name: "People" });
    // The rows are positions: two more than the persons.
    expect((list.firstChild as HTMLElement).style.height).toBe(`${1202 * INDEX_ROW_HEIGHT}px`);
    expect(screen.getByRole("heading", { name: "1,200 people" })).toBeTruthy();
    // At the end: the nickname's entry under the main surname, after every "Given", and the alternate name's.
    list.scrollTop = 1190 * INDEX_ROW_HEIGHT;
    fireEvent.scroll(list);
    const alternate = await screen.findByText("Zeta, Septimus (AKA)");
    expect(shownLabels().slice(-3)).toEqual(["Family, Given999", "Family, Seven (AKA)", "Zeta, Septimus (AKA)"]);
    fireEvent.click(alternate);
    expect(onSelect).toHaveBeenLastCalledWith(7);
  });

  it("moves the highlight through a person's rows on Find next, and keeps the server's order with both options off", async () => {
    installFakeBackend({
      list_persons: () => [person(1, "Ada Berg"), person(2, "Ola Lund")],
      name_index_parts: ({ ids }) =>
        (ids as number[]).map((id) => ({
          id,
          sex: "M",
          given: id === 1 ? "Ada" : "Ola",
          surname: id === 1 ? "Berg" : "Lund",
          prefix: null,
          title: null,
          suffix: null,
          nickname: id === 1 ? "Addy" : null,
          aka_fact: null,
          married_surname: null,
          alternates: id === 2 ? [{ given: "Ola", surname: "Aas" }] : [],
        })),
      set_user_preferences: () => null,
    });
    await act(() => setPreferences({ "general.interface": "classic", "names.akaAsEntry": true }));
    let selectedId = 1;
    const onSelect = vi.fn((id: number) => (selectedId = id));
    const { rerender } = render(<Harness personCount={2} onSelect={onSelect} selectedId={selectedId} />);
    await waitFor(() => expect(shownLabels()).toEqual(["Aas, Ola (AKA)", "Berg, Ada", "Berg, Addy (AKA)", "Lund, Ola"]));
    const highlighted = () => [...document.querySelectorAll(".index-row.selected .index-name")].map((name) => name.textContent);
    // Selected from elsewhere, Ada's own row shows it.
    expect(highlighted()).toEqual(["Berg, Ada"]);
    const step = async (button: string) => {
      fireEvent.click(screen.getByRole("button", { name: button }));
      rerender(<Harness personCount={2} onSelect={onSelect} selectedId={selectedId} />);
    };
    await step("Find next");
    expect(highlighted()).toEqual(["Berg, Addy (AKA)"]);
    expect(onSelect).toHaveBeenLastCalledWith(1);
    await step("Find next");
    expect(highlighted()).toEqual(["Lund, Ola"]);
    await step("Find next");
    expect(highlighted()).toEqual(["Aas, Ola (AKA)"]);
    await step("Find previous");
    expect(highlighted()).toEqual(["Lund, Ola"]);
    expect(onSelect).toHaveBeenLastCalledWith(2);

    await act(() => setPreferences({ "names.akaAsEntry": false }));
    await waitFor(() => expect(shownLabels()).toEqual(["Berg, Ada", "Lund, Ola"]));
    expect(highlighted()).toEqual(["Lund, Ola"]);
  });
});

describe("a late answer", () => {
  it("for a list no longer shown leaves the shown list as it is", async () => {
    const late = deferred<unknown>();
    const backend = installFakeBackend({
      list_persons: (args) =>
        (args.ids as number[])[0] === 1 ? late.promise : [{ id: 2, display_name: "Second Shown", sex: "Unknown", birth: null, death: null }],
    });
    const { rerender } = render(<Harness filter={{ ids: [1] }} />);
    await waitFor(() => expect(backend.callsOf("list_persons")).toHaveLength(1));
    rerender(<Harness filter={{ ids: [2] }} />);
    expect(await screen.findByText("Second Shown")).toBeTruthy();
    await act(async () => late.resolve([{ id: 1, display_name: "First Gone", sex: "Unknown", birth: null, death: null }]));
    expect(screen.getByText("Second Shown")).toBeTruthy();
    expect(screen.queryByText("First Gone")).toBeNull();
  });
});

describe("a list left and shown again", () => {
  it("is asked for again, since only the shown list's rows are held", async () => {
    const backend = installFakeBackend({
      list_persons: (args) => {
        const ids = args.ids as number[];
        return [{ id: ids[0]!, display_name: `Person${ids[0]!} Shown`, sex: "Unknown", birth: null, death: null }];
      },
      name_index_parts: partsFrom((id) => [`Person${id}`, "Shown"]),
    });
    const { rerender } = render(<Harness filter={{ ids: [1] }} />);
    expect(await screen.findByText("Shown, Person1")).toBeTruthy();
    rerender(<Harness filter={{ ids: [2] }} />);
    expect(await screen.findByText("Shown, Person2")).toBeTruthy();
    rerender(<Harness filter={{ ids: [1] }} />);
    expect(await screen.findByText("Shown, Person1")).toBeTruthy();
    expect(screen.queryByText("Loading people…")).toBeNull();
    expect(backend.callsOf("list_persons")).toHaveLength(3);
  });
});

describe("the background fill's next run", () => {
  const heldOf = (pages: number[]) => (page: number) => pages.includes(page);
  const total = 10 * INDEX_PAGE_SIZE;
  it.each([
    { name: "ahead of the window first", held: [3], from: 3, run: [4, 5, 6, 7, 8, 9] },
    { name: "behind it when the end is held, reaching back", held: [5, 6, 7, 8, 9], from: 5, run: [0, 1, 2, 3, 4] },
    { name: "nothing when all is held", held: [0, 1, 2, 3, 4, 5, 6, 7, 8, 9], from: 0, run: [] },
  ])("$name", ({ held, from, run }) => {
    expect(nextFillRun(total, heldOf(held), from)).toEqual(run);
  });
  it("asks at most a run of pages, and nothing of an empty list", () => {
    expect(nextFillRun(1_000 * INDEX_PAGE_SIZE, () => false, 0)).toHaveLength(INDEX_FILL_RUN);
    expect(nextFillRun(0, () => false, 0)).toEqual([]);
  });
});
