// Links an existing citation to a record: the sources on the left, the
// chosen source's citations on the right with a search over their labels
// and texts. Citations already attached stay listed but cannot be chosen.
import { useState } from "react";
import { linkCitation, type LinkTarget } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { LinkActions, LinkChoiceList } from "./LinkChoiceList";
import { sortedBy } from "./managerTools";
import { citationLabel, type ListedCitation, type MasterSource } from "./referenceNote";

export interface FindCitationDialogProps {
  title: string;
  target: { kind: string; id: number };
  revision: number;
  onClose: () => void;
  onLinked: (id: number) => void;
}

/** The citations whose label or text contains the search, compared without case. */
function searchCitations<C extends ListedCitation>(citations: readonly C[], search: string): C[] {
  const wanted = search.trim().toLowerCase();
  if (!wanted) return [...citations];
  return citations.filter((citation) => `${citationLabel(citation)}\n${citation.comment ?? ""}`.toLowerCase().includes(wanted));
}

export function FindCitationDialog({ title, target, revision, onClose, onLinked }: FindCitationDialogProps) {
  const sources = useCommandQuery<MasterSource[]>("list_master_sources", {}, revision);
  const attached = useCommandQuery<ListedCitation[]>("target_citations", { target }, revision);
  const [sourceId, setSourceId] = useState<number | null>(null);
  const [search, setSearch] = useState("");
  const [chosenId, setChosenId] = useState<number | null>(null);
  const sorted = sortedBy(sources.data, (source) => source.title);
  const source = sorted.find((entry) => entry.id === sourceId) ?? sorted[0] ?? null;
  const citations = useCommandQuery<ListedCitation[]>("source_citations", { sourceId: source?.id ?? 0 }, revision, source !== null);
  const action = useCommandAction();
  const attachedIds = new Set((attached.data ?? []).map((citation) => citation.id));
  const shown = searchCitations(citations.data ?? [], search);
  const choices = shown.map((citation) => {
    const taken = attachedIds.has(citation.id);
    return { id: citation.id, key: String(citation.id), label: citationLabel(citation) + (taken ? " — already attached" : ""), taken };
  });
  const choosable = (id: number | null) => id !== null && !attachedIds.has(id) && shown.some((citation) => citation.id === id);

  const link = async (id: number) => {
    if (!choosable(id)) return;
    const done = await action.run(() => linkCitation({ id, target: target as LinkTarget, certainty: 0 }).then(() => true));
    if (done) onLinked(id);
  };

  return (
    <Dialog title={title} size="wide" onClose={onClose}>
      <ErrorBanner error={action.error ?? sources.error ?? attached.error ?? citations.error} onDismiss={action.clearError} />
      <div className="manager">
        <div>
          <h3>Source titles</h3>
          {sources.data && sorted.length === 0 ? (
            <p className="hint">This tree has no sources yet.</p>
          ) : (
            <ul className="manager-list" role="listbox" aria-label="Source titles">
              {sorted.map((entry) => (
                <li key={entry.id} role="option" aria-selected={entry.id === source?.id} onClick={() => setSourceId(entry.id)}>
                  {entry.title}
                </li>
              ))}
            </ul>
          )}
        </div>
        <div>
          <h3>Source citations</h3>
          <input type="search" aria-label="Search source citations" placeholder="Search" value={search} onChange={(event) => setSearch(event.target.value)} />
          {citations.data && shown.length === 0 ? (
            <p className="hint">No source citations for this source.</p>
          ) : (
            <LinkChoiceList
              label="Source citations"
              choices={choices}
              chosenKey={chosenId === null ? null : String(chosenId)}
              onChoose={(choice) => setChosenId(choice.id)}
              onLink={(choice) => void link(choice.id)}
            />
          )}
        </div>
      </div>
      <LinkActions onCancel={onClose} okDisabled={action.busy || !choosable(chosenId)} onOk={() => chosenId !== null && void link(chosenId)} />
    </Dialog>
  );
}
