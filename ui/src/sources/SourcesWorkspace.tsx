// The Sources workspace: the tree's sources beside the citations of the
// chosen one (or the citations attached to nothing), and the chosen
// citation with its reference note, the records it supports and what hangs
// on it. The shell opens it on a source and citation, or on a record whose
// evidence it is to show: the record's first citation and its source are
// then selected. Every edit made here is one step Ctrl+Z undoes.
import { deleteCitation } from "../api/commands";
import { ErrorBanner } from "../kit/ErrorBanner";
import { useIsModernInterface } from "../kit/interface";
import { ClassicSourcesPage } from "./ClassicSourcesPage";
import { CitationEditorDialog, type EditedCitation } from "../citations/CitationEditorDialog";
import { deleteCitationQuestion } from "./citationFilter";
import { ConfirmDialog } from "../kit/ConfirmDialog";
import { LinkCitationDialog } from "./LinkCitationDialog";
import { ModernSourcesPage } from "./ModernSourcesPage";
import { SourceEditorDialog } from "../citations/SourceEditorDialog";
import { useSourcesWorkspace } from "./useSourcesWorkspace";
// The note editor and the grids are drawn by the editors' styles, which may not be loaded yet.
import "../editors/editors.css";
import "../citations/sources.css";
import "./sourcesWorkspace.css";

export { citationCounts } from "./CitationsSection";
export type { SourceGroup } from "./SourcePageHeader";
export { startingSelection, type SourcesSelection, type WorkspaceCitation } from "./useSourcesWorkspace";

export interface SourcesWorkspaceProps {
  initialSourceId?: number | null;
  initialCitationId?: number | null;
  /** A record whose evidence to start from, when no source is given. */
  startRecord?: { kind: string; id: number } | null;
  revision: number;
  onPerson: (id: number) => void;
  /** After any edit made here. */
  onChanged?: () => void;
  /** Runs a shell command by name, where the shell offers them. */
  onCommand?: (name: string) => void;
}

export function SourcesWorkspace({ initialSourceId = null, initialCitationId = null, startRecord = null, revision, onPerson, onChanged, onCommand }: SourcesWorkspaceProps) {
  const modern = useIsModernInterface();
  const ws = useSourcesWorkspace({ initialSourceId, initialCitationId, startRecord, revision, onChanged });
  const { dialog, setDialog, citation, usage, source, action } = ws;

  return (
    <div className={modern ? "ws ws-sources m-lib m-src" : "ws ws-sources"}>
      <ErrorBanner error={ws.error} onDismiss={action.error ? action.clearError : undefined} />
      {modern ? (
        <ModernSourcesPage ws={ws} onPerson={onPerson} onCommand={onCommand} />
      ) : (
        <ClassicSourcesPage ws={ws} onPerson={onPerson} />
      )}
      {dialog?.kind === "link" && citation && (
        <LinkCitationDialog
          citationId={citation.id}
          linked={usage.data ?? []}
          revision={revision}
          onClose={() => setDialog(null)}
          onLinked={() => {
            setDialog(null);
            ws.changed();
          }}
        />
      )}
      {dialog?.kind === "new-citation" && (
        <CitationEditorDialog title="Add Source Citation" citation={null} sourceId={source?.id ?? null} target={null} revision={revision} onClose={() => setDialog(null)} onSaved={ws.citationSaved} />
      )}
      {dialog?.kind === "edit-citation" && (
        <CitationEditorDialog title="Edit Source Citation" citation={dialog.citation as EditedCitation} target={null} revision={revision} onClose={() => setDialog(null)} onSaved={ws.citationSaved} />
      )}
      {dialog?.kind === "source" && <SourceEditorDialog source={dialog.source} revision={revision} onClose={() => setDialog(null)} onSaved={ws.sourceSaved} />}
      {dialog?.kind === "delete" && (
        <ConfirmDialog
          title="Delete Source Citation"
          text={deleteCitationQuestion(dialog.attachedTo)}
          onClose={() => setDialog(null)}
          onYes={() => {
            const doomed = dialog.citation.id;
            setDialog(null);
            ws.deleted();
            void ws.edit(() => deleteCitation({ id: doomed }));
          }}
        />
      )}
    </div>
  );
}
