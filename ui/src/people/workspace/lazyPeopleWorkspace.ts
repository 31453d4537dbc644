// The People workspace as the shell mounts it: loaded with its screens only
// when it is first shown, so the first page load stays small. Render it
// inside a <Suspense> boundary. The modern person subview is the profile.
import { lazy } from "react";

export const PeopleWorkspaceLazy = lazy(() => import("./PeopleWorkspace").then((module) => ({ default: module.PeopleWorkspace })));
export const PersonProfileLazy = lazy(() => import("../profile/PersonProfile").then((module) => ({ default: module.PersonProfile })));
