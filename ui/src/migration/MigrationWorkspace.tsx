// The Migration workspace: brings a tree from another program into a new
// tree document, in the layout of the interface on show. It works with or
// without a tree open; the imported tree opens in this window.
import type { TreeInfo } from "../api/windowTree";
import { useIsModernInterface } from "../kit/interface";
import { ClassicMigration } from "./ClassicMigration";
import { ModernMigration } from "./ModernMigration";
import { useMigration } from "./useMigration";
import "./migration.css";

export interface MigrationWorkspaceProps {
  /** Hears of the tree the import opened. */
  onOpened: (tree: TreeInfo) => void;
}

export default function MigrationWorkspace({ onOpened }: MigrationWorkspaceProps) {
  const modern = useIsModernInterface();
  const state = useMigration(onOpened);
  return modern ? <ModernMigration state={state} /> : <ClassicMigration state={state} />;
}
