// Which tree this window shows, and the two counters every screen follows:
// the revision, raised after every refresh so that each query given it loads
// once more, and the epoch, raised when another tree (or none) is shown so
// that every workspace and dialog is rebuilt. Overlapping refreshes are
// ordered by a refresh number: only the newest `tree_info` answer counts.
import { useSyncExternalStore } from "react";
import { invoke, type Unsubscribe } from "./bridge";
import { errorText } from "./errorText";
import { listenTreeChanged } from "./events";

/** The counts `tree_info` reports for the open tree. */
interface TreeCounts {
  persons: number;
  relationships: number;
  marriages: number;
  facts: number;
  master_sources: number;
  citations: number;
  notes: number;
  media: number;
  places: number;
  tasks: number;
}

/** The open tree as `tree_info` answers it. */
export interface TreeInfo {
  path: string;
  stats: TreeCounts;
  name: string;
  tree_id: string;
  privatized: boolean;
}

export interface WindowTreeState {
  tree: TreeInfo | null;
  revision: number;
  epoch: number;
}

/**
 * How a refresh ended: the same tree is still on show, another tree (or
 * none) now is, a newer refresh overtook it, or `tree_info` failed with
 * another text (the window keeps its state).
 */
export type RefreshOutcome = "same" | "switched" | "stale" | "failed";

export interface WindowTree {
  getState(): WindowTreeState;
  /** Called after every change of the state. */
  subscribe(listener: () => void): Unsubscribe;
  /** Reads `tree_info` and raises the revision, or switches trees. */
  refresh(): Promise<RefreshOutcome>;
  /** Shows `tree` (or no tree) as a new tree: epoch and revision rise. */
  switchTo(tree: TreeInfo | null): void;
  /** Refreshes after every "tree-changed" that concerns this window. */
  followTreeChanges(): Promise<Unsubscribe>;
}

function sameTree(a: TreeInfo | null, b: TreeInfo | null): boolean {
  if (a === null || b === null) return a === b;
  return a.path === b.path && a.tree_id === b.tree_id;
}

export function createWindowTree(): WindowTree {
  let state: WindowTreeState = { tree: null, revision: 0, epoch: 0 };
  let refreshNumber = 0;
  const listeners = new Set<() => void>();

  const publish = (next: WindowTreeState) => {
    state = next;
    for (const listener of [...listeners]) listener();
  };

  // A switch made by the window itself (a tree opened or closed) also
  // outdates every refresh still waiting for its answer.
  const switchTo = (tree: TreeInfo | null) => {
    refreshNumber += 1;
    publish({ tree, revision: state.revision + 1, epoch: state.epoch + 1 });
  };

  const refresh = async (): Promise<RefreshOutcome> => {
    const number = ++refreshNumber;
    try {
      const info = (await invoke("tree_info")) as TreeInfo;
      if (number !== refreshNumber) return "stale";
      if (!sameTree(state.tree, info)) {
        switchTo(info);
        return "switched";
      }
      publish({ ...state, tree: info, revision: state.revision + 1 });
      return "same";
    } catch (failure) {
      if (number !== refreshNumber) return "stale";
      if (!errorText(failure).includes("no tree is open")) return "failed";
      if (state.tree === null) {
        publish({ ...state, revision: state.revision + 1 });
        return "same";
      }
      switchTo(null);
      return "switched";
    }
  };

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    refresh,
    switchTo,
    followTreeChanges: () => listenTreeChanged(() => void refresh()),
  };
}

/** This window's tree, shared by the shell and every component outside it. */
export const windowTree = createWindowTree();

/** The window's tree, revision and epoch; re-renders on every change. */
export function useWindowTree(tracker: WindowTree = windowTree): WindowTreeState {
  return useSyncExternalStore(tracker.subscribe, tracker.getState, tracker.getState);
}
