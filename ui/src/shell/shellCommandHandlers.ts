// What the shell's commands do in the window: open the shell's dialogs,
// save, undo and redo with a status line, move in the person history,
// change workspace, privatize or close the tree, store a preference and
// work the windows. The application root hands in the state they change.
import {
  chooseTreePath,
  closeAllWindows,
  closeTree,
  closeWindow,
  minimizeWindow,
  openWindow,
  redo,
  saveTree,
  setPrivatized,
  undo,
  zoomWindow,
} from "../api/commands";
import type { ActionState } from "../api/hooks";
import { windowTree } from "../api/windowTree";
import { setPreferences } from "../prefs/store";
import type { ShellActions } from "./shellCommands";
import type { OpenDialog } from "./ShellDialogs";
import type { WorkspaceId } from "./workspaces";

const WINDOW_CALLS = {
  minimize_window: minimizeWindow,
  zoom_window: zoomWindow,
  close_window: closeWindow,
  close_all_windows: closeAllWindows,
} as const;

/** The window state the commands change, as the application root keeps it. */
export interface ShellControls {
  /** Runs the commands' back-end calls, keeping busy and the failure. */
  action: ActionState;
  refresh: () => Promise<void>;
  setStatus: (message: string) => void;
  openDialog: (dialog: OpenDialog) => void;
  /** Goes to a workspace as the user's own move. */
  goTo: (workspace: WorkspaceId) => void;
  /** Shows a workspace without counting as the user's move. */
  showWorkspace: (workspace: WorkspaceId) => void;
  setSubview: (subview: "tree" | "person") => void;
  /** Selects the person a number of steps back or forward in the history. */
  moveInHistory: (step: number) => void;
  /** The library workspace last on show. */
  library: WorkspaceId;
  openPalette: () => void;
  /** The couple beside the selected person, null without one. */
  coupleShown: () => number | null;
}

// Undo and redo name the change they took back or made again.
const historyStep = (shell: ShellControls, command: "undo" | "redo", done: string, nothing: string) =>
  void shell.action
    .run(async () => {
      const label = await (command === "undo" ? undo() : redo());
      shell.setStatus(typeof label === "string" && label ? `${done}${label}` : nothing);
    })
    .then(() => shell.refresh());

export function shellCommandHandlers(shell: ShellControls): ShellActions {
  return {
    openTreeFile: (mode) => shell.openDialog({ kind: "tree-file", mode }),
    save: () =>
      void shell.action.run(async () => {
        await saveTree();
        shell.setStatus(`Saved and checkpointed ${windowTree.getState().tree?.name ?? ""}`);
      }),
    undo: () => historyStep(shell, "undo", "Undid: ", "Nothing to undo"),
    redo: () => historyStep(shell, "redo", "Redid: ", "Nothing to redo"),
    find: () => shell.openDialog({ kind: "search" }),
    back: () => shell.moveInHistory(-1),
    forward: () => shell.moveInHistory(1),
    privatize: () =>
      void shell.action.run(() => setPrivatized({ on: !(windowTree.getState().tree?.privatized ?? false) })).then(() => shell.refresh()),
    close: () =>
      void shell.action.run(async () => {
        await closeTree();
        if (windowTree.getState().tree) windowTree.switchTo(null);
        shell.showWorkspace("plan");
      }),
    goTo: shell.goTo,
    peopleSubview: (next) => {
      shell.setSubview(next);
      shell.goTo("people");
    },
    viewLibrary: () => shell.goTo(shell.library),
    storePreference: (changes) => void shell.action.run(() => setPreferences(changes)),
    newWindow: () => void shell.action.run(() => openWindow({ sameTree: true })),
    openInNewWindow: () =>
      void shell.action.run(async () => {
        const path = await chooseTreePath({ save: false, defaultName: null });
        if (typeof path === "string" && path) await openWindow({ path, sameTree: false });
      }),
    windowCall: (command) => void WINDOW_CALLS[command]().catch(() => {}),
    options: () => shell.openDialog({ kind: "options" }),
    treeBrowser: () => shell.openDialog({ kind: "tree-browser" }),
    duplicates: () => shell.openDialog({ kind: "duplicates" }),
    addPerson: () => {
      shell.goTo("people");
      shell.openDialog({ kind: "add-person" });
    },
    palette: () => shell.openPalette(),
    recordDialog: (kind) => shell.openDialog(kind === "edit-relationship" ? { kind, relationshipId: shell.coupleShown() } : { kind }),
    calculator: (calculator) => shell.openDialog({ kind: "calculator", calculator }),
    fileWorkflow: (workflow) => shell.openDialog({ kind: "file-workflow", workflow }),
    tool: (tool) => shell.openDialog({ kind: "tool", tool }),
    problemChecker: () => shell.openDialog({ kind: "problem-checker" }),
  };
}
