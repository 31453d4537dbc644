import { describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { deferred, installFakeBackend, type FakeBackend, type FakeHandler } from "../../../src/api/fakeBackend";
import { windowTree, type TreeInfo } from "../../../src/api/windowTree";
import { autoLocationState } from "../../../src/geo/locationMatch";
import { autoState, markLookedUp, recordAutoState, wasLookedUp } from "../../../src/places/autoLocation";
import { AppRoot } from "../../../src/shell/AppRoot";
import { freshWindowForEachTest } from "./windowFixture";


const stats = { persons: 20, relationships: 0, marriages: 0, facts: 0, master_sources: 0, citations: 0, notes: 0, media: 0, places: 0, tasks: 0 };
const smith: TreeInfo = { path: "/t/Smith.qvl", name: "Smith", tree_id: "a1", privatized: false, stats };
const person = (id: number) => ({
  id,
  sex: "U",
  names: [{ kind: "primary", given: "Person", surname: String(id), preferred: true }],
  facts: [],
  parents: [],
  spouses: [],
  children: [],
});
const LAST_VIEW = JSON.stringify({ workspace: "sources", personId: 12 });

let backend: FakeBackend;

function start(handlers: Record<string, FakeHandler>, tree: TreeInfo = smith) {
  backend = installFakeBackend({
    tree_info: () => tree,
    history_depth: () => [0, 0],
    startup_error: () => null,
    user_preferences: () => ({}),
    recent_trees: () => [],
    list_windows: () => [],
    ui_setting_get: ({ name }) => (name === "view.last" ? LAST_VIEW : null),
    ui_setting_set: () => null,
    set_native_menu: () => false,
    existing_persons: ({ ids }) => ids,
    get_person: ({ id }) => person(Number(id)),
    home_person: () => null,
    list_persons: () => [{ id: 7, display_name: "Person 7", sex: "U" }],
    ...handlers,
  });
  render(<AppRoot />);
}

const selected = (id: number) => screen.findByRole("button", { name: `Person ${id}` });
const region = (label: string) => screen.getByRole("region", { name: `${label} workspace` });

freshWindowForEachTest();

describe("showing another tree", () => {
  it("restores the last view: its workspace and its person", async () => {
    start({});
    await selected(12);
    expect(region("Sources")).toBeTruthy();
    expect(backend.callsOf("home_person")).toHaveLength(0);
  });

  it("selects the home person in People when the last person is gone", async () => {
    start({
      get_person: ({ id }) => (id === 12 ? Promise.reject("person not found") : person(Number(id))),
      home_person: () => 5,
    });
    await selected(5);
    expect(region("People")).toBeTruthy();
  });

  it("selects the first person of the list when there is no home person either", async () => {
    start({ ui_setting_get: () => null });
    await selected(7);
    expect(backend.callsOf("list_persons")).toEqual([{ query: "", limit: 1, offset: 0 }]);
  });

  it("keeps the workspace the user chose while the last view was being read", async () => {
    const lastView = deferred<string>();
    start({ ui_setting_get: ({ name }) => (name === "view.last" ? lastView.promise : null) });
    await screen.findByTitle("/t/Smith.qvl");
    fireEvent.keyDown(window, { key: "4", code: "Digit4", ctrlKey: true });
    lastView.resolve(LAST_VIEW);
    await selected(12);
    expect(region("Media")).toBeTruthy();
  });

  it.each(["tree", "person"])("opens an empty tree on People, with its prompt for the first person, from the %s subview", async (subview) => {
    start({ ui_setting_get: ({ name }) => (name === "view.last" ? LAST_VIEW : name === "view.people_subview" ? subview : null) });
    await selected(12);
    expect(region("Sources")).toBeTruthy();
    backend.handle("tree_info", () => ({ ...smith, path: "/t/New.qvl", tree_id: "n1", stats: { ...stats, persons: 0 } }));
    const asked = backend.callsOf("get_person").length;
    act(() => backend.emit("tree-changed", { windows: ["main"] }));
    await waitFor(() => expect(region("People")).toBeTruthy());
    expect(await screen.findByRole("button", { name: "Add the first person" })).toBeTruthy();
    expect(backend.callsOf("get_person")).toHaveLength(asked);
  });

  it("writes the workspace and person shown as the last view, a moment later", async () => {
    start({});
    await selected(12);
    fireEvent.keyDown(window, { key: "2", code: "Digit2", ctrlKey: true });
    await waitFor(() =>
      expect(backend.callsOf("ui_setting_set")).toContainEqual({ name: "view.last", value: JSON.stringify({ workspace: "people", personId: 12 }) }),
    );
  });
});

describe("the places of the tree left behind", () => {
  it("are forgotten with their automatic locations when another tree opens", async () => {
    start({});
    await selected(12);
    markLookedUp(3);
    recordAutoState(3, { ...autoLocationState(null, false), error: "lookup failed" });
    backend.handle("tree_info", () => ({ ...smith, path: "/t/Jones.qvl", tree_id: "b2" }));
    act(() => backend.emit("tree-changed", { windows: ["main"] }));
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("Opened /t/Jones.qvl"));
    expect([wasLookedUp(3), autoState(3)]).toEqual([false, undefined]);
  });
});

describe("persons that go away", () => {
  // Person 12 is restored, then person 13 opened from the search dialog.
  async function visitTwo(home: number | null = null) {
    const gone = new Set<number>();
    start({
      get_person: ({ id }) => (gone.has(Number(id)) ? Promise.reject("person not found") : person(Number(id))),
      existing_persons: ({ ids }) => (ids as number[]).filter((id) => !gone.has(id)),
      home_person: () => home,
      search: () => ({ people: [{ id: 13, display_name: "Person 13", sex: "U" }], sources: [], places: [] }),
    });
    await selected(12);
    fireEvent.keyDown(window, { key: "f", code: "KeyF", ctrlKey: true });
    fireEvent.change(await screen.findByLabelText("Names, notes, facts, sources, and places"), { target: { value: "Person" } });
    fireEvent.click(await screen.findByRole("button", { name: /Person 13/ }));
    await selected(13);
    return gone;
  }
  const goneAway = (gone: Set<number>, id: number) => {
    gone.add(id);
    act(() => backend.emit("tree-changed", { windows: ["main"] }));
  };

  it("selects the previous entry of the history when the selected person is gone, and keeps that history", async () => {
    const gone = await visitTwo();
    goneAway(gone, 13);
    await selected(12);
    fireEvent.keyDown(window, { key: "1", code: "Digit1", ctrlKey: true });
    const continueWith = (await screen.findByText("Continue with")).parentElement!;
    await waitFor(() => expect(continueWith.textContent).not.toContain("Person 13"));
    expect(continueWith.textContent).toContain("Person 12");
    const calls = backend.callsOf("get_person").length;
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(backend.callsOf("get_person")).toHaveLength(calls);
  });

  it("lists the people opened before under “Continue with” at the next start of the tree", async () => {
    await visitTwo();
    await waitFor(() => expect(localStorage.getItem("quorvel.recentPeople.a1")).toContain("Person 13"));
    cleanup();
    windowTree.switchTo(null);
    start({});
    await selected(12);
    fireEvent.keyDown(window, { key: "1", code: "Digit1", ctrlKey: true });
    const continueWith = (await screen.findByText("Continue with")).parentElement!;
    await waitFor(() => expect(continueWith.textContent).toContain("Person 13"));
    expect(continueWith.textContent).toContain("Person 12");
  });

  it("selects the home person when nothing of the history is left", async () => {
    const gone = await visitTwo(5);
    const asked = backend.callsOf("existing_persons").length;
    goneAway(gone, 12);
    await waitFor(() => expect(backend.callsOf("existing_persons").length).toBeGreaterThan(asked));
    expect(await selected(13)).toBeTruthy();
    goneAway(gone, 13);
    await selected(5);
  });
});

describe("records a research task names", () => {
  const media = (id: number, caption: string) => ({ id, guid: `g${id}`, file_name: `media/${id}.jpg`, caption, description: null, date_text: null, private: false, exists: true, size: 1, uses: 1, edits: null });
  const place = (id: number, name: string) => ({ id, name, full_name: name, latitude: null, longitude: null, parent_id: null, uses: 1 });
  const occupation = { id: 71, tag: "OCCU", name: "Occupation", date_raw: null, description: "Weaver", place: null, preferred: true, private: false, citation_count: 0 };
  const shows = {
    nothing: async () => {},
    "the fact open": async () => expect(await screen.findByRole("button", { name: /^Occupation/, expanded: true })).toBeTruthy(),
    "the place": async () => expect(await screen.findByRole("heading", { level: 1, name: "Mainz" })).toBeTruthy(),
    "the media item": async () => expect(await screen.findByRole("heading", { name: "Farm" })).toBeTruthy(),
    // A privatized tree cannot change, so the profile does not turn to its editors.
    "the fact closed": async () => {
      await screen.findByRole("article", { name: "Profile of Person 5" });
      // The request is answered a few renders after the page is up: let them settle.
      await act(() => new Promise((settled) => setTimeout(settled, 500)));
      expect(screen.queryByRole("button", { name: /^Occupation/, expanded: true })).toBeNull();
    },
  };
  it.each([
    ["a citation in Sources", { kind: "citation", id: 40 }, { person_id: null, source_id: 7 }, "Sources", null, "nothing"],
    ["a place in Places", { kind: "place", id: 3 }, { person_id: null, source_id: null }, "Places", null, "the place"],
    ["a media item in Media", { kind: "media_item", id: 2 }, { person_id: null, source_id: null }, "Media", null, "the media item"],
    ["a fact on its person", { kind: "fact", id: 71 }, { person_id: 5, source_id: null }, "People", 5, "the fact open"],
    ["a fact of a privatized tree on its person", { kind: "fact", id: 71 }, { person_id: 5, source_id: null }, "People", 5, "the fact closed"],
  ] as const)("opens %s from the Plan page", async (name, target, ids, workspace, personId, shown) => {
    start({
      ui_setting_get: () => null,
      list_tasks: () => [{ id: 1, text: "Check the register", target, priority: 0, due_date: null, complete: false, category: 0 }],
      resolve_targets: () => [{ target, label: "The record", workspace: null, exists: true, ...ids }],
      list_tags: () => [],
      get_person: ({ id }) => ({ ...person(Number(id)), facts: Number(id) === 5 ? [occupation] : [], siblings: [], notes: [], citation_count: 0 }),
      list_places: () => [place(1, "Leeds"), place(3, "Mainz")],
      place_merges: () => [],
      place_usage: () => [],
      list_media: () => [media(1, "Wedding"), media(2, "Farm")],
      media_presentations: () => [],
    }, name.includes("privatized") ? { ...smith, privatized: true } : smith);
    await selected(7);
    fireEvent.keyDown(window, { key: "1", code: "Digit1", ctrlKey: true });
    fireEvent.click(await screen.findByRole("button", { name: /The record/ }));
    await waitFor(() => expect(region(workspace)).toBeTruthy());
    if (personId !== null) await selected(personId);
    await shows[shown]();
  });
});
