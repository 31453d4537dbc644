// The source citations of one record (a fact, a name or a relationship):
// tiles with the reference note and the rating, and the tools to add a new
// or an existing citation, edit, unlink, rate, copy and paste. Each change
// is one step Ctrl+Z undoes.
import { useState } from "react";
import { linkCitation, unlinkCitation, type LinkTarget } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { ErrorBanner } from "../kit/ErrorBanner";
import { useIsModernInterface } from "../kit/interface";
import { MenuButton } from "../kit/MenuButton";
import { CertaintyStars } from "./CertaintyStars";
import { CitationCopyPaste } from "./CitationCopyPaste";
import { CitationEditorDialog, type EditedCitation } from "./CitationEditorDialog";
import { FindCitationDialog } from "./FindCitationDialog";
import { CERTAINTY_LABELS, citationLabel, displayedNote, type MasterSource, type Repository } from "./referenceNote";

export interface TargetCitation extends EditedCitation {
  certainty?: number | null;
}

export interface RecordCitationsPanelProps {
  target: { kind: string; id: number };
  /** What the record is, as a word: "Birth", "Name"… */
  label: string;
  /** Whose it is: the person's or the couple's name. */
  subject: string;
  revision: number;
  onChanged: () => void;
  /** Opens a citation in the Sources workspace, where the opener can. */
  onViewInSources?: (citationId: number, sourceId: number | null) => void;
}

type Editing = { kind: "new" } | { kind: "edit"; citation: TargetCitation } | { kind: "find" };

export function RecordCitationsPanel({ target, label, subject, revision, onChanged, onViewInSources }: RecordCitationsPanelProps) {
  const modern = useIsModernInterface();
  const caption = `${label} of ${subject}`;
  const citations = useCommandQuery<TargetCitation[]>("target_citations", { target }, revision);
  const sources = useCommandQuery<MasterSource[]>("list_master_sources", {}, revision);
  const repositories = useCommandQuery<Repository[]>("list_repositories", {}, revision);
  const action = useCommandAction(onChanged);
  const [selectedId, setSelectedId] = useState<number | null>(null);
  const [editing, setEditing] = useState<Editing | null>(null);
  const rows = citations.data ?? [];
  const selected = rows.find((row) => row.id === selectedId) ?? rows[0] ?? null;
  const linkTarget = target as LinkTarget;

  const noteOf = (citation: TargetCitation) => {
    const source = sources.data?.find((entry) => entry.id === citation.master_source_id) ?? null;
    const repository = repositories.data?.find((entry) => entry.id === source?.repository_id) ?? null;
    return displayedNote(citation, source, repository?.name ?? null) || citationLabel(citation);
  };
  const done = (id: number) => {
    setEditing(null);
    setSelectedId(id || null);
    onChanged();
  };

  return (
    <section className="record-citations" aria-label={`Source citations of ${caption}`}>
      <ErrorBanner error={action.error ?? citations.error ?? sources.error ?? repositories.error} onDismiss={action.clearError} />
      <div className="manager-tools" role="toolbar" aria-label="Source citations">
        <CitationCopyPaste selected={selected} target={linkTarget} action={action} onPasted={(id) => setSelectedId(id)} />
        <MenuButton
          label="New"
          items={[
            { label: "Add New Source Citation…", run: () => setEditing({ kind: "new" }) },
            { label: "Use Existing Source Citation…", run: () => setEditing({ kind: "find" }) },
          ]}
        />
        <button type="button" disabled={!selected} onClick={() => selected && setEditing({ kind: "edit", citation: selected })}>
          Edit
        </button>
        <button type="button" disabled={!selected || action.busy} onClick={() => selected && void action.run(() => unlinkCitation({ id: selected.id, target: linkTarget }))}>
          Unlink
        </button>
        <MenuButton
          label="Rate"
          disabled={!selected}
          items={CERTAINTY_LABELS.map((name, level) => ({
            label: name,
            checked: (selected?.certainty ?? 0) === level,
            run: () => selected && void action.run(() => linkCitation({ id: selected.id, target: linkTarget, certainty: level })),
          }))}
        />
        {onViewInSources && (
          <button type="button" disabled={rows.length === 0} onClick={() => selected && onViewInSources(selected.id, selected.master_source_id ?? null)}>
            {modern ? "View in Sources" : "↗"}
          </button>
        )}
      </div>
      {citations.data && rows.length === 0 ? (
        modern ? (
          <p className="hint">{`No citations for this ${label} fact yet. Use New to cite the record that supports it.`}</p>
        ) : (
          <p className="hint">
            {`${label} source citations`}
            <br />
            {`Click the New button to add a source citation for this ${label} fact`}
          </p>
        )
      ) : (
        <ul className="citation-tiles" role="listbox" aria-label={caption}>
          {rows.map((citation) => (
            <li
              key={citation.id}
              role="option"
              aria-selected={citation.id === selected?.id}
              title="Double-click to edit this source citation"
              onClick={() => setSelectedId(citation.id)}
              onDoubleClick={() => setEditing({ kind: "edit", citation })}
            >
              <span>{noteOf(citation)}</span>
              <CertaintyStars level={citation.certainty} />
            </li>
          ))}
        </ul>
      )}
      {editing?.kind === "new" && (
        <CitationEditorDialog title={`Add Source Citation for ${caption}`} citation={null} target={target} revision={revision} onClose={() => setEditing(null)} onSaved={done} />
      )}
      {editing?.kind === "edit" && (
        <CitationEditorDialog
          title={`Edit Source Citation for ${caption}`}
          citation={editing.citation}
          target={null}
          revision={revision}
          onClose={() => setEditing(null)}
          onSaved={done}
        />
      )}
      {editing?.kind === "find" && (
        <FindCitationDialog title={`Find Source Citation for ${caption}`} target={target} revision={revision} onClose={() => setEditing(null)} onLinked={done} />
      )}
    </section>
  );
}
