// The Migration workspace and the calculators as the shell mounts them:
// left out of the first page load (the dialogs' code is fetched once
// the page is idle). Render them inside a <Suspense> boundary.
import { lazy } from "react";
import { lazyDialog } from "../kit/lazyScreen";

export const MigrationWorkspaceLazy = lazy(() => import("./MigrationWorkspace"));
export const CalculatorDialogLazy = lazyDialog(() => import("./CalculatorDialog").then((module) => module.default));
export const FileWorkflowDialogLazy = lazyDialog(() => import("./FileWorkflowDialog").then((module) => module.default));
