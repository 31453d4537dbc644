// The modern Sources workspace: the index of sources beside one page that
// holds the chosen group's header, its citations, and the chosen citation
// with its reference note, what it supports, its note, web links, tasks,
// media and fields.
import { useEffect, useRef, useState } from "react";
import { RecordAttachments } from "../panels/RecordAttachments";
import { CitationFields } from "./CitationFields";
import { CitationMedia } from "./CitationMedia";
import { CitationsSection } from "./CitationsSection";
import { RecordNoteEditor } from "./RecordNoteEditor";
import { citationLabel } from "../citations/referenceNote";
import { ReferenceNoteBlock } from "./ReferenceNoteBlock";
import { SourceIndex } from "./SourceIndex";
import { SourcePageHeader } from "./SourcePageHeader";
import { SupportsList } from "./SupportsList";
import type { SourcesWorkspaceState } from "./useSourcesWorkspace";

export interface ModernSourcesPageProps {
  ws: SourcesWorkspaceState;
  onPerson: (id: number) => void;
  onCommand?: (name: string) => void;
}

export function ModernSourcesPage({ ws, onPerson, onCommand }: ModernSourcesPageProps) {
  const { group, source, citation, usage, action, setDialog } = ws;
  const [fieldsOpen, setFieldsOpen] = useState(true);
  const page = useRef<HTMLElement>(null);
  useEffect(() => {
    page.current?.scrollTo?.({ top: 0 });
  }, [group]);
  const cited = citation ? ws.citationSource(citation) : null;

  return (
    <div className="sources-columns">
      <SourceIndex
        shown={ws.shown}
        group={group}
        mode={ws.mode}
        filter={ws.sourceFilter}
        unlinkedCount={ws.unlinkedCount}
        repositoryName={ws.repositoryName}
        onMode={ws.setMode}
        onFilter={ws.setSourceFilter}
        onSelect={ws.selectGroup}
        onEditSource={(entry) => setDialog({ kind: "source", source: entry })}
      />
      <main className="sources-page" ref={page}>
        <SourcePageHeader
          group={group}
          source={source}
          repository={ws.repositoryOf(source)}
          loading={ws.sources.data === null}
          empty={ws.sources.data?.length === 0}
          onNewCitation={() => setDialog({ kind: "new-citation" })}
          onNewSource={() => setDialog({ kind: "source", source: null })}
          onEditSource={() => source && setDialog({ kind: "source", source })}
          onCommand={onCommand}
        />
        {(ws.sourceList.length > 0 || group === "unlinked") && (
          <CitationsSection
            citations={ws.citations}
            selected={citation}
            unlinked={group === "unlinked"}
            filter={ws.citationFilter}
            action={action}
            onFilter={ws.setCitationFilter}
            onSelect={ws.selectCitation}
            onEdit={(entry) => setDialog({ kind: "edit-citation", citation: entry })}
            onDelete={ws.askDelete}
            onPasted={ws.pasted}
            onCite={() => setDialog({ kind: "new-citation" })}
          />
        )}
        {citation && (
          <section className="sources-citation" aria-labelledby="sources-citation-h">
            <h2 id="sources-citation-h">{citationLabel(citation)}</h2>
            <ReferenceNoteBlock citation={citation} source={cited} repositoryName={ws.repositoryOf(cited)?.name ?? null} />
            <div className="sources-section-head">
              <h3>Supports</h3>
              {/* The dialog greys what the citation supports, so it waits for those rows. */}
              <button type="button" title="Attach this citation to a person or fact" disabled={usage.data === null} onClick={() => setDialog({ kind: "link" })}>
                Link to fact…
              </button>
            </div>
            <SupportsList rows={usage.data} busy={action.busy} onPerson={onPerson} onRate={ws.rate} onUnlink={ws.unlink} />
            <h3>Notes</h3>
            <RecordNoteEditor
              target={{ kind: "citation", id: citation.id }}
              label="Source citation note"
              placeholder="Research notes about this citation (not part of the reference note)"
              revision={ws.revision}
              onChanged={ws.changed}
            />
            <h3>Web links and tasks</h3>
            <RecordAttachments target={{ kind: "citation", id: citation.id }} revision={ws.revision} onChanged={ws.changed} />
            <h3>Media</h3>
            <CitationMedia citationId={citation.id} source={cited} revision={ws.revision} onChanged={ws.changed} />
            <CitationFields
              key={citation.id}
              citation={citation}
              open={fieldsOpen}
              onToggle={() => setFieldsOpen((was) => !was)}
              sources={ws.sourceList}
              repository={ws.repositoryOf(cited)}
              save={ws.edit}
              onSourceChosen={(sourceId) => ws.citationMoved(sourceId, citation.id)}
              onNewSource={() => setDialog({ kind: "source", source: null })}
              onEditSource={() => cited && setDialog({ kind: "source", source: cited })}
            />
          </section>
        )}
      </main>
    </div>
  );
}
