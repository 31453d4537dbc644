// The four destinations of the modern top bar and the breadcrumbs the shell
// gives its pages.
import type { Platform } from "../kit/shortcuts";

export interface Destination {
  id: "home" | "tree" | "library" | "publish";
  label: string;
  command: string;
  keys: string;
}

export const DESTINATIONS: readonly Destination[] = [
  { id: "home", label: "Home", command: "view-plan", keys: "1" },
  { id: "tree", label: "Tree", command: "view-tree", keys: "2" },
  { id: "library", label: "Library", command: "view-library", keys: "3–5" },
  { id: "publish", label: "Publish", command: "view-publish", keys: "6" },
];

/** The destination a workspace belongs to; research and migration have none. */
export function destinationOf(workspace: string): Destination["id"] | null {
  if (workspace === "plan") return "home";
  if (workspace === "people") return "tree";
  if (workspace === "sources" || workspace === "places" || workspace === "media") return "library";
  if (workspace === "publish") return "publish";
  return null;
}

export function destinationTitle(destination: Destination, platform: Platform): string {
  return `${destination.label} (${platform === "apple" ? "⌘" : "Ctrl+"}${destination.keys})`;
}

export interface Crumb {
  label: string;
  command?: string;
}

export function breadcrumbFor(workspace: string, subview: string, personName: string | null): Crumb[] | null {
  if (workspace === "people" && subview === "person" && personName) return [{ label: "Tree", command: "view-tree" }, { label: personName }];
  if (workspace === "research") return [{ label: "Home", command: "view-plan" }, { label: "Research tasks" }];
  if (workspace === "migration") return [{ label: "Home", command: "view-plan" }, { label: "Import a tree" }];
  return null;
}
