// The file workflows of the File menu that run in a dialog of their own:
// backing the tree up, restoring a backup, and merging a GEDCOM file.
import type { TreeInfo } from "../api/windowTree";
import { BackupDialog } from "./BackupDialog";
import { MergeDialog } from "./MergeDialog";
import { RestoreDialog } from "./RestoreDialog";
import "./migration.css";

export type FileWorkflow = "backup" | "restore" | "merge";

export interface FileWorkflowDialogProps {
  workflow: FileWorkflow;
  tree: TreeInfo | null;
  revision: number;
  onClose: () => void;
  /** Hears of the tree a restore opened. */
  onOpened: (tree: TreeInfo) => void;
  onDuplicates: () => void;
}

export default function FileWorkflowDialog({ workflow, tree, revision, onClose, onOpened, onDuplicates }: FileWorkflowDialogProps) {
  if (workflow === "backup") return <BackupDialog tree={tree} revision={revision} onClose={onClose} />;
  if (workflow === "restore") return <RestoreDialog tree={tree} onClose={onClose} onOpened={onOpened} />;
  return <MergeDialog tree={tree} revision={revision} onClose={onClose} onDuplicates={onDuplicates} />;
}
