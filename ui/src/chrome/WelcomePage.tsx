// The modern interface's page for a window without a tree (outside the Plan
// and Migration workspaces): ways to start and the recent trees.
import type { RecentTree, ShellCommands } from "../menus/menuModel";

export interface WelcomePageProps {
  commands: ShellCommands;
  recentTrees: readonly RecentTree[];
  /** Opens a recent tree as the Open Recent menu does. */
  openRecent: (path: string) => void;
}

const ACTIONS = [
  ["new", "New tree…"],
  ["open", "Open tree…"],
  ["migrate", "Import GEDCOM or Family Tree Maker…"],
  ["tree-browser", "Tree Browser…"],
  ["restore", "Restore backup…"],
] as const;

export function WelcomePage({ commands, recentTrees, openRecent }: WelcomePageProps) {
  return (
    <div className="m-welcome">
      <h1>No family tree open</h1>
      <p>Create a tree, open one from this computer, or import records from another program.</p>
      <div className="m-welcome__actions">
        {ACTIONS.map(([id, label]) => (
          <button
            key={id}
            type="button"
            className={id === "new" ? "primary" : undefined}
            disabled={!commands[id] || commands[id]!.disabled}
            onClick={() => commands[id]?.run()}
          >
            {label}
          </button>
        ))}
      </div>
      <section aria-labelledby="welcome-recent">
        <h2 id="welcome-recent">Recent trees</h2>
        {recentTrees.length === 0 ? (
          <p className="hint">Trees you open will appear here.</p>
        ) : (
          <ul className="m-welcome__recent">
            {recentTrees.map((tree) => (
              <li key={tree.path}>
                <button type="button" title={tree.path} disabled={!tree.exists} onClick={() => openRecent(tree.path)}>
                  <span>{tree.name || tree.path}</span>
                  <small>{tree.path}</small>
                  {!tree.exists && <span className="warning">File not found</span>}
                </button>
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}
