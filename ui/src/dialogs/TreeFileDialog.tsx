// The tree file dialog: creates a new tree, opens one, or saves the open tree
// under a new path. Until the user edits the path, the dialog suggests the
// default location for the tree's name.
import { useEffect, useRef, useState, type FormEvent } from "react";
import { defaultTreePath, newTree, openTree, saveTreeAs } from "../api/commands";
import { useCommandAction } from "../api/hooks";
import type { TreeInfo } from "../api/windowTree";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { BlockedFolderButton, isBlockedFolder } from "./BlockedFolderButton";
import { TreePathField } from "./TreePathField";

export type TreeFileMode = "new" | "open" | "save-as";

const MODES: Record<TreeFileMode, { title: string; submit: string }> = {
  new: { title: "New Tree — Create family tree", submit: "Create tree" },
  open: { title: "Open family tree", submit: "Open tree" },
  "save-as": { title: "Save tree as", submit: "Save and open copy" },
};

export interface TreeFileDialogProps {
  mode: TreeFileMode;
  tree: TreeInfo | null;
  onClose: () => void;
  onOpened: (info: TreeInfo) => void;
}

/** The name the path is suggested for: none when opening. */
function suggestionName(mode: TreeFileMode, typedName: string, tree: TreeInfo | null): string | null {
  if (mode === "open") return null;
  if (mode === "new") return typedName;
  return tree?.name ? `${tree.name} copy` : "Family tree copy";
}

export function TreeFileDialog({ mode, tree, onClose, onOpened }: TreeFileDialogProps) {
  const [name, setName] = useState("");
  const [path, setPath] = useState("");
  const [pathEdited, setPathEdited] = useState(false);
  const [suggestionError, setSuggestionError] = useState<string | null>(null);
  const action = useCommandAction();
  const request = useRef(0);
  const nameField = useRef<HTMLInputElement>(null);
  // The dialog's own focus step runs first; the first field then takes the focus.
  useEffect(() => {
    (nameField.current ?? document.getElementById("tree-path"))?.focus();
  }, []);
  const saving = mode !== "open";
  const suggestFor = suggestionName(mode, name, tree);

  useEffect(() => {
    if (pathEdited || suggestFor === null) return;
    const number = ++request.current;
    setPath("");
    setSuggestionError(null);
    defaultTreePath({ name: suggestFor }).then(
      (answer) => number === request.current && setPath(String(answer)),
      (failure: unknown) => number === request.current && setSuggestionError(String(failure)),
    );
  }, [suggestFor, pathEdited]);

  const editPath = (next: string) => {
    request.current += 1;
    setPathEdited(true);
    setPath(next);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const trimmed = path.trim();
    if (action.busy || !trimmed) return;
    const treeName = name.trim() || null;
    const opened = await action.run(async () => {
      if (mode === "new") return (await newTree({ path: trimmed, name: treeName })) as TreeInfo;
      if (mode === "open") return (await openTree({ path: trimmed })) as TreeInfo;
      return (await saveTreeAs({ destPath: trimmed })) as TreeInfo;
    });
    if (opened) onOpened(opened);
  };

  const { title, submit: submitLabel } = MODES[mode];
  return (
    <Dialog title={title} onClose={onClose}>
      <form className="tree-file-form" onSubmit={(event) => void submit(event)}>
        {mode === "new" && (
          <div className="field">
            <label className="field-label" htmlFor="tree-name">
              Tree name
            </label>
            <input ref={nameField} id="tree-name" type="text" value={name} onChange={(event) => setName(event.target.value)} />
          </div>
        )}
        <TreePathField value={path} saving={saving} onChange={editPath} onPicked={editPath} />
        {mode === "save-as" && (
          <p className="hint">
            Creates and opens a copy of {tree?.name ?? "Family tree"}, including readable local media. The copy starts with
            a fresh undo history; the original retains its history.
          </p>
        )}
        <ErrorBanner error={suggestionError} />
        <ErrorBanner error={action.error} onDismiss={action.clearError} />
        {saving && isBlockedFolder(action.error) && <BlockedFolderButton path={path} onPath={editPath} />}
        <footer className="dialog-actions">
          <button type="button" onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className="primary" disabled={action.busy || !path.trim()}>
            {submitLabel}
          </button>
        </footer>
      </form>
    </Dialog>
  );
}
