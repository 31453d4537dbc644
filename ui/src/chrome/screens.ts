// The one place the shell takes the screens of the Plan, Research Tasks,
// Options, Tree Browser, start-up prompts and record managers from. Each loads lazily, with
// its own styles, the first time it is drawn, so the first screen's
// JavaScript stays small. The shell wraps them in a Suspense boundary.
import { lazy } from "react";
import type { ShellCommands } from "../menus/menuModel";
import type { FileAction } from "../plan/planProps";

export const PlanScreen = lazy(() => import("../plan/PlanView").then((module) => ({ default: module.PlanView })));

export const ResearchTasksScreen = lazy(() =>
  import("../tasks/ResearchTasksView").then((module) => ({ default: module.ResearchTasksView })),
);

export const OptionsScreen = lazy(() => import("../options/OptionsDialog").then((module) => ({ default: module.OptionsDialog })));

export const TreeBrowserScreen = lazy(() =>
  import("../plan/TreeBrowserDialog").then((module) => ({ default: module.TreeBrowserDialog })),
);

export const StartupPromptsScreen = lazy(() =>
  import("../prompts/StartupPrompts").then((module) => ({ default: module.StartupPrompts })),
);

export const FindIndividualScreen = lazy(() =>
  import("../filters/FindIndividualDialog").then((module) => ({ default: module.FindIndividualDialog })),
);

export const SourcesManagerScreen = lazy(() => import("../sources/SourcesManager").then((module) => ({ default: module.SourcesManager })));
export const SourcesWorkspaceScreen = lazy(() => import("../sources/SourcesWorkspace").then((module) => ({ default: module.SourcesWorkspace })));
export const PlacesWorkspaceScreen = lazy(() => import("../places/PlacesWorkspace").then((module) => ({ default: module.PlacesWorkspace })));
export const MediaWorkspaceScreen = lazy(() => import("../media/workspace/MediaWorkspace"));

export const RepositoriesManagerScreen = lazy(() =>
  import("../sources/RepositoriesManager").then((module) => ({ default: module.RepositoriesManager })),
);

export const ManageRelationshipsScreen = lazy(() =>
  import("../relationships/ManageRelationshipsDialog").then((module) => ({ default: module.ManageRelationshipsDialog })),
);

export const ManageFactsScreen = lazy(() => import("../editors/facts/ManageFactsDialog").then((module) => ({ default: module.ManageFactsDialog })));
export const ToolDialogScreen = lazy(() => import("../tools/ToolDialog").then((module) => ({ default: module.ToolDialog })));
export const GedcomExportScreen = lazy(() => import("../export/GedcomExportDialog").then((module) => ({ default: module.GedcomExportDialog })));
export const EditSelectedRecordScreen = lazy(() => import("../editors/records/EditSelectedRecord").then((module) => ({ default: module.EditSelectedRecord })));

/** The workspaces these screens fill, by the shell's workspace id. */
export const WORKSPACE_SCREENS = { plan: PlanScreen, research: ResearchTasksScreen } as const;

/** The Plan page's file actions are the shell commands of the same names. */
export function runFileAction(commands: ShellCommands): (action: FileAction) => void {
  return (action) => {
    const command = commands[action];
    if (command && !command.disabled) command.run();
  };
}

export const ProblemCheckerScreen = lazy(() =>
  import("../problems/ProblemCheckerDialog").then((module) => ({ default: module.ProblemCheckerDialog })),
);

export const DuplicatesScreen = lazy(() =>
  import("../people/duplicates/FindDuplicatesDialog").then((module) => ({ default: module.FindDuplicatesDialog })),
);

export const AddPersonScreen = lazy(() =>
  import("../editors/relatives/AddRelativeDialog").then((module) => ({ default: module.AddRelativeDialog })),
);
