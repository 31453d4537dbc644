// The one place the shell takes the screens of the Plan, Research Tasks,
// Options, Tree Browser, start-up prompts and record managers from. Each loads lazily, with
// its own styles, so the first screen's JavaScript stays small: a workspace
// the first time it is drawn, a dialog once the page is idle (a dialog's
// first field takes the keys typed right after its command). The shell
// wraps them in a Suspense boundary.
import { lazy } from "react";
import { lazyDialog, lazyScreen } from "../kit/lazyScreen";
import type { ShellCommands } from "../menus/menuModel";
import type { FileAction } from "../plan/planProps";

export const PlanScreen = lazy(() => import("../plan/PlanView").then((module) => ({ default: module.PlanView })));

export const ResearchTasksScreen = lazy(() =>
  import("../tasks/ResearchTasksView").then((module) => ({ default: module.ResearchTasksView })),
);

export const OptionsScreen = lazyDialog(() => import("../options/OptionsDialog").then((module) => module.OptionsDialog), "Options");

export const TreeBrowserScreen = lazyDialog(() => import("../plan/TreeBrowserDialog").then((module) => module.TreeBrowserDialog), "Tree Browser");

export const StartupPromptsScreen = lazyScreen(() => import("../prompts/StartupPrompts").then((module) => module.StartupPrompts));

export const FindIndividualScreen = lazyDialog(() => import("../filters/FindIndividualDialog").then((module) => module.FindIndividualDialog), "Find Individual");

export const SourcesManagerScreen = lazyDialog(() => import("../sources/SourcesManager").then((module) => module.SourcesManager), "Sources");
export const SourcesWorkspaceScreen = lazy(() => import("../sources/SourcesWorkspace").then((module) => ({ default: module.SourcesWorkspace })));
export const PlacesWorkspaceScreen = lazy(() => import("../places/PlacesWorkspace").then((module) => ({ default: module.PlacesWorkspace })));
export const MediaWorkspaceScreen = lazy(() => import("../media/workspace/MediaWorkspace"));

export const RepositoriesManagerScreen = lazyDialog(() => import("../sources/RepositoriesManager").then((module) => module.RepositoriesManager), "Repositories");

export const ManageRelationshipsScreen = lazyDialog(() => import("../relationships/ManageRelationshipsDialog").then((module) => module.ManageRelationshipsDialog), "Manage Relationships");

export const ManageFactsScreen = lazyDialog(() => import("../editors/facts/ManageFactsDialog").then((module) => module.ManageFactsDialog), "Manage Facts");
export const ToolDialogScreen = lazyDialog(() => import("../tools/ToolDialog").then((module) => module.ToolDialog));
export const GedcomExportScreen = lazyDialog(() => import("../export/GedcomExportDialog").then((module) => module.GedcomExportDialog), "Export GEDCOM");
export const EditSelectedRecordScreen = lazyDialog(() => import("../editors/records/EditSelectedRecord").then((module) => module.EditSelectedRecord));

/** The workspaces these screens fill, by the shell's workspace id. */
export const WORKSPACE_SCREENS = { plan: PlanScreen, research: ResearchTasksScreen } as const;

/** The Plan page's file actions are the shell commands of the same names. */
export function runFileAction(commands: ShellCommands): (action: FileAction) => void {
  return (action) => {
    const command = commands[action];
    if (command && !command.disabled) command.run();
  };
}

export const ProblemCheckerScreen = lazyDialog(() => import("../problems/ProblemCheckerDialog").then((module) => module.ProblemCheckerDialog), "Check for Problems");

export const DuplicatesScreen = lazyDialog(() => import("../people/duplicates/FindDuplicatesDialog").then((module) => module.FindDuplicatesDialog), "Find Duplicate People");

