// The state of the Migration workspace: the source path the user typed,
// dropped or chose, what the file holds, where the new tree goes, and what
// the import made. Every command runs through one action, so its failure is
// the one error the workspace shows and its busy flag holds the buttons.
import { useEffect, useEffectEvent, useRef, useState } from "react";
import { archiveInfo, defaultTreePath, migrationCreate, migrationPreview } from "../api/commands";
import { useCommandAction, type ActionState } from "../api/hooks";
import { useWindowTree, type TreeInfo } from "../api/windowTree";
import type { ArchiveListing, MigrationPreview, MigrationResult } from "./migrationTypes";
import { fileNameOf, replaceOpenTreeQuestion, withoutExtension } from "./migrationTexts";

export interface MigrationState {
  sourcePath: string;
  setSourcePath: (path: string) => void;
  preview: MigrationPreview | null;
  archive: ArchiveListing | null;
  destination: string;
  /** The user's own destination; suggestions no longer replace it. */
  editDestination: (path: string) => void;
  suggestionError: string | null;
  /** The user agreed to link the media files outside the source's folder; asked anew for each preview. */
  followOutsideMedia: boolean;
  setFollowOutsideMedia: (follow: boolean) => void;
  result: MigrationResult | null;
  action: ActionState;
  /** Takes a path as the source and previews it at once. */
  takePath: (path: string) => void;
  /** Previews the typed path. */
  previewTyped: () => void;
  importTree: () => void;
}

/** A file the program was asked to import (started with it, or handed it); each request is taken once. */
export interface ImportRequest {
  path: string;
  number: number;
}

/**
 * `onOpened` hears of the tree the import opened in this window; `request`,
 * when given, is taken as the source and previewed, as a dropped file is.
 */
export function useMigration(onOpened: (tree: TreeInfo) => void, request: ImportRequest | null = null): MigrationState {
  const [sourcePath, setSourcePath] = useState("");
  const [preview, setPreview] = useState<MigrationPreview | null>(null);
  const [archive, setArchive] = useState<ArchiveListing | null>(null);
  const [result, setResult] = useState<MigrationResult | null>(null);
  const [destination, setDestination] = useState("");
  const [destinationEdited, setDestinationEdited] = useState(false);
  const [suggestionError, setSuggestionError] = useState<string | null>(null);
  const [followOutsideMedia, setFollowOutsideMedia] = useState(false);
  const action = useCommandAction();
  const { tree } = useWindowTree();
  // Only the latest preview and the latest suggestion may land.
  const previews = useRef(0);
  const suggestions = useRef(0);

  const previewPath = (path: string) => {
    const number = ++previews.current;
    setPreview(null);
    setArchive(null);
    setResult(null);
    setFollowOutsideMedia(false);
    const trimmed = path.trim();
    if (!trimmed) return;
    void action.run(async () => {
      const found = (await migrationPreview({ path: trimmed })) as MigrationPreview;
      if (number !== previews.current) return;
      setPreview(found);
      if (found.source_format.kind !== "archive") return;
      const listing = (await archiveInfo({ path: found.source_path })) as ArchiveListing;
      if (number === previews.current) setArchive(listing);
    });
  };

  const takePath = (path: string) => {
    setSourcePath(path);
    previewPath(path);
  };

  // Each request once, by its number: a re-render is no new request.
  const takeRequest = useEffectEvent((path: string) => takePath(path));
  const requestedPath = request?.path;
  const requestNumber = request?.number;
  useEffect(() => {
    if (requestedPath !== undefined) takeRequest(requestedPath);
  }, [requestedPath, requestNumber]);

  useEffect(() => {
    if (destinationEdited) return;
    const number = ++suggestions.current;
    setSuggestionError(null);
    if (!preview) {
      setDestination("");
      return;
    }
    defaultTreePath({ name: withoutExtension(fileNameOf(preview.source_path)) }).then(
      (answer) => number === suggestions.current && setDestination(String(answer)),
      (failure: unknown) => number === suggestions.current && setSuggestionError(String(failure)),
    );
  }, [preview, destinationEdited]);

  const editDestination = (path: string) => {
    suggestions.current += 1;
    setDestinationEdited(true);
    setDestination(path);
  };

  const importTree = () => {
    const destPath = destination.trim();
    if (!preview || !destPath || action.busy) return;
    // The new tree opens in this window, in place of the open one.
    if (tree && !window.confirm(replaceOpenTreeQuestion(tree.name || fileNameOf(tree.path)))) return;
    void action
      .run(() =>
        migrationCreate({
          path: preview.source_path,
          destPath,
          expectedSha256: preview.sha256,
          mediaOutsideFolder: followOutsideMedia,
        }),
      )
      .then((answer) => {
        if (!answer) return;
        const made = answer as MigrationResult;
        setResult(made);
        onOpened(made.tree);
      });
  };

  return {
    sourcePath,
    setSourcePath,
    preview,
    archive,
    destination,
    editDestination,
    suggestionError,
    followOutsideMedia,
    setFollowOutsideMedia,
    result,
    action,
    takePath,
    previewTyped: () => previewPath(sourcePath),
    importTree,
  };
}
