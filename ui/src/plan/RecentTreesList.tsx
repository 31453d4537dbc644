// The recent trees of the Plan page in both layouts: each opens in place;
// a missing one is shown, never opened, and can be removed from the list.
import { openTree, removeRecentTree } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import type { TreeInfo } from "../api/windowTree";
import { ErrorBanner } from "../kit/ErrorBanner";

interface RecentTree {
  path: string;
  name: string;
  exists: boolean;
}

export interface RecentTreesListProps {
  emptyText: string;
  onOpened?: (info: TreeInfo) => void;
  onRecentChanged?: () => void;
}

export function RecentTreesList({ emptyText, onOpened, onRecentChanged }: RecentTreesListProps) {
  const recent = useCommandQuery<RecentTree[]>("recent_trees");
  const action = useCommandAction();
  const open = (path: string) =>
    void action.run(() => openTree({ path })).then((info) => {
      onRecentChanged?.();
      if (info) onOpened?.(info as TreeInfo);
    });
  const remove = (path: string) =>
    void action.run(() => removeRecentTree({ path })).then(() => {
      recent.refresh();
      onRecentChanged?.();
    });
  return (
    <>
      <ErrorBanner error={recent.error ?? action.error} onDismiss={action.error ? action.clearError : undefined} />
      {recent.data && recent.data.length === 0 && <p className="hint">{emptyText}</p>}
      <ul className="m-home__recent">
        {(recent.data ?? []).map((tree) => (
          <li key={tree.path}>
            {tree.exists ? (
              <button type="button" className="link-button" disabled={action.busy} onClick={() => open(tree.path)}>
                {tree.name || tree.path}
              </button>
            ) : (
              <span>{tree.name || tree.path}</span>
            )}
            <small className="muted"> {tree.path}</small>
            {!tree.exists && (
              <>
                <span className="warning"> File not found — it may have been moved, renamed or deleted.</span>{" "}
                <button type="button" className="link-button" onClick={() => remove(tree.path)}>
                  Remove from list
                </button>
              </>
            )}
          </li>
        ))}
      </ul>
    </>
  );
}
