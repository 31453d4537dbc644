import { afterEach, describe, expect, it } from "vitest";
import { createWindowTree, type TreeInfo } from "../../../src/api/windowTree";
import { deferred, installFakeBackend, uninstallFakeBackend, type Deferred } from "../../../src/api/fakeBackend";

afterEach(() => uninstallFakeBackend());

const stats = { persons: 1, relationships: 0, marriages: 0, facts: 2, master_sources: 0, citations: 0, notes: 0, media: 0, places: 0, tasks: 0 };
const smith: TreeInfo = { path: "/t/Smith.qvl", name: "Smith", tree_id: "a1", privatized: false, stats };
const jones: TreeInfo = { path: "/t/Jones.qvl", name: "Jones", tree_id: "b2", privatized: false, stats };

// `tree_info` answers held until the test settles them, one per call.
function heldTreeInfo(label = "main") {
  const pending: Deferred<unknown>[] = [];
  const backend = installFakeBackend(
    {
      tree_info: () => {
        const answer = deferred();
        pending.push(answer);
        return answer.promise;
      },
    },
    label,
  );
  return { backend, pending };
}

describe("the window's tree", () => {
  it("raises the revision for the same tree and the epoch as well for another", async () => {
    const { pending } = heldTreeInfo();
    const tree = createWindowTree();
    const first = tree.refresh();
    pending[0]!.resolve(smith);
    expect(await first).toBe("switched");
    expect(tree.getState()).toEqual({ tree: smith, revision: 1, epoch: 1 });

    const renamed = tree.refresh();
    pending[1]!.resolve({ ...smith, name: "Smith family", stats: { ...stats, persons: 2 } });
    expect(await renamed).toBe("same");
    expect(tree.getState()).toMatchObject({ revision: 2, epoch: 1, tree: { name: "Smith family" } });

    const sameFileNewTree = tree.refresh();
    pending[2]!.resolve({ ...smith, tree_id: "c3" });
    expect(await sameFileNewTree).toBe("switched");
    expect(tree.getState()).toMatchObject({ revision: 3, epoch: 2 });
  });

  it("counts only the newest refresh when answers come back out of order", async () => {
    const { pending } = heldTreeInfo();
    const tree = createWindowTree();
    const older = tree.refresh();
    const newer = tree.refresh();
    pending[1]!.resolve(jones);
    pending[0]!.resolve(smith);
    expect(await newer).toBe("switched");
    expect(await older).toBe("stale");
    expect(tree.getState()).toEqual({ tree: jones, revision: 1, epoch: 1 });
  });

  it("switches to no tree on 'no tree is open' and ignores other failures", async () => {
    const { pending } = heldTreeInfo();
    const tree = createWindowTree();
    tree.switchTo(smith);
    const poisoned = tree.refresh();
    pending[0]!.reject("state poisoned");
    expect(await poisoned).toBe("failed");
    expect(tree.getState()).toEqual({ tree: smith, revision: 1, epoch: 1 });

    const closed = tree.refresh();
    pending[1]!.reject("no tree is open");
    expect(await closed).toBe("switched");
    expect(tree.getState()).toEqual({ tree: null, revision: 2, epoch: 2 });
  });

  it("drops a refresh that a switch of the window's own overtook", async () => {
    const { pending } = heldTreeInfo();
    const tree = createWindowTree();
    const waiting = tree.refresh();
    tree.switchTo(jones);
    pending[0]!.resolve(smith);
    expect(await waiting).toBe("stale");
    expect(tree.getState().tree).toBe(jones);
  });

  it("follows the tree changes of this window only", async () => {
    const { backend, pending } = heldTreeInfo("tree-1");
    const tree = createWindowTree();
    await tree.followTreeChanges();
    backend.emit("tree-changed", { windows: ["main"] });
    expect(backend.callsOf("tree_info")).toHaveLength(0);
    backend.emit("tree-changed", { windows: ["main", "tree-1"] });
    expect(backend.callsOf("tree_info")).toHaveLength(1);
    pending[0]!.resolve(smith);
  });
});
