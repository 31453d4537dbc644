// The Plan page of a window without a tree: how to start, and the recent
// trees, each opened in place; a missing one can only be removed.
import { invoke } from "../api/bridge";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import type { TreeInfo } from "../api/windowTree";
import { ErrorBanner } from "../kit/ErrorBanner";
import type { FileAction } from "./PlanView";

interface RecentTree {
  path: string;
  name: string;
  exists: boolean;
  opened_at?: number | null;
}

export interface WelcomeHomeProps {
  onFileAction: (action: FileAction) => void;
  onOpened?: (info: TreeInfo) => void;
  onRecentChanged?: () => void;
}

export function WelcomeHome({ onFileAction, onOpened, onRecentChanged }: WelcomeHomeProps) {
  const recent = useCommandQuery<RecentTree[]>("recent_trees");
  const action = useCommandAction();
  const open = (path: string) =>
    void action.run(() => invoke("open_tree", { path })).then((info) => {
      onRecentChanged?.();
      if (info) onOpened?.(info as TreeInfo);
    });
  const remove = (path: string) =>
    void action.run(() => invoke("remove_recent_tree", { path })).then(() => {
      recent.refresh();
      onRecentChanged?.();
    });
  const button = (id: FileAction, label: string, primary = false) => (
    <button type="button" className={primary ? "primary" : undefined} onClick={() => onFileAction(id)}>
      {label}
    </button>
  );
  return (
    <div className="m-home m-home--welcome">
      <h1 className="m-home__title">Welcome to Quorvel</h1>
      <p className="m-home__lead">
        Family trees are kept as files on this computer. Start a new one, or open, import or restore a tree you already have.
      </p>
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      <section aria-labelledby="welcome-start-title">
        <h2 id="welcome-start-title">Start a new tree</h2>
        <p>
          Give the tree a name and choose where its file is kept; then add the first person. To bring in a GEDCOM or Family
          Tree Maker file, import it instead.
        </p>
        <div className="m-home__actions">
          {button("new", "Start a new tree…", true)}
          {button("open", "Open…")}
          {button("migrate", "Import…")}
          {button("restore", "Restore…")}
          {button("tree-browser", "Tree Browser…")}
        </div>
      </section>
      <section aria-labelledby="welcome-recent-title">
        <h2 id="welcome-recent-title">Recent trees</h2>
        <ErrorBanner error={recent.error} />
        {recent.data && recent.data.length === 0 && <p className="hint">Trees you open appear here.</p>}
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
      </section>
    </div>
  );
}
