// The Sources workspace: the tree's sources beside the citations of the
// chosen one (or the citations attached to nothing), and the chosen
// citation with its reference note and the records it supports. The shell
// opens it on a source and citation, or on a record whose evidence it is to
// show: the record's first citation and its source are then selected.
// "Link to fact…" attaches the chosen citation to another record.
import { useEffect, useState } from "react";
import { invoke } from "../api/bridge";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { formatDate } from "../kit/dates";
import { ErrorBanner } from "../kit/ErrorBanner";
import { useIsModernInterface } from "../kit/interface";
import { usageLabel, type UsageRow } from "../records/recordWords";
import { LinkCitationDialog } from "./LinkCitationDialog";
import { citationLabel, displayedNote, freeFormNote, NO_CITATION_DETAIL, type ListedCitation, type MasterSource, type Repository } from "./referenceNote";
import "./sources.css";
import "./sourcesWorkspace.css";

export interface SourcesWorkspaceProps {
  initialSourceId?: number | null;
  initialCitationId?: number | null;
  /** A record whose evidence to start from, when no source is given. */
  startRecord?: { kind: string; id: number } | null;
  revision: number;
  onPerson: (id: number) => void;
}

export interface WorkspaceCitation extends ListedCitation {
  master_source_id?: number | null;
  link_count?: number | null;
  media_count?: number | null;
}

/** A source id, the citations attached to nothing, or nothing chosen yet. */
export type SourceGroup = number | "unlinked" | null;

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

/** The second line of a citation in the list: its facts, and its media when it has any. */
export function citationCounts(citation: WorkspaceCitation): string {
  const media = citation.media_count ?? 0;
  return [plural(citation.link_count ?? 0, "fact"), media > 0 ? `${media} media` : null].filter(Boolean).join(" · ");
}

export function SourcesWorkspace({ initialSourceId = null, initialCitationId = null, startRecord = null, revision, onPerson }: SourcesWorkspaceProps) {
  const modern = useIsModernInterface();
  const [selection, setSelection] = useState<SourcesSelection>({ group: initialSourceId, citation: initialCitationId });
  const [linking, setLinking] = useState(false);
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
  const citation = citations.find((entry) => entry.id === selection.citation) ?? citations[0] ?? null;
  const usage = useCommandQuery<UsageRow[]>("citation_usage", { id: citation?.id ?? 0 }, revision, citation !== null);
  const unlinkedCount = unlinked.data?.length ?? 0;

  const citationSource = (entry: WorkspaceCitation) => sourceList.find((each) => each.id === entry.master_source_id) ?? null;
  const note = citation ? displayedNote(citation, citationSource(citation), repositoryOf(citationSource(citation))?.name ?? null) : "";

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
                  onClick={() => setSelection({ group: entry.id, citation: null })}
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
            <li role="option" aria-selected={group === "unlinked"} title="Source citations that are not attached to any fact" onClick={() => setSelection({ group: "unlinked", citation: null })}>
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
          <SourceHeader group={group} source={source} repository={repositoryOf(source)} loading={sources.data === null} empty={sources.data?.length === 0} />
          {(sourceList.length > 0 || group === "unlinked") && (
            <section className="sources-citations" aria-labelledby="sources-citations-h">
              <h2 id="sources-citations-h">Citations</h2>
              {citations.length === 0 ? (
                <p className="hint">{group === "unlinked" ? "Every citation is attached to a fact." : "No citations from this source yet."}</p>
              ) : (
                <ul className="manager-list" role="listbox" aria-label="Citations">
                  {citations.map((entry) => (
                    <li key={entry.id} role="option" aria-selected={citation?.id === entry.id} onClick={() => setSelection({ group, citation: entry.id })}>
                      <span className="sources-index__title">
                        {citationLabel(entry)}
                        {group === "unlinked" && entry.master_source_title ? ` · ${entry.master_source_title}` : ""}
                      </span>
                      <span className="sources-index__meta">{citationCounts(entry)}</span>
                    </li>
                  ))}
                </ul>
              )}
            </section>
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
              <div className="sources-supports-head">
                <h3>Supports</h3>
                <button type="button" title="Attach this citation to a person or fact" onClick={() => setLinking(true)}>
                  Link to fact…
                </button>
              </div>
              {usage.data === null ? (
                <p className="hint">Loading…</p>
              ) : usage.data.length === 0 ? (
                <p className="hint">Not attached to any fact yet.</p>
              ) : (
                <ul className="sources-usage">
                  {usage.data.map((row) => (
                    <li key={`${row.kind}:${row.id}`}>
                      {row.person_id != null && row.person_name ? (
                        <button type="button" className="link" title={`Open ${row.person_name}’s profile`} onClick={() => onPerson(row.person_id!)}>
                          {row.person_name}
                        </button>
                      ) : (
                        "Unassigned"
                      )}
                      {` · ${usageLabel(row, formatDate)}`}
                    </li>
                  ))}
                </ul>
              )}
            </section>
          )}
          {linking && citation && (
            <LinkCitationDialog
              citationId={citation.id}
              linked={usage.data ?? []}
              revision={revision}
              onClose={() => setLinking(false)}
              onLinked={() => {
                setLinking(false);
                usage.refresh();
                ofSource.refresh();
                unlinked.refresh();
              }}
            />
          )}
        </main>
      </div>
    </div>
  );
}

function SourceHeader({ group, source, repository, loading, empty }: { group: SourceGroup; source: MasterSource | null; repository: Repository | null; loading: boolean; empty: boolean }) {
  if (group === "unlinked")
    return (
      <header className="sources-head">
        <h1>Unlinked citations</h1>
        <p>Citations that are not attached to any fact. Link each one to the fact it supports, or delete it.</p>
      </header>
    );
  if (source) {
    const bibliography = freeFormNote(source, NO_CITATION_DETAIL, null);
    const held = repository ? `Held by ${repository.name}${repository.address ? `, ${repository.address}` : ""}.` : "";
    return (
      <header className="sources-head">
        <h1>{source.title}</h1>
        {bibliography && <p>{bibliography}</p>}
        {held && <p>{held}</p>}
        {source.comments && <p>{source.comments}</p>}
      </header>
    );
  }
  return (
    <header className="sources-head">
      <h1>{empty ? "No sources yet." : loading ? "Sources" : "No source selected"}</h1>
    </header>
  );
}

export default SourcesWorkspace;
