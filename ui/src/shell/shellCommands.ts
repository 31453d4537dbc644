// The shell's command table: every action of the chrome under a kebab-case
// id with the rule that disables it. Menus, shortcuts, buttons and the Plan
// view run these by id; a disabled or unknown id does nothing.
import type { ShellCommand, ShellCommands } from "../menus/menuModel";
import type { Preferences } from "../prefs/table";
import { THEMES } from "../theme/themes";
import type { TreeFileMode } from "../dialogs/TreeFileDialog";
import type { CalculatorKind } from "../migration/CalculatorDialog";
import type { FileWorkflow } from "../migration/FileWorkflowDialog";
import type { ToolId } from "../tools/ToolDialog";
import { WORKSPACE_IDS, type WorkspaceId } from "./workspaces";

/** The state the disabled rules read. */
export interface ShellFacts {
  busy: boolean;
  hasTree: boolean;
  privatized: boolean;
  backendAvailable: boolean;
  interfaceKind: "modern" | "classic";
  selectedPerson: number | null;
  /** The couple relationship Edit Relationship opens, null without one. */
  coupleOnShow: number | null;
  depths: { undo: number; redo: number };
  canGoBack: boolean;
  canGoForward: boolean;
}

/** What the commands do. */
export interface ShellActions {
  openTreeFile: (mode: TreeFileMode) => void;
  save: () => void;
  undo: () => void;
  redo: () => void;
  find: () => void;
  back: () => void;
  forward: () => void;
  privatize: () => void;
  close: () => void;
  goTo: (workspace: WorkspaceId) => void;
  peopleSubview: (subview: "tree" | "person") => void;
  viewLibrary: () => void;
  storePreference: (changes: Partial<Preferences>) => void;
  newWindow: () => void;
  openInNewWindow: () => void;
  windowCall: (command: "minimize_window" | "zoom_window" | "close_window" | "close_all_windows") => void;
  options: () => void;
  treeBrowser: () => void;
  duplicates: () => void;
  /** Goes to People and asks for a new person unrelated to anyone. */
  addPerson: () => void;
  palette: () => void;
  /** Opens one of the record manager dialogs. */
  recordDialog: (kind: RecordDialogKind) => void;
  calculator: (kind: CalculatorKind) => void;
  /** Opens the dialog of one of the File menu's workflows. */
  fileWorkflow: (workflow: FileWorkflow) => void;
  /** Opens one of the Tools dialogs. */
  tool: (id: ToolId) => void;
  problemChecker: () => void;
}

const TOOL_IDS: ToolId[] = [
  "find-replace",
  "historical-events",
  "convert-names",
  "sort-children",
  "compact-file",
  "user-information",
  "references",
  "spell-check",
  "resolve-places",
];

export type RecordDialogKind =
  | "find-individual"
  | "manage-sources"
  | "manage-repositories"
  | "manage-relationships"
  | "manage-facts"
  | "edit-person"
  | "edit-relationship"
  | "export";

export function buildShellCommands(facts: ShellFacts, actions: ShellActions): ShellCommands {
  const { busy, hasTree, privatized, backendAvailable } = facts;
  const noTree = !hasTree;
  const command = (run: () => void, disabled: boolean): ShellCommand => ({ run, disabled });
  const table: Record<string, ShellCommand> = {
    new: command(() => actions.openTreeFile("new"), busy),
    open: command(() => actions.openTreeFile("open"), busy),
    "save-as": command(() => actions.openTreeFile("save-as"), busy || noTree),
    save: command(actions.save, noTree || busy),
    undo: command(actions.undo, noTree || privatized || facts.depths.undo === 0 || busy),
    redo: command(actions.redo, noTree || privatized || facts.depths.redo === 0 || busy),
    find: command(actions.find, noTree || busy),
    back: command(actions.back, noTree || !facts.canGoBack),
    forward: command(actions.forward, noTree || !facts.canGoForward),
    privatize: command(actions.privatize, noTree || busy),
    close: command(actions.close, noTree || busy),
    migrate: command(() => actions.goTo("migration"), busy),
    tasks: command(() => actions.goTo("research"), noTree),
    "problem-checker": command(actions.problemChecker, noTree || busy || privatized),
    "interface-modern": command(() => actions.storePreference({ "general.interface": "modern" }), busy),
    "interface-classic": command(() => actions.storePreference({ "general.interface": "classic" }), busy),
    "spacing-comfortable": command(() => actions.storePreference({ "general.interfaceDensity": "comfortable" }), busy),
    "spacing-compact": command(() => actions.storePreference({ "general.interfaceDensity": "compact" }), busy),
    "view-tree": command(() => actions.peopleSubview("tree"), false),
    "view-profile": command(() => actions.peopleSubview("person"), noTree || facts.selectedPerson === null),
    "view-library": command(actions.viewLibrary, false),
    "window-new": command(actions.newWindow, !backendAvailable || busy),
    "open-new-window": command(actions.openInNewWindow, !backendAvailable || busy),
    "window-minimize": command(() => actions.windowCall("minimize_window"), !backendAvailable),
    "window-zoom": command(() => actions.windowCall("zoom_window"), !backendAvailable),
    "window-close": command(() => actions.windowCall("close_window"), !backendAvailable),
    "window-close-all": command(() => actions.windowCall("close_all_windows"), !backendAvailable),
    options: command(actions.options, busy),
    "tree-browser": command(actions.treeBrowser, !backendAvailable || busy),
    "person-add": command(actions.addPerson, noTree || privatized || busy),
    "person-duplicates": command(actions.duplicates, noTree || privatized || busy),
    palette: command(actions.palette, facts.interfaceKind !== "modern"),
    "find-individual": command(() => actions.recordDialog("find-individual"), noTree || busy),
    "manage-sources": command(() => actions.recordDialog("manage-sources"), noTree || busy),
    "manage-repositories": command(() => actions.recordDialog("manage-repositories"), noTree || busy),
    "manage-relationships": command(() => actions.recordDialog("manage-relationships"), noTree || privatized || busy),
    "manage-facts": command(() => actions.recordDialog("manage-facts"), noTree || privatized || busy),
    export: command(() => actions.recordDialog("export"), noTree || busy),
    "edit-person": command(() => actions.recordDialog("edit-person"), noTree || privatized || busy || facts.selectedPerson === null),
    "edit-relationship": command(() => actions.recordDialog("edit-relationship"), noTree || privatized || busy || facts.coupleOnShow === null),
    backup: command(() => actions.fileWorkflow("backup"), busy || noTree),
    restore: command(() => actions.fileWorkflow("restore"), busy),
    merge: command(() => actions.fileWorkflow("merge"), busy || noTree || privatized),
    "date-calculator": command(() => actions.calculator("date"), false),
    "relationship-calculator": command(() => actions.calculator("relationship"), noTree),
    "soundex-calculator": command(() => actions.calculator("soundex"), false),
  };
  for (const theme of THEMES)
    table[`theme-${theme.id}`] = command(() => actions.storePreference({ "general.theme": theme.id }), busy);
  // Find and Replace only reads until its preview is applied; the others
  // change or show what a privatized view hides.
  for (const tool of TOOL_IDS)
    table[tool] = command(() => actions.tool(tool), noTree || busy || (tool !== "find-replace" && privatized));
  for (const workspace of WORKSPACE_IDS) table[`view-${workspace}`] = command(() => actions.goTo(workspace), false);
  return table;
}
