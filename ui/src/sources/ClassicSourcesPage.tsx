// The classic Sources workspace: a bar with the workspace's one tab and its
// tools, over three resizable columns — the source groups, the citations
// with the chosen one's information beneath them, and the chosen
// citation's links, media, note, web links and tasks.
import { useState } from "react";
import { SubNav } from "../kit/SubNav";
import { useRecordAttachments } from "../panels/useRecordAttachments";
import { DeckLayout } from "../kit/ResizableLayout";
import { ClassicCitationDetail, type DetailTab } from "./ClassicCitationDetail";
import { ClassicCitationInfo } from "./ClassicCitationInfo";
import { ClassicCitationsPane } from "./ClassicCitationsPane";
import { ClassicSourceGroups } from "./ClassicSourceGroups";
import { CitationCopyPaste } from "../citations/CitationCopyPaste";
import type { SourcesWorkspaceState } from "./useSourcesWorkspace";

const SOURCES_COLUMNS = [
  { label: "source groups", min: 170, size: 221, max: 400 },
  { label: "citations", min: 320 },
  { label: "citation detail", min: 280, size: 382, max: 560 },
];

export interface ClassicSourcesPageProps {
  ws: SourcesWorkspaceState;
  onPerson: (id: number) => void;
}

export function ClassicSourcesPage({ ws, onPerson }: ClassicSourcesPageProps) {
  const { group, source, citation, action, setDialog } = ws;
  const [tab, setTab] = useState<DetailTab>("links");
  const [chosenRow, setChosenRow] = useState<{ citation: number; row: string } | null>(null);
  const attachments = useRecordAttachments(citation ? { kind: "citation", id: citation.id } : null, ws.revision);
  const cited = citation ? ws.citationSource(citation) : null;

  const tools = (
    <div className="manager-tools" role="toolbar" aria-label="Source citation tools">
      <button type="button" title="Add source citation" onClick={() => setDialog({ kind: "new-citation" })}>
        Add
      </button>
      <button type="button" title="Delete source citation" disabled={!citation || action.busy} onClick={() => citation && ws.askDelete(citation)}>
        Delete
      </button>
      <CitationCopyPaste selected={citation} target={null} action={action} onPasted={ws.pasted} />
      <button type="button" title="Print" onClick={() => window.print()}>
        Print
      </button>
    </div>
  );

  return (
    <div className="sources-classic">
      <SubNav label="Sources view" tabs={[{ id: "manage", label: "Manage Sources" }]} active="manage" actions={tools} />
      <DeckLayout layoutId="sources" className="sources-deck" columns={SOURCES_COLUMNS}>
        <ClassicSourceGroups
          total={ws.sourceList.length}
          shown={ws.shown}
          group={group}
          source={source}
          mode={ws.mode}
          filter={ws.sourceFilter}
          repositoryName={ws.repositoryName}
          onMode={ws.setMode}
          onFilter={ws.setSourceFilter}
          onSelect={ws.selectGroup}
          onNewSource={() => setDialog({ kind: "source", source: null })}
          onEditSource={(entry) => setDialog({ kind: "source", source: entry })}
        />
        <div className="sources-classic-middle">
          <ClassicCitationsPane
            citations={ws.citations}
            selected={citation}
            unlinked={group === "unlinked"}
            filter={ws.citationFilter}
            onFilter={ws.setCitationFilter}
            onSelect={ws.selectCitation}
            onEdit={(entry) => setDialog({ kind: "edit-citation", citation: entry })}
          />
          <ClassicCitationInfo
            key={citation?.id ?? 0}
            citation={citation}
            sources={ws.sourceList}
            repository={ws.repositoryOf(cited)}
            save={ws.edit}
            onSourceChosen={(sourceId) => citation && ws.citationMoved(sourceId, citation.id)}
            onNewSource={() => setDialog({ kind: "source", source: null })}
            onEditSource={() => cited && setDialog({ kind: "source", source: cited })}
          />
        </div>
        <ClassicCitationDetail
          citationId={citation?.id ?? null}
          source={cited}
          tab={tab}
          onTab={setTab}
          usage={ws.usage.data}
          chosenRow={chosenRow && chosenRow.citation === citation?.id ? chosenRow.row : null}
          onChooseRow={(row) => citation && setChosenRow({ citation: citation.id, row })}
          attachments={attachments}
          busy={action.busy}
          revision={ws.revision}
          onChanged={ws.changed}
          onNewLink={() => setDialog({ kind: "link" })}
          onRate={ws.rate}
          onUnlink={ws.unlink}
          onPerson={onPerson}
        />
      </DeckLayout>
    </div>
  );
}
