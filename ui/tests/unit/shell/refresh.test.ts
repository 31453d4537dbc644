import { afterEach, describe, expect, it, vi } from "vitest";
import { deferred, installFakeBackend, uninstallFakeBackend, type Deferred } from "../../../src/api/fakeBackend";
import { invoke } from "../../../src/api/bridge";
import { createWindowTree, type TreeInfo } from "../../../src/api/windowTree";
import { ShellRefresher, type RefreshView } from "../../../src/shell/refresh";
import type { PersonDetail } from "../../../src/persons/treeRecords";

afterEach(() => uninstallFakeBackend());

const stats = { persons: 2, relationships: 0, marriages: 0, facts: 2, master_sources: 0, citations: 0, notes: 0, media: 0, places: 0, tasks: 0 };
const smith: TreeInfo = { path: "/t/Smith.qvl", name: "Smith", tree_id: "a1", privatized: false, stats };
const jones: TreeInfo = { path: "/t/Jones.qvl", name: "Jones", tree_id: "b2", privatized: false, stats };
const ada = (id: number): PersonDetail => ({ id, names: [{ kind: "primary", given: "Ada", surname: "Smith", preferred: true }], facts: [], spouses: [] });

// Every answer of the three commands a refresh sends is held until the test settles it.
function heldBackend() {
  type Command = "tree_info" | "history_depth" | "get_person";
  const held: Record<Command, Deferred<unknown>[]> = { tree_info: [], history_depth: [], get_person: [] };
  const hold = (command: Command) => () => {
    const answer = deferred();
    held[command].push(answer);
    return answer.promise;
  };
  installFakeBackend({ tree_info: hold("tree_info"), history_depth: hold("history_depth"), get_person: hold("get_person") });
  return held;
}

function shell(selected: number | null) {
  const tree = createWindowTree();
  const view: RefreshView & { selected: number | null } = {
    selected,
    selectedPerson: () => view.selected,
    personReread: vi.fn(),
    selectionLost: vi.fn(),
    setDepths: vi.fn(),
  };
  const refresher = new ShellRefresher(
    tree,
    {
      historyDepth: () => invoke("history_depth") as Promise<[number, number]>,
      getPerson: (id) => invoke("get_person", { id }) as Promise<PersonDetail>,
    },
    view,
  );
  return { tree, view, refresher };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

// Person 7 selected in Smith, and a refresh whose tree_info has found Smith again.
async function sameTreeRead() {
  const held = heldBackend();
  const parts = shell(7);
  parts.tree.switchTo(smith);
  void parts.refresher.refresh();
  held.tree_info[0]!.resolve(smith);
  await settle();
  return { held, ...parts };
}

describe("the shell's refresh", () => {
  it("re-reads the selected person and the depths after the same tree is read again", async () => {
    const held = heldBackend();
    const { tree, view, refresher } = shell(7);
    tree.switchTo(smith);
    const done = refresher.refresh();
    held.tree_info[0]!.resolve(smith);
    await settle();
    held.get_person[0]!.resolve(ada(7));
    held.history_depth[0]!.resolve([3, 1]);
    expect(await done).toBe("same");
    await settle();
    expect(view.personReread).toHaveBeenCalledWith(ada(7));
    expect(view.setDepths).toHaveBeenCalledWith(3, 1);
    expect(tree.getState().revision).toBe(2);
  });

  it("drops a person answer once another person is selected", async () => {
    const { held, view } = await sameTreeRead();
    view.selected = 9;
    held.get_person[0]!.resolve(ada(7));
    await settle();
    expect(view.personReread).not.toHaveBeenCalled();
  });

  it("clears the selection when the selected person cannot be read, but not after a tree switch", async () => {
    const { held, tree, view, refresher } = await sameTreeRead();
    held.get_person[0]!.reject("person not found");
    await settle();
    expect(view.selectionLost).toHaveBeenCalledOnce();

    void refresher.refresh();
    held.tree_info[1]!.resolve(smith);
    await settle();
    tree.switchTo(jones);
    held.get_person[1]!.reject("person not found");
    await settle();
    expect(view.selectionLost).toHaveBeenCalledOnce();
  });

  it("keeps only the newest refresh: an older answer sends no depth request", async () => {
    const held = heldBackend();
    const { tree, view, refresher } = shell(null);
    const older = refresher.refresh();
    const newer = refresher.refresh();
    held.tree_info[1]!.resolve(jones);
    held.tree_info[0]!.resolve(smith);
    expect(await older).toBe("stale");
    await settle();
    expect(held.history_depth).toHaveLength(1);
    held.history_depth[0]!.resolve([0, 0]);
    expect(await newer).toBe("switched");
    expect(tree.getState().tree).toEqual(jones);
    expect(view.setDepths).toHaveBeenCalledWith(0, 0);
  });

  it("drops depths that arrive after another tree was shown", async () => {
    const held = heldBackend();
    const { tree, view, refresher } = shell(null);
    tree.switchTo(smith);
    const done = refresher.refresh();
    held.tree_info[0]!.resolve(smith);
    await settle();
    tree.switchTo(jones);
    held.history_depth[0]!.resolve([5, 0]);
    await done;
    expect(view.setDepths).not.toHaveBeenCalled();
  });

  it("reads no depths when no tree is open", async () => {
    const held = heldBackend();
    const { tree, refresher } = shell(null);
    tree.switchTo(smith);
    const done = refresher.refresh();
    held.tree_info[0]!.reject("no tree is open");
    expect(await done).toBe("switched");
    expect(tree.getState().tree).toBeNull();
    expect(held.history_depth).toHaveLength(0);
  });
});
