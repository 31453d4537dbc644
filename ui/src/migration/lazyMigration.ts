// The Migration workspace and the calculators as the shell mounts them:
// loaded only when first shown, so the first page load stays small. Render
// them inside a <Suspense> boundary.
import { lazy } from "react";

export const MigrationWorkspaceLazy = lazy(() => import("./MigrationWorkspace"));
export const CalculatorDialogLazy = lazy(() => import("./CalculatorDialog"));
export const FileWorkflowDialogLazy = lazy(() => import("./FileWorkflowDialog"));
