// The Repositories dialog: every archive, library or holder of sources with
// its contact details, and the tools to add, edit, delete, replace and see
// which sources and citations it holds.
import { useEffect, useMemo, useRef, useState } from "react";
import { deleteRepository, replaceRepository } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { ConfirmDialog } from "../kit/ConfirmDialog";
import { ManagerList, ManagerTools, sortedBy } from "../citations/managerTools";
import { citationLabel, type ListedCitation, type MasterSource, type Repository } from "../citations/referenceNote";
import { ReplaceRecordDialog } from "./ReplaceRecordDialog";
import { RepositoryEditorDialog } from "../citations/RepositoryEditorDialog";
import { SourceEditorDialog } from "../citations/SourceEditorDialog";
import "../citations/sources.css";
import { formatCount } from "../kit/counts";

export interface RepositoriesManagerProps {
  revision: number;
  initialId?: number | null;
  onClose: () => void;
  onChanged: () => void;
}

type Sub = { kind: "edit"; repository: Repository | null } | { kind: "replace" } | { kind: "usage" } | { kind: "confirm"; text: string; onYes?: () => void };

export function RepositoriesManager({ revision, initialId, onClose, onChanged }: RepositoriesManagerProps) {
  const query = useCommandQuery<Repository[]>("list_repositories", {}, revision);
  const sourcesQuery = useCommandQuery<MasterSource[]>("list_master_sources", {}, revision);
  const repositories = useMemo(() => sortedBy(query.data, (repository) => repository.name), [query.data]);
  const [chosenId, setChosenId] = useState<number | null>(initialId ?? null);
  const selected = repositories.find((repository) => repository.id === chosenId) ?? repositories[0] ?? null;
  const [sub, setSub] = useState<Sub | null>(null);
  // A source the repository editor lists, opened in an editor above it.
  const [openedSource, setOpenedSource] = useState<MasterSource | null>(null);
  const action = useCommandAction(onChanged);
  // After a save or a replacement: the record saved or kept is the selection.
  const settled = (id: number) => {
    setSub(null);
    if (id) setChosenId(id);
    onChanged();
  };
  const kept = (sourcesQuery.data ?? []).filter((source) => source.repository_id === selected?.id);
  // The repository named on opening is edited as soon as the list has it.
  const initialOpened = useRef(false);
  useEffect(() => {
    if (initialOpened.current || !initialId || !query.data) return;
    initialOpened.current = true;
    const repository = query.data.find((entry) => entry.id === initialId);
    if (repository) setSub({ kind: "edit", repository });
  }, [initialId, query.data]);

  const askDelete = () => {
    if (!selected) return;
    if (kept.length > 0)
      setSub({
        kind: "confirm",
        text: `${selected.name} is used by ${formatCount(kept.length)} ${kept.length === 1 ? "source" : "sources"}. Use Replace… to move them to another repository, or change those sources first.`,
      });
    else
      setSub({
        kind: "confirm",
        text: `Delete the repository "${selected.name}"? You can undo this with Ctrl+Z.`,
        onYes: () => {
          setSub(null);
          void action.run(() => deleteRepository({ id: selected.id }));
        },
      });
  };

  return (
    <Dialog title="Repositories" size="wide" onClose={onClose}>
      <ErrorBanner error={action.error ?? query.error ?? sourcesQuery.error} onDismiss={action.clearError} />
      <div className="manager">
        <div>
          <ManagerList
            items={repositories}
            label={(repository) => repository.name}
            selected={selected}
            listLabel="Repositories"
            onSelect={(repository) => setChosenId(repository.id)}
            onOpen={(repository) => setSub({ kind: "edit", repository })}
          />
          <ManagerTools
            noun="repository"
            hasSelection={selected !== null}
            canReplace={repositories.length >= 2}
            deleteDisabled={action.busy}
            onNew={() => setSub({ kind: "edit", repository: null })}
            onDelete={askDelete}
            onEdit={() => setSub({ kind: "edit", repository: selected })}
            onReplace={() => setSub({ kind: "replace" })}
            onUsage={() => setSub({ kind: "usage" })}
          />
        </div>
        {selected && (
          <dl className="manager-details">
            <dt>Name:</dt>
            <dd>{selected.name}</dd>
            <dt>Address:</dt>
            <dd>{selected.address ?? ""}</dd>
            <dt>Phone Number:</dt>
            <dd>{selected.phone ?? ""}</dd>
            <dt>Email Address:</dt>
            <dd>{selected.email ?? ""}</dd>
          </dl>
        )}
      </div>
      <div className="dialog-actions">
        <button type="button" onClick={onClose}>
          Close
        </button>
      </div>
      {sub?.kind === "edit" && (
        <RepositoryEditorDialog
          repository={sub.repository}
          revision={revision}
          onClose={() => setSub(null)}
          onSaved={settled}
          onOpenSource={setOpenedSource}
        />
      )}
      {openedSource !== null && (
        <SourceEditorDialog
          source={openedSource}
          revision={revision}
          onClose={() => setOpenedSource(null)}
          onSaved={() => {
            setOpenedSource(null);
            onChanged();
          }}
        />
      )}
      {sub?.kind === "replace" && selected && (
        <ReplaceRecordDialog
          kind="repository"
          name={selected.name}
          others={repositories.filter((entry) => entry.id !== selected.id).map((entry) => ({ id: entry.id, label: entry.name }))}
          replace={(withId) => replaceRepository({ id: selected.id, with: withId })}
          onClose={() => setSub(null)}
          onReplaced={settled}
        />
      )}
      {sub?.kind === "usage" && selected && (
        <Dialog title="Repository Usage" size="wide" onClose={() => setSub(null)}>
          <p>Repository: {selected.name}</p>
          {kept.length === 0 ? (
            <p>No sources are kept at this repository.</p>
          ) : (
            <table className="usage-table">
              {kept.map((source) => (
                <SourceCitationRows key={source.id} source={source} revision={revision} />
              ))}
            </table>
          )}
          <div className="dialog-actions">
            <button type="button" onClick={() => setSub(null)}>
              Close
            </button>
          </div>
        </Dialog>
      )}
      {sub?.kind === "confirm" && <ConfirmDialog title="Repositories" text={sub.text} onYes={sub.onYes} onClose={() => setSub(null)} />}
    </Dialog>
  );
}

function SourceCitationRows({ source, revision }: { source: MasterSource; revision: number }) {
  const citations = useCommandQuery<ListedCitation[]>("source_citations", { sourceId: source.id }, revision);
  return (
    <tbody>
      <tr className="group">
        <th>{source.title}</th>
      </tr>
      {(citations.data ?? []).map((citation) => (
        <tr key={citation.id}>
          <td>{citationLabel(citation)}</td>
        </tr>
      ))}
    </tbody>
  );
}
