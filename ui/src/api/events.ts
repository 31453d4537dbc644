// The back end's events as the screens follow them: each subscription reads
// the payload the way the page needs it and drops what is meant for another
// window. Each resolves with its stop function once it is registered.
import { currentWindowLabel, subscribe, type Unsubscribe } from "./bridge";

/** What "tree-changed" carries: the windows that show the changed tree. */
export interface TreeChangedPayload {
  windows?: string[];
}

/** True when a "tree-changed" payload concerns the window `label`. */
export function treeChangeConcerns(payload: TreeChangedPayload | null | undefined, label = currentWindowLabel()): boolean {
  const windows = payload?.windows;
  return !Array.isArray(windows) || windows.includes(label);
}

export function listenTreeChanged(callback: () => void): Promise<Unsubscribe> {
  return subscribe<TreeChangedPayload | null>("tree-changed", (payload) => {
    if (treeChangeConcerns(payload)) callback();
  });
}

export function listenWindowsChanged(callback: () => void): Promise<Unsubscribe> {
  return subscribe("windows-changed", () => callback());
}

export function listenMenuCommand(callback: (id: string) => void): Promise<Unsubscribe> {
  return subscribe<{ window?: string; id?: string } | null>("menu-command", (payload) => {
    if (payload && payload.window === currentWindowLabel() && typeof payload.id === "string") callback(payload.id);
  });
}

/** An update's download or installation, as "update-progress" carries it. */
export interface UpdateProgress {
  version: string;
  phase: "downloading" | "installing";
  received: number;
  total: number | null;
}

export function listenUpdateProgress(callback: (progress: UpdateProgress | null) => void): Promise<Unsubscribe> {
  return subscribe<UpdateProgress | null>("update-progress", (payload) => callback(payload ?? null));
}

export function listenUpdateReveal(callback: (progress: UpdateProgress) => void): Promise<Unsubscribe> {
  return subscribe<UpdateProgress | null>("update-progress-reveal", (payload) => {
    if (payload) callback(payload);
  });
}

export function listenOpenError(callback: () => void): Promise<Unsubscribe> {
  return subscribe("open-error", () => callback());
}

/** A later start handed the program a file to import: the page asks for it with `startup_import`. */
export function listenOpenImport(callback: () => void): Promise<Unsubscribe> {
  return subscribe("open-import", () => callback());
}

/** Files dragged over the window, merged from the four drag events. */
export type DragDropEvent =
  | { type: "enter"; paths: string[] }
  | { type: "over" }
  | { type: "drop"; paths: string[] }
  | { type: "leave" };

function pathsOf(payload: unknown): string[] {
  const paths = (payload as { paths?: unknown } | null)?.paths;
  return Array.isArray(paths) ? paths.filter((path): path is string => typeof path === "string") : [];
}

/** The four drag events at once; one stop function removes all four. */
export async function listenDragDrop(callback: (event: DragDropEvent) => void): Promise<Unsubscribe> {
  const stops = await Promise.all([
    subscribe("drag-enter", (payload) => callback({ type: "enter", paths: pathsOf(payload) })),
    subscribe("drag-over", () => callback({ type: "over" })),
    subscribe("drag-drop", (payload) => callback({ type: "drop", paths: pathsOf(payload) })),
    subscribe("drag-leave", () => callback({ type: "leave" })),
  ]);
  return () => stops.forEach((stop) => stop());
}
