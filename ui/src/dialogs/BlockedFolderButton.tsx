// The way out of a write that Windows' controlled folder access refused: the
// user picks another folder and the suggested path for the same tree name
// in that folder takes the place of the refused one.
import { useState } from "react";
import { chooseFolder, defaultTreePath } from "../api/commands";
import { treeFileStem } from "../treeFiles/treePaths";

/** Part of the back end's text for a write into a protected folder. */
const BLOCKED_FOLDER = "Controlled folder access";

export function isBlockedFolder(error: string | null | undefined): boolean {
  return error?.includes(BLOCKED_FOLDER) ?? false;
}

export interface BlockedFolderButtonProps {
  /** The path that was refused; its tree name is kept. */
  path: string;
  onPath: (path: string) => void;
}

export function BlockedFolderButton({ path, onPath }: BlockedFolderButtonProps) {
  const [failure, setFailure] = useState<string | null>(null);
  const chooseAnotherFolder = async () => {
    setFailure(null);
    try {
      const folder = await chooseFolder();
      if (typeof folder !== "string" || !folder) return;
      onPath(String(await defaultTreePath({ name: treeFileStem(path), folder })));
    } catch (error) {
      setFailure(String(error));
    }
  };
  return (
    <div className="blocked-folder">
      <button type="button" onClick={() => void chooseAnotherFolder()}>
        Choose another folder…
      </button>
      {failure && <p className="field-error">{failure}</p>}
    </div>
  );
}
