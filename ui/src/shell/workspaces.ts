// The window's workspaces: the six main ones with their tabs, then the two
// reached only through commands.
import { MAIN_WORKSPACE_IDS } from "../kit/shortcuts";

export type MainWorkspaceId = (typeof MAIN_WORKSPACE_IDS)[number];
export type WorkspaceId = MainWorkspaceId | "research" | "migration";

export const WORKSPACE_LABELS: Readonly<Record<WorkspaceId, string>> = {
  plan: "Plan",
  people: "People",
  places: "Places",
  media: "Media",
  sources: "Sources",
  publish: "Publish",
  research: "Research Tasks",
  migration: "Migration",
};

export const MAIN_WORKSPACES: readonly MainWorkspaceId[] = MAIN_WORKSPACE_IDS;
export const WORKSPACE_IDS: readonly WorkspaceId[] = [...MAIN_WORKSPACE_IDS, "research", "migration"];

function isWorkspaceId(value: unknown): value is WorkspaceId {
  return typeof value === "string" && (WORKSPACE_IDS as readonly string[]).includes(value);
}

/** The workspaces a stored last view may name. */
export function isRestorableWorkspace(value: unknown): value is WorkspaceId {
  return isWorkspaceId(value) && value !== "migration";
}
