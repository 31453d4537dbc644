// The path field of the tree file dialog: a text input and a Browse button
// that asks the back end for a file dialog.
import { useState } from "react";
import { chooseTreePath } from "../api/commands";
import { lastSegment } from "../treeFiles/treePaths";

const OPEN_HINT =
  "Open an existing Quorvel tree (.qvl; legacy .vtlo trees also open). Browse starts in the default tree location (Tools → Options… → General).";
// Linux wording: the default tree location is Quorvel Trees in the home folder.
const SAVE_HINT =
  "Defaults to the default tree location (Quorvel Trees in your home folder, unless changed in Tools → Options…), with a folder for this tree and its media, backups, and exports. You can choose another location.";

export interface TreePathFieldProps {
  value: string;
  saving: boolean;
  onChange: (path: string) => void;
  /** A path picked with Browse. */
  onPicked: (path: string) => void;
}

export function TreePathField({ value, saving, onChange, onPicked }: TreePathFieldProps) {
  const [browsing, setBrowsing] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const browse = async () => {
    setBrowsing(true);
    setError(null);
    try {
      const picked = await chooseTreePath({
        save: saving,
        defaultName: saving ? lastSegment(value) : null,
      });
      if (typeof picked === "string" && picked) onPicked(picked);
    } catch (failure) {
      setError(String(failure));
    } finally {
      setBrowsing(false);
    }
  };

  return (
    <div className="field tree-path-field">
      <label className="field-label" htmlFor="tree-path">
        .qvl file path
      </label>
      <div className="path-row">
        <input
          id="tree-path"
          type="text"
          required
          value={value}
          onChange={(event) => onChange(event.target.value)}
        />
        <button type="button" aria-label="Browse for .qvl file path" disabled={browsing} onClick={() => void browse()}>
          Browse…
        </button>
      </div>
      <p className="hint">{saving ? SAVE_HINT : OPEN_HINT}</p>
      {error && (
        <p className="field-error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
