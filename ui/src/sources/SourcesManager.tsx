// The Sources dialog: every reusable source of the tree with its template
// and sample notes, and the tools to add, edit, delete, replace and see the
// usage of one.
import { useMemo, useState } from "react";
import { replaceSource, deleteSource } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import type { SourceTemplate } from "../citations/citationSave";
import { ConfirmDialog } from "../kit/ConfirmDialog";
import { ManagerList, ManagerTools, sortedBy } from "../citations/managerTools";
import { certaintyLabel, citationLabel, freeFormNote, NO_CITATION_DETAIL, type ListedCitation, type MasterSource, type Repository } from "../citations/referenceNote";
import { ReplaceRecordDialog } from "./ReplaceRecordDialog";
import { SourceEditorDialog } from "../citations/SourceEditorDialog";
import "../citations/sources.css";
import { formatCount } from "../kit/counts";

export interface SourcesManagerProps {
  revision: number;
  onClose: () => void;
  onChanged: () => void;
  onPerson: (id: number) => void;
}

type Sub = { kind: "edit"; source: MasterSource | null } | { kind: "replace" } | { kind: "usage" } | { kind: "confirm"; text: string; onYes?: () => void };

const SAMPLE_DETAIL = { ...NO_CITATION_DETAIL, page: "[citation detail]", text: "[citation text]", includeText: true };

export function SourcesManager({ revision, onClose, onChanged, onPerson }: SourcesManagerProps) {
  const sourcesQuery = useCommandQuery<MasterSource[]>("list_master_sources", {}, revision);
  const repositories = useCommandQuery<Repository[]>("list_repositories", {}, revision);
  const templates = useCommandQuery<SourceTemplate[]>("list_source_templates", {}, revision);
  const sources = useMemo(() => sortedBy(sourcesQuery.data, (source) => source.title), [sourcesQuery.data]);
  const [chosenId, setChosenId] = useState<number | null>(null);
  const selected = sources.find((source) => source.id === chosenId) ?? sources[0] ?? null;
  const citations = useCommandQuery<(ListedCitation & { template_id?: string | null })[]>(
    "source_citations",
    { sourceId: selected?.id ?? 0 },
    revision,
    selected !== null,
  );
  const [sub, setSub] = useState<Sub | null>(null);
  const action = useCommandAction(onChanged);
  // After a save or a replacement: the record saved or kept is the selection.
  const settled = (id: number) => {
    setSub(null);
    if (id) setChosenId(id);
    onChanged();
  };

  const repositoryName = (id: number | null) => repositories.data?.find((repository) => repository.id === id)?.name ?? null;
  const templateName = useMemo(() => {
    const used = citations.data?.find((citation) => citation.template_id)?.template_id;
    return (used && templates.data?.find((template) => template.id === used)?.name) || "No template used";
  }, [citations.data, templates.data]);

  const askDelete = () => {
    if (!selected) return;
    const used = citations.data?.length ?? 0;
    if (used > 0)
      setSub({
        kind: "confirm",
        text: `${selected.title} is used by ${used} source ${used === 1 ? "citation" : "citations"}. Use Replace… to move them to another source, or delete them in the Sources workspace first.`,
      });
    else
      setSub({
        kind: "confirm",
        text: `Delete the source "${selected.title}"? You can undo this with Ctrl+Z.`,
        onYes: () => {
          setSub(null);
          void action.run(() => deleteSource({ id: selected.id }));
        },
      });
  };

  return (
    <Dialog title="Sources" size="wide" onClose={onClose}>
      <ErrorBanner error={action.error ?? sourcesQuery.error ?? repositories.error ?? templates.error ?? citations.error} onDismiss={action.clearError} />
      <div className="manager">
        <div>
          <ManagerList
            items={sources}
            label={(source) => source.title}
            selected={selected}
            listLabel="Sources"
            onSelect={(source) => setChosenId(source.id)}
            onOpen={(source) => setSub({ kind: "edit", source })}
          />
          <p className="record-count">Total Sources: {formatCount(sources.length)}</p>
          <ManagerTools
            noun="source"
            hasSelection={selected !== null}
            canReplace={sources.length >= 2}
            deleteDisabled={citations.loading || action.busy}
            onNew={() => setSub({ kind: "edit", source: null })}
            onDelete={askDelete}
            onEdit={() => setSub({ kind: "edit", source: selected })}
            onReplace={() => setSub({ kind: "replace" })}
            onUsage={() => setSub({ kind: "usage" })}
          />
        </div>
        {selected && (
          <dl className="manager-details">
            <dt>Template name</dt>
            <dd>{templateName}</dd>
            <dt>Source list entry</dt>
            <dd>{freeFormNote(selected, NO_CITATION_DETAIL, null)}</dd>
            <dt>Sample full reference note</dt>
            <dd>{freeFormNote(selected, SAMPLE_DETAIL, repositoryName(selected.repository_id))}</dd>
          </dl>
        )}
      </div>
      <div className="dialog-actions">
        <button type="button" onClick={onClose}>
          Close
        </button>
      </div>
      {sub?.kind === "edit" && (
        <SourceEditorDialog
          source={sub.source}
          revision={revision}
          onClose={() => setSub(null)}
          onSaved={settled}
        />
      )}
      {sub?.kind === "replace" && selected && (
        <ReplaceRecordDialog
          kind="source"
          name={selected.title}
          others={sources.filter((source) => source.id !== selected.id).map((source) => ({ id: source.id, label: source.title }))}
          replace={(withId) => replaceSource({ id: selected.id, with: withId })}
          onClose={() => setSub(null)}
          onReplaced={settled}
        />
      )}
      {sub?.kind === "usage" && selected && (
        <SourceUsageDialog
          source={selected}
          repository={repositoryName(selected.repository_id)}
          citations={citations.data ?? []}
          revision={revision}
          onClose={() => setSub(null)}
          onPerson={onPerson}
        />
      )}
      {sub?.kind === "confirm" && <ConfirmDialog title="Sources" text={sub.text} onYes={sub.onYes} onClose={() => setSub(null)} />}
    </Dialog>
  );
}

interface UsageRow {
  person_id?: number | null;
  person_name?: string | null;
  fact_name?: string | null;
  caption?: string | null;
  certainty?: number | null;
}

function SourceUsageDialog(props: {
  source: MasterSource;
  repository: string | null;
  citations: readonly ListedCitation[];
  revision: number;
  onClose: () => void;
  onPerson: (id: number) => void;
}) {
  return (
    <Dialog title="Source Usage" size="wide" onClose={props.onClose}>
      <p>
        Source Title: {props.source.title}
        <br />
        Repository: {props.repository ?? "-"}
      </p>
      {props.citations.length === 0 ? (
        <p>No source citations use this source.</p>
      ) : (
        <table className="usage-table">
          <thead>
            <tr>
              <th>Link</th>
              <th>Fact</th>
              <th>Rating</th>
            </tr>
          </thead>
          {props.citations.map((citation) => (
            <CitationUsageRows key={citation.id} citation={citation} revision={props.revision} onPerson={props.onPerson} />
          ))}
        </table>
      )}
      <div className="dialog-actions">
        <button type="button" onClick={props.onClose}>
          Close
        </button>
      </div>
    </Dialog>
  );
}

function CitationUsageRows({ citation, revision, onPerson }: { citation: ListedCitation; revision: number; onPerson: (id: number) => void }) {
  const usage = useCommandQuery<UsageRow[]>("citation_usage", { id: citation.id }, revision);
  return (
    <tbody>
      <tr className="group">
        <th colSpan={3}>{citationLabel(citation)}</th>
      </tr>
      {(usage.data ?? []).map((row, index) => (
        <tr
          key={index}
          title={row.person_id ? "Double-click to go to this person" : undefined}
          onDoubleClick={() => row.person_id && onPerson(row.person_id)}
        >
          <td>{row.person_name || "(unassigned)"}</td>
          <td>{row.fact_name ?? row.caption ?? ""}</td>
          <td>{certaintyLabel(row.certainty)}</td>
        </tr>
      ))}
    </tbody>
  );
}
