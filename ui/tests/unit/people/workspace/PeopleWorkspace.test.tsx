import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend, type FakeHandler } from "../../../../src/api/fakeBackend";
import { PeopleWorkspace, type PeopleWorkspaceProps } from "../../../../src/people/workspace/PeopleWorkspace";
import { isStillLinkedRefusal } from "../../../../src/people/workspace/deletePerson";
import { withVisit } from "../../../../src/persons/peopleLists";
import { initPreferences, setPreferences } from "../../../../src/prefs/store";


beforeEach(() => {
  localStorage.clear();
  initPreferences();
});
afterEach(() => {
  cleanup();
  uninstallFakeBackend();
});

const STILL_LINKED =
  "person has 31 linked records (facts/notes/citations/links); delete will remove them all — confirm in the UI first";

const ada = { id: 4, display_name: "Ada Smith", sex: "Female", birth: "1815", death: null };
const detail = {
  id: 4,
  sex: "Female",
  names: [{ given: "Ada", surname: "Smith", preferred: true }],
  facts: [{ tag: "BIRT", date_raw: "1815", place: "Oakford", preferred: true }],
  parents: [],
  spouses: [],
  children: [],
};

function workspace(handlers: Record<string, FakeHandler> = {}, props: Partial<PeopleWorkspaceProps> = {}) {
  let bookmarks: string | null = null;
  const backend = installFakeBackend({
    get_person: () => detail,
    list_persons: () => [ada],
    ancestor_tree: () => ({ person: ada, parents: [] }),
    person_portraits: () => [],
    color_marks: () => [],
    home_person: () => 4,
    existing_persons: ({ ids }) => ids,
    ui_setting_get: () => bookmarks,
    ui_setting_set: ({ name, value }) => {
      if (name === "bookmarks") bookmarks = (value as string | null) ?? null;
      return null;
    },
    set_user_preferences: () => null,
    ...handlers,
  });
  const callbacks = { onSelect: vi.fn(), onChanged: vi.fn(), onDeleted: vi.fn() };
  render(<PeopleWorkspace tree={{ path: "/t/a.qvl", stats: { persons: 1 } }} selectedId={4} revision={1} epoch={0} {...callbacks} {...props} />);
  return { backend, ...callbacks };
}

async function deleteThroughMenu() {
  fireEvent.click(await screen.findByRole("button", { name: "More actions" }));
  fireEvent.click(screen.getByRole("menuitem", { name: "Delete Person…" }));
  const confirm = screen.getByRole("dialog");
  expect(within(confirm).getByText("Delete Ada Smith? Linked facts, notes, citations, and media links are removed. Undo with Ctrl+Z.")).toBeTruthy();
  fireEvent.click(within(confirm).getByRole("button", { name: "Delete" }));
}

describe("the people workspace", () => {
  it("tells the still-linked refusal from every other failure", () => {
    const cases: [string, boolean][] = [
      [STILL_LINKED, true],
      ["person has 26 linked records (facts/notes/citations/links); delete will remove them all — confirm in the UI first", true],
      ["state poisoned", false],
      ["disk I/O error", false],
      ["person not found", false],
    ];
    for (const [text, expected] of cases) expect(isStillLinkedRefusal(text), text).toBe(expected);
  });

  it("forces the delete after the still-linked refusal only", async () => {
    const { backend, onDeleted } = workspace({
      delete_person: () => {
        throw STILL_LINKED;
      },
      force_delete_person: () => null,
    });
    await deleteThroughMenu();
    await waitFor(() => expect(onDeleted).toHaveBeenCalledWith(4));
    expect(backend.callsOf("delete_person")).toEqual([{ id: 4 }]);
    expect(backend.callsOf("force_delete_person")).toEqual([{ id: 4 }]);
  });

  it("shows any other delete failure unchanged and deletes nothing more", async () => {
    const { backend, onDeleted } = workspace({
      delete_person: () => {
        throw "state poisoned";
      },
      force_delete_person: () => null,
    });
    await deleteThroughMenu();
    expect(await screen.findByText("state poisoned")).toBeTruthy();
    expect(backend.callsOf("force_delete_person")).toEqual([]);
    expect(onDeleted).not.toHaveBeenCalled();
  });

  it("shows the summary card, marks the home person and bookmarks the person", async () => {
    const { backend } = workspace();
    const card = await screen.findByRole("region", { name: "Summary" });
    expect(within(card).getByText("b. 1815, Oakford")).toBeTruthy();
    expect(within(card).getByText("Home person")).toBeTruthy();
    fireEvent.click(within(card).getByRole("button", { name: "More actions" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Add Bookmark" }));
    await waitFor(() => expect(backend.callsOf("ui_setting_set")).toContainEqual({ name: "bookmarks", value: '[{"id":4,"name":"Ada Smith"}]' }));
    fireEvent.click(screen.getByRole("button", { name: "Bookmarks" }));
    expect(await screen.findByRole("option", { name: /Ada Smith/ })).toBeTruthy();
  });

  it.each([
    ["the modern summary card", "modern" as const, "Add relative"],
    ["the classic Add menu", "classic" as const, "Add ▾"],
  ])("offers every item of %s disabled on a read-only tree, and enabled otherwise", async (_where, ui, label) => {
    await setPreferences({ "general.interface": ui });
    const itemsOf = async () => {
      fireEvent.click(await screen.findByRole("button", { name: label }));
      const items = screen.getAllByRole("menuitem").map((item) => [item.textContent, (item as HTMLButtonElement).disabled]);
      fireEvent.keyDown(screen.getByRole("menu"), { key: "Escape" });
      cleanup();
      return items;
    };
    workspace({}, { tree: { path: "/t/a.qvl", privatized: true, stats: { persons: 1 } } });
    const readOnly = await itemsOf();
    expect(readOnly.map(([text]) => text)).toEqual(["Add Father…", "Add Mother…", "Add Spouse…", "Add Child…", "Add Unrelated Person…"]);
    expect(readOnly.every(([, disabled]) => disabled)).toBe(true);
    workspace();
    expect((await itemsOf()).every(([, disabled]) => !disabled)).toBe(true);
  });

  it("lays out index, tree with family pane and person panel as resizable panes in the classic interface", async () => {
    const { backend } = workspace({
      delete_person: () => {
        throw STILL_LINKED;
      },
      force_delete_person: () => null,
    });
    await act(() => setPreferences({ "general.interface": "classic" }));
    expect(screen.getByRole("separator", { name: "Resize index" })).toBeTruthy();
    expect(screen.getByRole("separator", { name: "Resize person editor" })).toBeTruthy();
    expect(screen.getByRole("separator", { name: "Resize family tree" })).toBeTruthy();
    expect(await screen.findByRole("region", { name: "Pedigree View" })).toBeTruthy();
    expect(screen.getByRole("region", { name: "Family" }).textContent).toContain("No children recorded for this couple.");
    expect(await screen.findByText("Index: 1")).toBeTruthy();
    fireEvent.click(screen.getByTitle("Delete person"));
    fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(backend.callsOf("force_delete_person")).toEqual([{ id: 4 }]));
  });

  it("marks the classic subview tab chosen and moves through the family from the Person tab", async () => {
    const tom = { id: 2, display_name: "Tom Smith", sex: "Male", birth: null, death: null };
    const onSubview = vi.fn();
    const back = vi.fn();
    const { onSelect } = workspace(
      { get_person: () => ({ ...detail, parents: [{ person: tom, relationship_id: 9, preferred: true }] }) },
      { subview: "person", onSubview, back: { onClick: back }, forward: { onClick: vi.fn(), disabled: true } },
    );
    await act(() => setPreferences({ "general.interface": "classic" }));
    const tabs = screen.getByRole("tablist", { name: "People views" });
    const personTab = within(tabs).getByRole("tab", { name: "Person" });
    expect([personTab.getAttribute("aria-selected"), personTab.className]).toEqual(["true", "active"]);
    expect(within(tabs).getByRole("tab", { name: "Tree" }).className).toBe("");
    fireEvent.click(within(tabs).getByRole("tab", { name: "Tree" }));
    expect(onSubview).toHaveBeenCalledWith("tree");
    fireEvent.click(screen.getByRole("button", { name: "Navigate Back" }));
    expect(back).toHaveBeenCalledTimes(1);

    const family = await screen.findByRole("navigation", { name: "Family of the current person" });
    fireEvent.click(within(family).getByTitle("Go to Tom Smith (father)"));
    expect(onSelect).toHaveBeenCalledWith(2);
    fireEvent.click(within(family).getByRole("button", { name: "Add Mother…" }));
    expect(await screen.findByRole("dialog", { name: "Add Mother to Ada Smith" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    // The tab bar keeps the whole Add menu beside the family row.
    fireEvent.click(screen.getByRole("button", { name: "Add ▾" }));
    expect(screen.getByRole("menuitem", { name: "Add Unrelated Person…" })).toBeTruthy();
  });

  it("shows the couple a link asked for beside its person, and the first couple for anyone else", async () => {
    const spouse = (id: number, relationship: number) => ({
      relationship_id: relationship,
      person: { id, display_name: `Spouse ${id}`, sex: "Male", birth: null, death: null },
    });
    const twoCouples = { ...detail, spouses: [spouse(5, 21), spouse(6, 22)] };
    const onSpouseShown = vi.fn();
    workspace({ get_person: () => twoCouples, get_relationship: ({ id }) => ({ id, facts: [] }) }, { onSpouseShown, initialSpouse: { personId: 4, relationshipId: 22 } });
    await waitFor(() => expect(onSpouseShown).toHaveBeenLastCalledWith(22));
    cleanup();
    onSpouseShown.mockClear();
    workspace({ get_person: () => twoCouples, get_relationship: ({ id }) => ({ id, facts: [] }) }, { onSpouseShown, initialSpouse: { personId: 7, relationshipId: 22 } });
    await waitFor(() => expect(onSpouseShown).toHaveBeenCalled());
    expect(onSpouseShown).not.toHaveBeenCalledWith(22);
  });

  it("opens the classic person view on the fact a link asked for", async () => {
    const withFacts = {
      ...detail,
      facts: [
        { id: 40, tag: "BIRT", name: "Birth", date_raw: "1815", place: "Oakford", preferred: true },
        { id: 41, tag: "DEAT", name: "Death", date_raw: "1852", place: "London", preferred: true },
      ],
    };
    workspace({ get_person: () => withFacts }, { subview: "person", factFocus: { personId: 4, factId: 41 } });
    await act(() => setPreferences({ "general.interface": "classic" }));
    const death = (await screen.findByRole("cell", { name: "Death" })).closest("tr")!;
    await waitFor(() => expect(death.getAttribute("aria-selected")).toBe("true"));
  });

  it("lays out the classic person view as facts over attachments beside the fact editor, with the real media count", async () => {
    const withFacts = {
      ...detail,
      facts: [
        { id: 40, tag: "RESI", name: "Residence", date_raw: "1841", place: ", , Tūnis", preferred: true },
        { id: 41, tag: "RESI", name: "Residence", date_raw: "1851", place: "Leeds", preferred: false },
      ],
    };
    workspace({ get_person: () => withFacts, media_for: () => [{ id: 1 }, { id: 2 }] }, { subview: "person" });
    await act(() => setPreferences({ "general.interface": "classic" }));
    expect(await screen.findByRole("separator", { name: "Resize fact editor" })).toBeTruthy();
    expect(screen.getByRole("separator", { name: "Resize facts" })).toBeTruthy();
    expect(await screen.findByRole("tab", { name: "Media (2)" })).toBeTruthy();
    const first = screen.getByRole("cell", { name: "Tūnis" }).closest("tr")!;
    expect(within(first).getByText("Preferred (1 alternate)").closest("td")!.title).toBe("1 alternate facts of this type");
  });

  it("keeps the classic Add menu in the header of both tabs, adding an unrelated person the shell's way", async () => {
    const onAddPerson = vi.fn();
    workspace({}, { subview: "tree", onAddPerson });
    await act(() => setPreferences({ "general.interface": "classic" }));
    const add = await screen.findByRole("button", { name: "Add ▾" });
    expect(add.closest(".subnav")).toBeTruthy();
    expect(screen.queryByRole("toolbar", { name: "Edit person" })).toBeNull();
    fireEvent.click(add);
    fireEvent.click(screen.getByRole("menuitem", { name: "Add Unrelated Person…" }));
    expect(onAddPerson).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("dialog", { name: "New person" })).toBeNull();
  });

  it("starts the modern drawer closed on a window of 900 pixels", async () => {
    vi.stubGlobal("matchMedia", (query: string) => ({
      matches: query === "(max-width: 900px)",
      media: query,
      addEventListener: () => {},
      removeEventListener: () => {},
    }));
    try {
      workspace();
      expect(await screen.findByRole("button", { name: "Show People list" })).toBeTruthy();
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("names the relation to the home person a moment after the selection settles", async () => {
    workspace({
      home_person: () => 1,
      tools_relationship: () => ({ first: { id: 1, display_name: "Tom Smith" }, relationships: [{ term: "daughter" }] }),
    });
    expect(await screen.findByText("Daughter of Tom Smith")).toBeTruthy();
  });

  // What the tree view around the slots asks besides the persons.
  const slotTreeCalls: Record<string, FakeHandler> = {
    person_portraits: () => [],
    color_marks: () => [],
    home_person: () => 4,
    existing_persons: ({ ids }) => ids,
    ui_setting_get: () => null,
    set_user_preferences: () => null,
  };

  it("adds a relative from an empty slot, selecting the slot's person first when it is someone else", async () => {
    const bob = { id: 5, display_name: "Bob Smith", sex: "Male", birth: null, death: null };
    const bobDetail = { ...detail, id: 5, sex: "Male", names: [{ given: "Bob", surname: "Smith", preferred: true }], facts: [] };
    const details: Record<number, typeof detail> = { 4: { ...detail, parents: [{ person: bob, relationship_id: 9, preferred: true }] as never[] }, 5: bobDetail };
    installFakeBackend({
      get_person: ({ id }) => details[id as number],
      list_persons: () => [ada, bob],
      ancestor_tree: ({ personId }) =>
        personId === 4 ? { person: ada, parents: [{ person: bob, parents: [] }] } : { person: bob, parents: [] },
      ...slotTreeCalls,
    });
    const onSelect = vi.fn();
    const shown = (selectedId: number, privatized = false) => (
      <PeopleWorkspace tree={{ path: "/t/a.qvl", privatized, stats: { persons: 2 } }} selectedId={selectedId} revision={1} epoch={0} onSelect={onSelect} onChanged={vi.fn()} />
    );
    const { container, rerender } = render(shown(4));
    const slot = async (key: string) => {
      await waitFor(() => expect(container.querySelector(`[data-key="${key}"]`)).toBeTruthy());
      fireEvent.click(container.querySelector(`[data-key="${key}"]`)!);
    };
    // Ada's own empty mother slot: the dialog at once.
    await slot("s1:1");
    expect(await screen.findByRole("dialog", { name: "Add Mother to Ada Smith" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    // Bob's father slot: Bob is selected first. The dialog opens at once and
    // takes the name typed meanwhile; it adds to Bob once his detail is shown.
    await slot("s2:0");
    expect(onSelect).toHaveBeenCalledWith(5);
    const name = (await screen.findByLabelText("Name")) as HTMLInputElement;
    expect(screen.getByRole("dialog", { name: "Add Father" })).toBeTruthy();
    fireEvent.change(name, { target: { value: "Carl Smith" } });
    expect((screen.getByRole("button", { name: "OK" }) as HTMLButtonElement).disabled).toBe(true);
    rerender(shown(5));
    expect(await screen.findByRole("dialog", { name: "Add Father to Bob Smith" })).toBeTruthy();
    expect(name.value).toBe("Carl Smith");
    expect((screen.getByRole("button", { name: "OK" }) as HTMLButtonElement).disabled).toBe(false);
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    // A privatized tree offers nothing from its slots.
    rerender(shown(5, true));
    await slot("s1:0");
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("says why the slot's person could not be read, and adds nobody", async () => {
    const bob = { id: 5, display_name: "Bob Smith", sex: "Male", birth: null, death: null };
    const ada4 = { ...detail, parents: [{ person: bob, relationship_id: 9, preferred: true }] as never[] };
    const fake = installFakeBackend({
      get_person: ({ id }) => {
        if (id === 5) throw new Error("Person 5 is gone");
        return ada4;
      },
      list_persons: () => [ada, bob],
      ancestor_tree: () => ({ person: ada, parents: [{ person: bob, parents: [] }] }),
      ...slotTreeCalls,
    });
    const shown = (selectedId: number) => (
      <PeopleWorkspace tree={{ path: "/t/a.qvl", privatized: false, stats: { persons: 2 } }} selectedId={selectedId} revision={1} epoch={0} onSelect={vi.fn()} onChanged={vi.fn()} />
    );
    const { container, rerender } = render(shown(4));
    await waitFor(() => expect(container.querySelector('[data-key="s2:0"]')).toBeTruthy());
    fireEvent.click(container.querySelector('[data-key="s2:0"]')!);
    rerender(shown(5));
    const dialog = await screen.findByRole("dialog", { name: "Add Father" });
    await waitFor(() => expect(within(dialog).getByText(/Person 5 is gone/)).toBeTruthy());
    expect((within(dialog).getByRole("button", { name: "OK" }) as HTMLButtonElement).disabled).toBe(true);
    expect(fake.callsOf("create_person")).toEqual([]);
  });

  it("keeps the last 40 visits, newest first", () => {
    let history: { id: number; name: string }[] = [];
    for (let id = 1; id <= 41; id += 1) history = withVisit(history, { id, name: `P${id}` });
    history = withVisit(history, { id: 30, name: "P30" });
    expect(history).toHaveLength(40);
    expect(history.slice(0, 2).map((entry) => entry.id)).toEqual([30, 41]);
    expect(history.some((entry) => entry.id === 1)).toBe(false);
  });
});
