// The Migration workspace: brings a tree from another program into a new
// tree document, in the layout of the interface on show. It works with or
// without a tree open; the imported tree opens in this window.
import type { TreeInfo } from "../api/windowTree";
import { useIsModernInterface } from "../kit/interface";
import { ClassicMigration } from "./ClassicMigration";
import { ModernMigration } from "./ModernMigration";
import { useMigration, type ImportRequest } from "./useMigration";
import "./migration.css";

export interface MigrationWorkspaceProps {
  /** Hears of the tree the import opened. */
  onOpened: (tree: TreeInfo) => void;
  /** A file the program was asked to import: it is previewed at once. */
  importRequest?: ImportRequest | null;
}

export default function MigrationWorkspace({ onOpened, importRequest = null }: MigrationWorkspaceProps) {
  const modern = useIsModernInterface();
  const state = useMigration(onOpened, importRequest);
  return modern ? <ModernMigration state={state} /> : <ClassicMigration state={state} />;
}
