// Where the user drops or browses for the file to migrate. Files dragged
// from the desktop arrive as the window's file-drop events, which carry real
// paths; the page's own drop event carries paths only in web views that
// expose them, so a drop without one points the user to Browse.
import { useState, type DragEvent } from "react";
import { choosePath } from "../api/commands";
import { errorText } from "../api/errorText";
import { isMigrationSource, sourceFormatLabel } from "../api/helpers";
import { listenDragDrop, type DragDropEvent } from "../api/events";
import { useSubscription } from "../api/useSubscription";
import type { MigrationPreview } from "./migrationTypes";
import { droppedFiles, fileNameOf, fileSizeCaption, PATHLESS_DROP } from "./migrationTexts";

export interface DropZoneProps {
  modern: boolean;
  /** The previewed file, shown as the selected one. */
  preview: MigrationPreview | null;
  /** An action runs: the page's own drops are ignored meanwhile. */
  disabled: boolean;
  onPath: (path: string) => void;
}

function selectedLabel(preview: MigrationPreview): string {
  if (!preview.readable) return "This file cannot be imported";
  return preview.source_format.kind === "gedcom" ? "✓ GEDCOM file selected" : "✓ File with a GEDCOM selected";
}

// The local paths of dropped files, where the web view gives them.
function localPaths(event: DragEvent): string[] {
  return Array.from(event.dataTransfer?.files ?? [])
    .map((file) => (file as File & { path?: unknown }).path)
    .filter((path): path is string => typeof path === "string" && path !== "");
}

export function DropZone({ modern, preview, disabled, onPath }: DropZoneProps) {
  const [highlighted, setHighlighted] = useState(false);
  const [message, setMessage] = useState<string | null>(null);

  const take = (paths: readonly string[]) => {
    const dropped = droppedFiles(paths);
    if ("path" in dropped) {
      setMessage(null);
      onPath(dropped.path);
    } else setMessage(dropped.message);
  };

  useSubscription(listenDragDrop, (event: DragDropEvent) => {
    if (event.type === "enter") setHighlighted(event.paths.some((path) => isMigrationSource(path)));
    else if (event.type === "leave") setHighlighted(false);
    else if (event.type === "drop") {
      setHighlighted(false);
      take(event.paths);
    }
  });

  const pageDrop = (event: DragEvent) => {
    event.preventDefault();
    if (disabled) return;
    const paths = localPaths(event);
    if (paths.length === 0) setMessage(PATHLESS_DROP);
    else take(paths);
  };

  const browse = async () => {
    setMessage(null);
    try {
      const chosen = await choosePath({ kind: "migration", save: false });
      if (typeof chosen === "string" && chosen) onPath(chosen);
    } catch (failure) {
      setMessage(errorText(failure));
    }
  };

  const classes = ["drop-zone", highlighted && "is-highlighted", preview && "has-file"].filter(Boolean).join(" ");
  return (
    <div
      className={classes}
      role="group"
      aria-label={preview ? "Selected file" : "Upload a GEDCOM file"}
      onDragOver={(event) => event.preventDefault()}
      onDrop={pageDrop}
    >
      {preview ? (
        <>
          <p className="drop-zone__name">{fileNameOf(preview.source_path)}</p>
          <p className={preview.readable ? "drop-zone__label" : "drop-zone__label is-blocked"}>{selectedLabel(preview)}</p>
          <p className="drop-zone__detail">
            {sourceFormatLabel(preview.source_format)} · {fileSizeCaption(preview.file_size)}
          </p>
        </>
      ) : modern ? (
        <>
          <p className="drop-zone__title">Drop a GEDCOM file here</p>
          <p className="drop-zone__detail">
            It is converted into a new Quorvel tree; the file itself is only read. Coming from Family Tree Maker? Export the
            tree as GEDCOM there first.
          </p>
        </>
      ) : (
        <>
          <p className="drop-zone__title">Drop your GEDCOM file here</p>
          <p className="drop-zone__detail">
            Converted into a new Quorvel .qvl document. Coming from Family Tree Maker? Export the tree as GEDCOM there first.
            The source file stays untouched.
          </p>
        </>
      )}
      <button type="button" onClick={() => void browse()}>
        {preview ? "Choose another file…" : "Browse for a file…"}
      </button>
      {message && (
        <p className="drop-zone__message" role="alert">
          {message}
        </p>
      )}
    </div>
  );
}
