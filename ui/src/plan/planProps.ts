// What the Plan workspace is given by the shell, in either interface: the
// window's tree, the people to offer and the file actions it asks the shell
// to carry out by name.
import type { TreeInfo } from "../api/windowTree";
import type { ResolvedTarget } from "../records/taskView";

export type FileAction =
  | "new"
  | "open"
  | "tree-browser"
  | "migrate"
  | "restore"
  | "backup"
  | "save-as"
  | "export"
  | "privatize"
  | "close"
  | "view-tree"
  | "person-add";

export interface PlanViewProps {
  tree: TreeInfo | null;
  revision: number;
  backupsRevision?: number;
  selectedPersonId?: number | null;
  personName?: string | null;
  recentPeople?: readonly { id: number; name: string }[];
  onOpened?: (info: TreeInfo) => void;
  onFileAction: (action: FileAction) => void;
  onRecentChanged?: () => void;
  onPerson?: (id: number) => void;
  onRecord?: (resolved: ResolvedTarget) => void;
  /** Opens the Research Tasks workspace on every task of the tree, as the Research section lists them. */
  onAllTasks?: () => void;
}
