import { beforeAll, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { deferred, installFakeBackend, type FakeBackend, type FakeHandler } from "../../../src/api/fakeBackend";
import type { TreeInfo } from "../../../src/api/windowTree";
import { AppRoot } from "../../../src/shell/AppRoot";
import { freshWindowForEachTest } from "./windowFixture";

// The shell loads its workspaces and dialogs lazily. Loaded before the first
// test, none is still on its way when a test, or this file, ends: a load
// that outlives the file fails the run on a busy machine.
beforeAll(async () => {
  await Promise.all([
    import("../../../src/plan/PlanView"),
    import("../../../src/people/workspace/PeopleWorkspace"),
    import("../../../src/people/profile/PersonProfile"),
    import("../../../src/sources/SourcesWorkspace"),
    import("../../../src/tasks/ResearchTasksView"),
    import("../../../src/prompts/StartupPrompts"),
    import("../../../src/plan/TreeBrowserDialog"),
    import("../../../src/tools/ToolDialog"),
    import("../../../src/places/PlacesWorkspace"),
    import("../../../src/sources/RepositoriesManager"),
  ]);
}, 60_000);

const stats = { persons: 1, relationships: 0, marriages: 0, facts: 2, master_sources: 0, citations: 0, notes: 0, media: 0, places: 0, tasks: 0 };
const smith: TreeInfo = { path: "/t/Smith.qvl", name: "Smith", tree_id: "a1", privatized: false, stats };
const jones: TreeInfo = { ...smith, path: "/t/Jones.qvl", name: "Jones", tree_id: "b2" };

let backend: FakeBackend;

function start(preferences: Record<string, unknown> = {}, depths: [number, number] = [2, 0], handlers: Record<string, FakeHandler> = {}) {
  backend = installFakeBackend({
    tree_info: () => smith,
    history_depth: () => depths,
    startup_error: () => null,
    user_preferences: () => preferences,
    set_user_preferences: () => null,
    recent_trees: () => [{ path: "/t/Jones.qvl", name: "Jones", exists: true }],
    list_windows: () => [{ label: "main", title: "Smith — Quorvel", current: true }],
    ui_setting_get: () => null,
    ui_setting_set: () => null,
    home_person: () => null,
    list_persons: () => [],
    existing_persons: ({ ids }) => ids,
    set_native_menu: () => false,
    default_tree_path: ({ name }) => `/home/u/Documents/Quorvel/${String(name)}/${String(name)}.qvl`,
    ...handlers,
  });
  render(<AppRoot />);
}

const status = () => screen.getByRole("status").textContent;
const ctrl = (key: string, extra: Record<string, unknown> = {}) => ({
  key,
  code: /^[a-z]$/i.test(key) ? `Key${key.toUpperCase()}` : key,
  ctrlKey: true,
  ...extra,
});

freshWindowForEachTest();

describe("the application root", () => {
  it("draws the chrome while the window's tree is read, and a window that starts with a tree goes to its workspace without drawing the Plan", async () => {
    const info = deferred<TreeInfo>();
    start({}, [0, 0], { tree_info: () => info.promise, usage_prompt_needed: () => false });
    expect(await screen.findByRole("navigation", { name: "Destinations" })).toBeTruthy();
    // The start-up prompts, drawn lazily beside the workspace, have asked
    // their question: a page drawn in the workspace meanwhile is there too.
    await waitFor(() => expect(backend.callsOf("usage_prompt_needed")).toHaveLength(1));
    await act(async () => {});
    expect(backend.callsOf("tree_info")).toHaveLength(1);
    const area = screen.getByRole("region", { name: "Plan workspace" });
    expect(area.children).toHaveLength(0);
    // Nor does the chrome say that no tree is open while one is being read.
    expect(screen.queryByText(/No tree open/)).toBeNull();
    expect(screen.getByRole("button", { name: "Tree menu" })).toBeTruthy();
    info.resolve(smith);
    expect(await screen.findByRole("region", { name: "People workspace" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Smith, tree menu" })).toBeTruthy();
  });

  it("shows the tree's counts in the modern interface and undo depth in the button names", async () => {
    start();
    await waitFor(() => expect(screen.getByText("1 person · 2 facts · 0 sources")).toBeTruthy());
    expect(screen.getByRole("button", { name: "Undo (2)" })).toBeTruthy();
    expect(status()).toBe("Opened /t/Smith.qvl");
    expect(screen.getByRole("button", { name: "Smith, tree menu" })).toBeTruthy();
  });

  it("writes counts that agree with their numbers in the classic interface too", async () => {
    start({ "general.interface": "classic" });
    await waitFor(() => expect(screen.getByText("1 person · 2 facts · 0 sources")).toBeTruthy());
    expect(await screen.findByRole("button", { name: "↶ Undo (2)" })).toBeTruthy();
  });

  it("undoes with the step's label in the status, and says when there is nothing to undo", async () => {
    start();
    const undo = await screen.findByRole("button", { name: "Undo (2)" });
    backend.answer("undo", "Edit fact");
    fireEvent.click(undo);
    await waitFor(() => expect(status()).toBe("Undid: Edit fact"));
    backend.answer("undo", null);
    await waitFor(() => expect((screen.getByRole("button", { name: "Undo (2)" }) as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(screen.getByRole("button", { name: "Undo (2)" }));
    await waitFor(() => expect(status()).toBe("Nothing to undo"));
    expect(backend.callsOf("undo")).toHaveLength(2);
  });

  it("confirms an edit in the status by its label once the tree says it changed, and leaves undo's own words", async () => {
    const log = [{ id: 4, timestamp: "2026-01-02 10:00:00", action: "create_person", label: "Add person", person_id: 1, person_name: "Ada" }];
    start();
    backend.handle("change_log", () => log.slice(-1));
    await waitFor(() => expect(status()).toBe("Opened /t/Smith.qvl"));
    await waitFor(() => expect(backend.callsOf("change_log").length).toBeGreaterThan(0));
    log.push({ ...log[0]!, id: 5, action: "add_fact", label: "Add fact" });
    act(() => backend.emit("tree-changed", { windows: ["main"] }));
    await waitFor(() => expect(status()).toBe("Saved: Add fact"));
    backend.answer("undo", "Add fact");
    fireEvent.click(screen.getByRole("button", { name: "Undo (2)" }));
    log.push({ ...log[0]!, id: 6, action: "undo", label: "Add fact" });
    await waitFor(() => expect(status()).toBe("Undid: Add fact"));
    const asked = backend.callsOf("change_log").length;
    act(() => backend.emit("tree-changed", { windows: ["main"] }));
    await waitFor(() => expect(backend.callsOf("change_log").length).toBeGreaterThan(asked));
    await act(() => new Promise((settled) => setTimeout(settled, 20)));
    expect(status()).toBe("Undid: Add fact");
  });

  it("confirms the first edit of a tree whose log was empty", async () => {
    const log: { id: number; timestamp: string; action: string; label: string; person_id: null; person_name: string }[] = [];
    start();
    backend.handle("change_log", () => log.slice(-1));
    await waitFor(() => expect(backend.callsOf("change_log").length).toBeGreaterThan(0));
    log.push({ id: 1, timestamp: "2026-01-02 10:00:00", action: "workspace", label: "Edit place", person_id: null, person_name: "" });
    act(() => backend.emit("tree-changed", { windows: ["main"] }));
    await waitFor(() => expect(status()).toBe("Saved: Edit place"));
  });

  it("confirms a save after a status that was about something else", async () => {
    const log = [{ id: 4, timestamp: "2026-01-02 10:00:00", action: "create_person", label: "Add person", person_id: 1, person_name: "Ada" }];
    start();
    backend.handle("change_log", () => log.slice(-1));
    await waitFor(() => expect(backend.callsOf("change_log").length).toBeGreaterThan(0));
    act(() => backend.emit("menu-command", { window: "main", id: "about" }));
    await waitFor(() => expect(status()).toMatch(/^Quorvel /));
    log.push({ ...log[0]!, id: 5, action: "add_fact", label: "Add fact" });
    act(() => backend.emit("tree-changed", { windows: ["main"] }));
    await waitFor(() => expect(status()).toBe("Saved: Add fact"));
  });

  it.each([
    ["before", true],
    ["after", false],
  ])("keeps a tool's own words for its save when the tree's change arrives %s its answer", async (_when, changeFirst) => {
    const log = [{ id: 4, timestamp: "2026-01-02 10:00:00", action: "create_person", label: "Add person", person_id: 1, person_name: "Ada" }];
    start();
    backend.handle("change_log", () => log.slice(-1));
    await screen.findByText("1 person · 2 facts · 0 sources");
    await waitFor(() => expect(backend.callsOf("change_log").length).toBeGreaterThan(0));
    const announce = () => act(() => backend.emit("tree-changed", { windows: ["main"] }));
    backend.handle("compact_file", () => {
      log.push({ ...log[0]!, id: 5, action: "compact", label: "Compact file" });
      if (changeFirst) announce();
      return { bytes_before: 2048, bytes_after: 1024 };
    });
    act(() => backend.emit("menu-command", { window: "main", id: "compact-file" }));
    const dialog = await screen.findByRole("dialog", { name: "Compact File" });
    const asked = backend.callsOf("change_log").length;
    fireEvent.click(within(dialog).getByRole("button", { name: "Compact" }));
    fireEvent.click(await within(dialog).findByRole("button", { name: "Close" }));
    if (!changeFirst) announce();
    // Both looks, the tree's and the tool's, have read the log.
    await waitFor(() => expect(backend.callsOf("change_log").length).toBeGreaterThanOrEqual(asked + 2));
    await act(() => new Promise((settled) => setTimeout(settled, 20)));
    expect(status()).toBe("Compacted the tree: 2 KB → 1 KB.");
  });

  it("disables undo and redo when the history is empty", async () => {
    start({}, [0, 0]);
    await screen.findByText("1 person · 2 facts · 0 sources");
    fireEvent.keyDown(window, ctrl("z"));
    expect((screen.getByRole("button", { name: "Undo (0)" }) as HTMLButtonElement).disabled).toBe(true);
    expect(backend.callsOf("undo")).toHaveLength(0);
  });

  it("opens Save tree as with Ctrl+Shift+S, suggesting the name followed by copy, without saving", async () => {
    start();
    await screen.findByText("1 person · 2 facts · 0 sources");
    fireEvent.keyDown(window, ctrl("S", { shiftKey: true }));
    expect(await screen.findByRole("heading", { name: "Save tree as" })).toBeTruthy();
    expect(backend.callsOf("save_tree")).toHaveLength(0);
    await waitFor(() => expect(backend.callsOf("default_tree_path")).toEqual([{ name: "Smith copy" }]));
    // No shortcut runs while a dialog is open.
    fireEvent.keyDown(window, ctrl("f"));
    expect(screen.queryByText("Names, notes, facts, sources, and places")).toBeNull();
  });

  it("leaves Ctrl+Z to a text field and undoes outside of one", async () => {
    start();
    await screen.findByRole("button", { name: "Undo (2)" });
    backend.answer("undo", "Edit fact");
    const field = document.createElement("input");
    document.body.append(field);
    field.focus();
    fireEvent.keyDown(field, ctrl("z"));
    expect(backend.callsOf("undo")).toHaveLength(0);
    field.remove();
    fireEvent.keyDown(window, ctrl("z"));
    await waitFor(() => expect(status()).toBe("Undid: Edit fact"));
  });

  it("saves with the tree's name in the status", async () => {
    start();
    await screen.findByText("1 person · 2 facts · 0 sources");
    backend.answer("save_tree", null);
    fireEvent.keyDown(window, ctrl("s"));
    await waitFor(() => expect(status()).toBe("Saved and checkpointed Smith"));
  });

  it("offers the native menu once and never again after the answer false", async () => {
    start();
    const answer = deferred<boolean>();
    backend.handle("set_native_menu", () => answer.promise);
    await waitFor(() => expect(backend.callsOf("set_native_menu")).toHaveLength(1));
    // A model that changes while the answer is on its way is not offered again.
    backend.answer("list_windows", [
      { label: "main", title: "Smith — Quorvel", current: true },
      { label: "tree-1", title: "Jones — Quorvel", current: false },
    ]);
    act(() => backend.emit("windows-changed"));
    await waitFor(() => expect(backend.callsOf("list_windows").length).toBeGreaterThan(1));
    await new Promise((resolve) => setTimeout(resolve, 120));
    expect(backend.callsOf("set_native_menu")).toHaveLength(1);
    await act(async () => answer.resolve(false));
    const menus = backend.callsOf("set_native_menu")[0]!["menus"] as { label: string }[];
    expect(menus.map((menu) => menu.label)).toEqual(["File", "Edit", "View", "Person", "Tools", "Window", "Help"]);
    fireEvent.keyDown(window, ctrl("2"));
    await new Promise((resolve) => setTimeout(resolve, 120));
    expect(backend.callsOf("set_native_menu")).toHaveLength(1);
    expect(screen.getByRole("menubar", { name: "Application menus" })).toBeTruthy();
  });

  it("runs menu commands of this window from the back end: a recent tree opens, a disabled item does nothing", async () => {
    start({}, [0, 0]);
    await screen.findByText("1 person · 2 facts · 0 sources");
    await waitFor(() => expect(backend.callsOf("recent_trees").length).toBeGreaterThan(0));
    backend.handle("open_tree", () => jones).handle("tree_info", () => jones);
    act(() => backend.emit("menu-command", { window: "tree-4", id: "recent:/t/Jones.qvl" }));
    act(() => backend.emit("menu-command", { window: "main", id: "undo" }));
    expect(backend.callsOf("open_tree")).toHaveLength(0);
    expect(backend.callsOf("undo")).toHaveLength(0);
    act(() => backend.emit("menu-command", { window: "main", id: "recent:/t/Jones.qvl" }));
    await waitFor(() => expect(status()).toBe("Opened /t/Jones.qvl"));
    expect(backend.callsOf("open_tree")).toEqual([{ path: "/t/Jones.qvl" }]);
  });

  it("opens a tool by its menu id and puts the tool's result in the status", async () => {
    start();
    await screen.findByText("1 person · 2 facts · 0 sources");
    backend.handle("compact_file", () => ({ bytes_before: 2048, bytes_after: 1024 }));
    act(() => backend.emit("menu-command", { window: "main", id: "compact-file" }));
    const dialog = await screen.findByRole("dialog", { name: "Compact File" });
    fireEvent.click(within(dialog).getByRole("button", { name: "Compact" }));
    fireEvent.click(await within(dialog).findByRole("button", { name: "Close" }));
    await waitFor(() => expect(status()).toBe("Compacted the tree: 2 KB → 1 KB."));
  });

  it("follows tree changes of its own window only", async () => {
    start();
    await screen.findByText("1 person · 2 facts · 0 sources");
    const reads = backend.callsOf("tree_info").length;
    act(() => backend.emit("tree-changed", { windows: ["tree-2"] }));
    expect(backend.callsOf("tree_info")).toHaveLength(reads);
    backend.answer("tree_info", { ...smith, stats: { ...stats, persons: 3 } });
    act(() => backend.emit("tree-changed", { windows: ["main"] }));
    await screen.findByText("3 people · 2 facts · 0 sources");
    expect(status()).toBe("Opened /t/Smith.qvl");
  });

  it("goes to the workspaces with Ctrl and their digit", async () => {
    start();
    await screen.findByText("1 person · 2 facts · 0 sources");
    fireEvent.keyDown(window, ctrl("5", { code: "Digit5" }));
    expect(screen.getByRole("region", { name: "Sources workspace" })).toBeTruthy();
    const destinations = screen.getByRole("navigation", { name: "Destinations" });
    expect(within(destinations).getByRole("button", { name: "Library" }).getAttribute("aria-current")).toBe("page");
  });
  it("opens the place chosen in the search dialog, not the workspace's first", async () => {
    start();
    await screen.findByText("1 person · 2 facts · 0 sources");
    backend
      .answer("search", { people: [], sources: [], places: [{ id: 9, name: "Rome" }] })
      .answer("list_places", [
        { id: 3, name: "Oakford", usage: 1 },
        { id: 9, name: "Rome", usage: 1 },
      ])
      .answer("place_usage", []);
    fireEvent.keyDown(window, ctrl("f"));
    const search = await screen.findByRole("dialog");
    fireEvent.change(within(search).getByRole("searchbox"), { target: { value: "Rome" } });
    fireEvent.click(await within(search).findByRole("button", { name: "Rome" }));
    expect(await screen.findByRole("region", { name: "Places workspace" })).toBeTruthy();
    await waitFor(() => expect(backend.callsOf("place_usage")).toContainEqual({ id: 9 }));
    expect(backend.callsOf("place_usage")).not.toContainEqual({ id: 3 });
  });

  it("reads the Plan's backups again after each automatic backup", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      start({ "general.defaultWorkspace": "plan" });
      backend
        .answer("backup_status", {
          prefs: { enabled: true, on_close: true, interval_minutes: 1, after_edits: 0, keep: 5 },
          folder: "/t/backups",
          last: null,
          last_success: null,
          auto_backups: [],
          unverified_backups: [],
        })
        .answer("auto_backup_tick", { time: 1, ok: true, kind: "auto", reason: "", path: "/t/backups/Smith-1.qvl.zip", error: "", pruned: 0 });
      await screen.findByText("1 person · 2 facts · 0 sources");
      await waitFor(() => expect(backend.callsOf("backup_status").length).toBeGreaterThan(0));
      const reads = backend.callsOf("backup_status").length;
      await act(async () => vi.advanceTimersByTime(60_000));
      await waitFor(() => expect(status()).toBe("Automatic backup saved"));
      await waitFor(() => expect(backend.callsOf("backup_status").length).toBeGreaterThan(reads));
    } finally {
      vi.useRealTimers();
    }
  });
  it("opens every task of the tree from the Plan's All tasks, not only the selected person's", async () => {
    start({ "general.defaultWorkspace": "plan" });
    const task = { id: 1, text: "Find the 1841 census", target: null, priority: 1, due_date: null, complete: false, category: 0 };
    backend
      .answer("home_person", 4)
      .answer("get_person", { id: 4, names: [{ kind: "birth", given: "Ada", surname: "Smith", preferred: true }], facts: [], spouses: [] })
      .handle("list_tasks", ({ filter }) => ((filter as { target?: unknown } | undefined)?.target ? [] : [task]))
      .answer("resolve_targets", [])
      .answer("list_research_tags", []);
    act(() => backend.emit("tree-changed", { windows: ["main"] }));
    await waitFor(() => expect(screen.getAllByRole("button", { name: "Ada Smith" }).length).toBeGreaterThan(0));
    fireEvent.click(await screen.findByRole("button", { name: "All tasks" }));
    expect(await screen.findByRole("region", { name: "Research Tasks workspace" })).toBeTruthy();
    expect(await screen.findByRole("cell", { name: "Find the 1841 census" })).toBeTruthy();
    expect(screen.queryByText(/No tasks match these filters/)).toBeNull();
  });
  it("opens a task's repository in the Repositories dialog, on that repository", async () => {
    start({ "general.defaultWorkspace": "plan" });
    const target = { kind: "repository", id: 5 };
    backend
      .answer("list_tasks", [{ id: 1, text: "Ask for the register", target, priority: 1, due_date: null, complete: false, category: 0 }])
      .answer("resolve_targets", [{ target, label: "Leeds archive", person_id: null, source_id: null, workspace: "sources", exists: true }])
      .answer("list_research_tags", [])
      .answer("list_repositories", [
        { id: 2, name: "Bradford library" },
        { id: 5, name: "Leeds archive" },
      ])
      .answer("list_master_sources", []);
    await screen.findByText("1 person · 2 facts · 0 sources");
    act(() => backend.emit("menu-command", { window: "main", id: "tasks" }));
    await screen.findByText("Ask for the register");
    fireEvent.click(await screen.findByRole("button", { name: /Leeds archive/ }));
    expect(await screen.findByRole("dialog", { name: "Repositories" })).toBeTruthy();
    const editor = await screen.findByRole("dialog", { name: "Edit Repository" });
    expect((within(editor).getAllByRole("textbox")[0] as HTMLInputElement).value).toBe("Leeds archive");
  });
});
