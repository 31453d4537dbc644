// The forms both layouts of the Migration workspace share: the typed source
// path, where the new tree goes, and the state of the running action.
import { useEffect, useRef, type ReactNode } from "react";
import { BlockedFolderButton, isBlockedFolder } from "../dialogs/BlockedFolderButton";
import { ErrorBanner } from "../kit/ErrorBanner";
import { PathInput } from "../kit/PathInput";
import { hasMediaOutsideFolder } from "./migrationTexts";
import type { MigrationState } from "./useMigration";

export function SourceForm({ state, hint }: { state: MigrationState; hint: string }) {
  const waiting = state.sourcePath.trim() !== "" && state.preview === null;
  return (
    <form
      className="migrate-source"
      onSubmit={(event) => {
        event.preventDefault();
        state.previewTyped();
      }}
    >
      <PathInput
        label="Source file"
        hint={hint}
        kind="migration"
        value={state.sourcePath}
        onChange={state.setSourcePath}
        onChosen={state.takePath}
      />
      <button type="submit" className={waiting ? "primary" : undefined} disabled={state.action.busy || !state.sourcePath.trim()}>
        Detect format and preview
      </button>
    </form>
  );
}

/** The action's failure, the way out of a protected folder, and the wait. */
export function ActionStatus({ state }: { state: MigrationState }) {
  const { action } = state;
  return (
    <>
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      {isBlockedFolder(action.error) && <BlockedFolderButton path={state.destination} onPath={state.editDestination} />}
      {action.busy && (
        <p className="migrate-busy" role="status">
          Working… Large files may take a moment. Keep this window open.
        </p>
      )}
    </>
  );
}

export interface ImportFormProps {
  state: MigrationState;
  intro?: ReactNode;
  /** What the destination field says under it. */
  hint: string;
  notes?: ReactNode;
}

export function ImportForm({ state, intro, hint, notes }: ImportFormProps) {
  const section = useRef<HTMLElement>(null);
  // Brought into view once, when the preview first offers the import. (Newer
  // browsers answer the scroll with a promise, which must not become the
  // effect's clean-up.)
  useEffect(() => {
    section.current?.scrollIntoView?.({ block: "nearest", behavior: "smooth" });
  }, []);
  return (
    <section ref={section} className="migrate-section migrate-import" aria-label="Import into a new tree">
      <h3>Import into a new tree</h3>
      {intro}
      <form
        onSubmit={(event) => {
          event.preventDefault();
          state.importTree();
        }}
      >
        <PathInput
          label="New .qvl destination"
          hint={hint}
          kind="tree"
          save
          value={state.destination}
          onChange={state.editDestination}
        />
        <ErrorBanner error={state.suggestionError} />
        {state.preview && hasMediaOutsideFolder(state.preview) && (
          <label className="check">
            <input
              type="checkbox"
              checked={state.followOutsideMedia}
              onChange={(event) => state.setFollowOutsideMedia(event.target.checked)}
            />
            Also link the media files that lie outside this file's folder
          </label>
        )}
        {notes}
        <button type="submit" className="primary" disabled={state.action.busy || !state.destination.trim()}>
          Import, validate, and open tree
        </button>
      </form>
    </section>
  );
}
