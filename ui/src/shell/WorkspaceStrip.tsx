// The workspace strip: the tree button and one tab per main workspace.
import type { ShellCommands } from "../menus/menuModel";
import type { TreeInfo } from "../api/windowTree";
import { Icon } from "../kit/Icon";
import { MAIN_WORKSPACES, WORKSPACE_LABELS, type WorkspaceId } from "./workspaces";

export interface WorkspaceStripProps {
  tree: TreeInfo | null;
  /** False while the window's first reading of its tree is on its way: no tree is claimed either way. */
  treeKnown?: boolean;
  workspace: WorkspaceId;
  commands: ShellCommands;
}

export function WorkspaceStrip({ tree, treeKnown = true, workspace, commands }: WorkspaceStripProps) {
  const run = (id: string) => commands[id]?.run();
  const treeTitle = tree
    ? tree.privatized
      ? `${tree.path} — privatized (File → Privatize File)`
      : tree.path
    : treeKnown
      ? "No tree open — use Plan or File → Open"
      : undefined;
  return (
    <nav className="workspace-strip" aria-label="Workspaces">
      <button
        type="button"
        className="tree-button"
        title={treeTitle}
        aria-label={tree || treeKnown ? undefined : "Tree"}
        onClick={() => run("view-plan")}
      >
        <span className="tree-button-name">{tree ? tree.name : treeKnown ? "No tree open" : ""}</span> <span aria-hidden="true">⌄</span>
      </button>
      {MAIN_WORKSPACES.map((id, index) => (
        <button
          key={id}
          type="button"
          className="workspace-tab"
          title={`${WORKSPACE_LABELS[id]} (Ctrl+${index + 1})`}
          aria-current={workspace === id ? "page" : undefined}
          onClick={() => run(`view-${id}`)}
        >
          <Icon name={id} /> {WORKSPACE_LABELS[id]}
        </button>
      ))}
      {(workspace === "research" || workspace === "migration") && (
        <span className="workspace-current" aria-current="page">
          {WORKSPACE_LABELS[workspace]}
        </span>
      )}
    </nav>
  );
}
