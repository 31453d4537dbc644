// The Sources workspace: the tree's sources beside the citations of the
// chosen one (or the citations attached to nothing), and the chosen
// citation with its reference note and the records it supports. The shell
// opens it on a source and citation, or on a record whose evidence it is to
// show: the record's first citation and its source are then selected.
// Every edit made here is one step Ctrl+Z undoes.
import { useEffect, useState } from "react";
import { invoke } from "../api/bridge";
import { deleteCitation, linkCitation, unlinkCitation, type LinkTarget } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { ErrorBanner } from "../kit/ErrorBanner";
import { useIsModernInterface } from "../kit/interface";
import type { UsageRow } from "../records/recordWords";
import { CitationFields } from "./CitationFields";
import { CitationEditorDialog, type EditedCitation } from "./CitationEditorDialog";
import { deleteCitationQuestion, filterCitations } from "./citationFilter";
import { CitationsSection, type SectionCitation } from "./CitationsSection";
import { ConfirmDialog } from "./ConfirmDialog";
import { LinkCitationDialog } from "./LinkCitationDialog";
import { citationLabel, displayedNote, type MasterSource, type Repository } from "./referenceNote";
import { SourceEditorDialog } from "./SourceEditorDialog";
import { SourcePageHeader, type SourceGroup } from "./SourcePageHeader";
import { SupportsList } from "./SupportsList";
import "./sources.css";
import "./sourcesWorkspace.css";

export { citationCounts } from "./CitationsSection";
export type { SourceGroup } from "./SourcePageHeader";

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

export interface WorkspaceCitation extends SectionCitation {
  master_source_id?: number | null;
  template_id?: string | null;
}

export interface SourcesSelection {
  group: SourceGroup;
  citation: number | null;
}

/** The record's first citation and its source, unless the user has chosen something meanwhile. */
export function startingSelection(current: SourcesSelection, recordCitations: readonly WorkspaceCitation[]): SourcesSelection {
  const first = recordCitations[0];
  if (!first || current.group !== null || current.citation !== null) return current;
  return { group: first.master_source_id ?? "unlinked", citation: first.id };
}

const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? "" : "s"}`;

type OpenDialog =
  | { kind: "new-citation" }
  | { kind: "edit-citation"; citation: WorkspaceCitation }
  | { kind: "source"; source: MasterSource | null }
  | { kind: "delete"; citation: WorkspaceCitation; attachedTo: number }
  | { kind: "link" };

export function SourcesWorkspace({ initialSourceId = null, initialCitationId = null, startRecord = null, revision, onPerson, onChanged, onCommand }: SourcesWorkspaceProps) {
  const modern = useIsModernInterface();
  const [selection, setSelection] = useState<SourcesSelection>({ group: initialSourceId, citation: initialCitationId });
  const [citationFilter, setCitationFilter] = useState("");
  const [dialog, setDialog] = useState<OpenDialog | null>(null);
  const [fieldsOpen, setFieldsOpen] = useState(true);
  const sources = useCommandQuery<MasterSource[]>("list_master_sources", {}, revision);
  const repositories = useCommandQuery<Repository[]>("list_repositories", {}, revision);
  const unlinked = useCommandQuery<WorkspaceCitation[]>("unlinked_citations", {}, revision);
  const action = useCommandAction();
  const { run } = action;

  // The record's citations are asked for once, when the workspace opens on it.
  const startKind = initialSourceId === null ? (startRecord?.kind ?? null) : null;
  const startId = startRecord?.id ?? 0;
  useEffect(() => {
    if (startKind === null) return;
    void run(async () => {
      const rows = (await invoke("target_citations", { target: { kind: startKind, id: startId } })) as WorkspaceCitation[];
      setSelection((current) => startingSelection(current, rows));
    });
  }, [startKind, startId, run]);

  const sourceList = sources.data ?? [];
  const group: SourceGroup = selection.group ?? sourceList[0]?.id ?? null;
  const source = typeof group === "number" ? (sourceList.find((entry) => entry.id === group) ?? null) : null;
  const repositoryOf = (entry: MasterSource | null) => repositories.data?.find((each) => each.id === entry?.repository_id) ?? null;
  const ofSource = useCommandQuery<WorkspaceCitation[]>("source_citations", { sourceId: typeof group === "number" ? group : 0 }, revision, typeof group === "number");
  const citations = (group === "unlinked" ? unlinked.data : ofSource.data) ?? [];
  const citation = citations.find((entry) => entry.id === selection.citation) ?? filterCitations(citations, citationFilter)[0] ?? null;
  const usage = useCommandQuery<UsageRow[]>("citation_usage", { id: citation?.id ?? 0 }, revision, citation !== null);
  const unlinkedCount = unlinked.data?.length ?? 0;

  const citationSource = (entry: WorkspaceCitation) => sourceList.find((each) => each.id === entry.master_source_id) ?? null;
  const note = citation ? displayedNote(citation, citationSource(citation), repositoryOf(citationSource(citation))?.name ?? null) : "";

  // The lists are read again at once, not only when the shell's revision comes round.
  const changed = () => {
    sources.refresh();
    unlinked.refresh();
    ofSource.refresh();
    usage.refresh();
    onChanged?.();
  };
  const edit = async (step: () => Promise<unknown>) => {
    const saved = (await run(step)) !== undefined;
    if (saved) changed();
    return saved;
  };
  const selectGroup = (next: SourceGroup) => {
    setSelection({ group: next, citation: null });
    setCitationFilter("");
  };
  const citationSaved = (id: number) => {
    setDialog(null);
    setCitationFilter("");
    setSelection({ group, citation: id });
    changed();
  };
  const sourceSaved = (id: number) => {
    setDialog(null);
    setSelection({ group: id || null, citation: null });
    changed();
  };
  const askDelete = (entry: WorkspaceCitation) => setDialog({ kind: "delete", citation: entry, attachedTo: entry.link_count ?? usage.data?.length ?? 0 });
  const usageTarget = (row: UsageRow) => ({ kind: row.kind, id: row.id }) as LinkTarget;

  return (
    <div className={modern ? "ws ws-sources m-lib m-src" : "ws ws-sources"}>
      <ErrorBanner error={sources.error ?? repositories.error ?? unlinked.error ?? ofSource.error ?? usage.error ?? action.error} onDismiss={action.error ? action.clearError : undefined} />
      <div className="sources-columns">
        <nav className="sources-index" aria-label="Sources list">
          {!modern && <h2>{`Source Groups: ${sourceList.length}`}</h2>}
          <ul className="manager-list" role="listbox" aria-label="Source groups">
            {sourceList.map((entry) => {
              const repository = repositoryOf(entry)?.name ?? "";
              const beneath = [entry.author ?? "", repository].filter((part) => part.trim() !== "").join(" · ");
              return (
                <li
                  key={entry.id}
                  role="option"
                  aria-selected={group === entry.id}
                  title={repository ? `${entry.title} — ${repository}` : entry.title}
                  onClick={() => selectGroup(entry.id)}
                  onDoubleClick={() => setDialog({ kind: "source", source: entry })}
                >
                  <span className="sources-index__title">{entry.title}</span>
                  {modern && beneath && <span className="sources-index__meta">{beneath}</span>}
                </li>
              );
            })}
            {modern && (
              <li role="presentation" className="sources-index__group">
                Unlinked
              </li>
            )}
            <li role="option" aria-selected={group === "unlinked"} title="Source citations that are not attached to any fact" onClick={() => selectGroup("unlinked")}>
              {modern ? (
                <>
                  <span className="sources-index__title">Citations not attached to a fact</span>
                  <span className="sources-index__meta">{plural(unlinkedCount, "citation")}</span>
                </>
              ) : (
                "[Unlinked]"
              )}
            </li>
          </ul>
        </nav>
        <main className="sources-page">
          <SourcePageHeader
            group={group}
            source={source}
            repository={repositoryOf(source)}
            loading={sources.data === null}
            empty={sources.data?.length === 0}
            onNewCitation={() => setDialog({ kind: "new-citation" })}
            onNewSource={() => setDialog({ kind: "source", source: null })}
            onEditSource={() => source && setDialog({ kind: "source", source })}
            onCommand={onCommand}
          />
          {(sourceList.length > 0 || group === "unlinked") && (
            <CitationsSection
              citations={citations}
              selected={citation}
              unlinked={group === "unlinked"}
              filter={citationFilter}
              action={action}
              onFilter={setCitationFilter}
              onSelect={(id) => setSelection({ group, citation: id })}
              onEdit={(entry) => setDialog({ kind: "edit-citation", citation: entry })}
              onDelete={askDelete}
              onPasted={(id) => {
                // A pasted citation supports nothing yet, so it is listed among the unlinked ones.
                setCitationFilter("");
                setSelection({ group: "unlinked", citation: id });
                changed();
              }}
              onCite={() => setDialog({ kind: "new-citation" })}
            />
          )}
          {citation && (
            <section className="sources-citation" aria-labelledby="sources-citation-h">
              <h2 id="sources-citation-h">{citationLabel(citation)}</h2>
              <div className="citation-preview">
                <h3>{`Reference note · ${citation.reference_note?.trim() ? "your wording" : "generated from the source and citation"}`}</h3>
                {note ? (
                  <p>
                    <sup>1</sup> {note}
                  </p>
                ) : (
                  <p className="hint">Add citation detail to build the reference note.</p>
                )}
              </div>
              <div className="sources-section-head">
                <h3>Supports</h3>
                {/* The dialog greys what the citation supports, so it waits for those rows. */}
                <button type="button" title="Attach this citation to a person or fact" disabled={usage.data === null} onClick={() => setDialog({ kind: "link" })}>
                  Link to fact…
                </button>
              </div>
              <SupportsList
                rows={usage.data}
                busy={action.busy}
                onPerson={onPerson}
                onRate={(row, level) => void edit(() => linkCitation({ id: citation.id, target: usageTarget(row), certainty: level }))}
                onUnlink={(row) => void edit(() => unlinkCitation({ id: citation.id, target: usageTarget(row) }))}
              />
              <CitationFields
                key={citation.id}
                citation={citation}
                open={fieldsOpen}
                onToggle={() => setFieldsOpen((was) => !was)}
                sources={sourceList}
                repository={repositoryOf(citationSource(citation))}
                save={edit}
                onSourceChosen={(sourceId) => setSelection({ group: sourceId, citation: citation.id })}
                onNewSource={() => setDialog({ kind: "source", source: null })}
                onEditSource={() => {
                  const cited = citationSource(citation);
                  if (cited) setDialog({ kind: "source", source: cited });
                }}
              />
            </section>
          )}
        </main>
      </div>
      {dialog?.kind === "link" && citation && (
        <LinkCitationDialog
          citationId={citation.id}
          linked={usage.data ?? []}
          revision={revision}
          onClose={() => setDialog(null)}
          onLinked={() => {
            setDialog(null);
            changed();
          }}
        />
      )}
      {dialog?.kind === "new-citation" && (
        <CitationEditorDialog title="Add Source Citation" citation={null} sourceId={source?.id ?? null} target={null} revision={revision} onClose={() => setDialog(null)} onSaved={citationSaved} />
      )}
      {dialog?.kind === "edit-citation" && (
        <CitationEditorDialog title="Edit Source Citation" citation={dialog.citation as EditedCitation} target={null} revision={revision} onClose={() => setDialog(null)} onSaved={citationSaved} />
      )}
      {dialog?.kind === "source" && <SourceEditorDialog source={dialog.source} revision={revision} onClose={() => setDialog(null)} onSaved={sourceSaved} />}
      {dialog?.kind === "delete" && (
        <ConfirmDialog
          title="Delete Source Citation"
          text={deleteCitationQuestion(dialog.attachedTo)}
          onClose={() => setDialog(null)}
          onYes={() => {
            const doomed = dialog.citation.id;
            setDialog(null);
            setSelection((current) => ({ group: current.group ?? group, citation: null }));
            void edit(() => deleteCitation({ id: doomed }));
          }}
        />
      )}
    </div>
  );
}

export default SourcesWorkspace;
