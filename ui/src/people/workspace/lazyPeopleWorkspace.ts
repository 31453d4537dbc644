// The People workspace as the shell mounts it: loaded with its screens only
// when it is first shown, so the first page load stays small. Render it
// inside a <Suspense> boundary.
import { lazy } from "react";

export const PeopleWorkspaceLazy = lazy(() => import("./PeopleWorkspace"));
export type { PeopleWorkspaceProps, PeopleTreeInfo } from "./PeopleWorkspace";
