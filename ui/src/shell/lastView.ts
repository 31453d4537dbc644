// The last view of a tree: the workspace and the person on show, kept in
// the tree's UI setting "view.last" so that the tree opens again where the
// user left it.
import { getPerson, uiSettingGet, uiSettingSet } from "../api/commands";
import type { TreeInfo } from "../api/windowTree";
import { isRestorableWorkspace, type WorkspaceId } from "./workspaces";

const LAST_VIEW_SETTING = "view.last";

interface LastView {
  workspace: WorkspaceId;
  personId: number;
}

function parseLastView(text: unknown): LastView | null {
  if (typeof text !== "string") return null;
  try {
    const value = JSON.parse(text) as { workspace?: unknown; personId?: unknown };
    if (isRestorableWorkspace(value.workspace) && typeof value.personId === "number")
      return { workspace: value.workspace, personId: value.personId };
  } catch {
    // An unreadable last view is no last view.
  }
  return null;
}

/**
 * The tree's stored last view when it can be shown again: a tree with
 * persons, a workspace it may name and a person that still exists; else null.
 */
export async function validLastView(info: TreeInfo | null): Promise<LastView | null> {
  if (!info || info.stats.persons < 1) return null;
  const last = parseLastView(await uiSettingGet({ name: LAST_VIEW_SETTING }).catch(() => null));
  if (!last) return null;
  const found = await getPerson({ id: last.personId }).then(
    () => true,
    () => false,
  );
  return found ? last : null;
}

/** Keeps the view on show; a failure only loses the next restore. */
export function storeLastView(view: LastView): void {
  uiSettingSet({ name: LAST_VIEW_SETTING, value: JSON.stringify(view) }).catch(() => {});
}
