// Publish and everything it brings (the report builders, the PDF builder and
// viewer) load only when the workspace is first opened.
import { lazy } from "react";

export const PublishWorkspaceLazy = lazy(() => import("./PublishWorkspace").then((module) => ({ default: module.PublishWorkspace })));
