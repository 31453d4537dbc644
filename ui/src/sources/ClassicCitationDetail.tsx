// The classic Sources workspace's third column: the chosen citation's
// links to facts (with unlinking, rating and going to the person; only the
// links in view are drawn), its
// media, its note, and its web links and tasks, under one row of tabs.
// Each tab says what it would show while no citation is chosen.
import { EmptyState } from "../kit/EmptyState";
import { formatDate } from "../kit/dates";
import { Icon } from "../kit/Icon";
import { MenuButton } from "../kit/MenuButton";
import { TasksPanel } from "../panels/TasksPanel";
import type { RecordAttachmentsData } from "../panels/useRecordAttachments";
import { WebLinksPanel } from "../panels/WebLinksPanel";
import { usageLabel, withCount } from "../records/recordWords";
import { CertaintyStars } from "../citations/CertaintyStars";
import { CitationMedia } from "./CitationMedia";
import { ClassicRowsGrid } from "./ClassicRowsGrid";
import { RecordNoteEditor } from "./RecordNoteEditor";
import type { MasterSource } from "../citations/referenceNote";
import { CERTAINTY_LABELS } from "../citations/referenceNote";
import { usageCertainty } from "./SupportsList";
import type { SourcesUsageRow } from "./useSourcesWorkspace";
import { useRemPixels } from "../kit/useRemPixels";

export type DetailTab = "links" | "media" | "notes" | "web" | "tasks";

export interface ClassicCitationDetailProps {
  citationId: number | null;
  source: MasterSource | null;
  tab: DetailTab;
  onTab: (tab: DetailTab) => void;
  usage: readonly SourcesUsageRow[] | null;
  /** The chosen row of the links grid, as kind and id. */
  chosenRow: string | null;
  onChooseRow: (key: string) => void;
  attachments: RecordAttachmentsData;
  busy: boolean;
  revision: number;
  onChanged: () => void;
  onNewLink: () => void;
  onRate: (row: SourcesUsageRow, level: number) => void;
  onUnlink: (row: SourcesUsageRow) => void;
  onPerson: (id: number) => void;
}

/** The Name column of a link: the person's sort name, else the name, else "(unassigned)". */
function linkName(row: SourcesUsageRow): string {
  return row.person_sort_name?.trim() || row.person_name?.trim() || "(unassigned)";
}

const usageRowKey = (row: SourcesUsageRow) => `${row.kind}:${row.id}`;

// A citation may support every fact of a tree, so only the links in view are drawn.
const LINK_ROW_REM = 1.5;

export function ClassicCitationDetail(props: ClassicCitationDetailProps) {
  const { citationId, tab, attachments } = props;
  const tabs: [DetailTab, string][] = [
    ["links", "Links"],
    ["media", "Media"],
    ["notes", "Notes"],
    ["web", withCount("Web Links", citationId === null ? null : attachments.counts.links || null)],
    ["tasks", withCount("Tasks", citationId === null ? null : attachments.counts.openTasks || null)],
  ];
  return (
    <section className="pane sources-classic-pane sources-classic-detail" aria-label="Citation detail">
      <div role="tablist" aria-label="Sources" className="sources-classic-tabs">
        {tabs.map(([key, text]) => (
          <button key={key} type="button" role="tab" aria-selected={tab === key} onClick={() => props.onTab(key)}>
            {text}
          </button>
        ))}
      </div>
      <div role="tabpanel" className="sources-classic-tabpanel">
        <DetailBody {...props} />
      </div>
    </section>
  );
}

function DetailBody(props: ClassicCitationDetailProps) {
  const { citationId, tab, attachments, revision, onChanged } = props;
  const changed = () => {
    attachments.refresh();
    onChanged();
  };
  if (tab === "links") return <LinksTab {...props} />;
  if (citationId === null) {
    const [title, text] = {
      media: ["Source media", "Select a citation to see its media."],
      notes: ["Source citation notes", "Select a citation to see its notes."],
      web: ["Source citation web links", "Select a source citation first."],
      tasks: ["Source citation tasks", "Select a source citation first."],
    }[tab];
    return <EmptyState title={title}>{text}</EmptyState>;
  }
  const target = { kind: "citation", id: citationId };
  if (tab === "media") return <CitationMedia citationId={citationId} source={props.source} revision={revision} onChanged={onChanged} />;
  if (tab === "notes")
    return (
      <RecordNoteEditor
        target={target}
        label="Source citation note"
        placeholder="Notes about this citation — research comments that are not part of the citation text"
        revision={revision}
        onChanged={onChanged}
      />
    );
  if (tab === "web") return <WebLinksPanel target={target} links={attachments.links} onChanged={changed} />;
  return <TasksPanel target={target} tasks={attachments.tasks} onChanged={changed} />;
}

function LinksTab({ citationId, usage, chosenRow: chosen, onChooseRow, busy, onNewLink, onRate, onUnlink, onPerson }: ClassicCitationDetailProps) {
  const rowHeight = useRemPixels(LINK_ROW_REM);
  const rows = citationId === null ? [] : (usage ?? []);
  const selected = rows.find((row) => usageRowKey(row) === chosen) ?? null;
  const level = selected ? usageCertainty(selected) : null;
  const goTo = (row: SourcesUsageRow | null) => row?.person_id != null && onPerson(row.person_id);
  return (
    <>
      <div className="manager-tools" role="toolbar" aria-label="Link tools">
        <button type="button" title="Add a new source citation link" disabled={citationId === null || usage === null} onClick={onNewLink}>
          New
        </button>
        <button type="button" title="Unlink the selected fact from this source citation" aria-label="Unlink" disabled={!selected || busy} onClick={() => selected && onUnlink(selected)}>
          <Icon name="unlink" />
        </button>
        <MenuButton
          label="★"
          title="Rate the source citation for the selected fact"
          ariaLabel="Rate"
          disabled={!selected || busy}
          items={CERTAINTY_LABELS.map((name, each) => ({ label: name, checked: each === level, run: () => selected && onRate(selected, each) }))}
        />
        <button type="button" title="Go to the selected person" disabled={selected?.person_id == null} onClick={() => goTo(selected)}>
          Go To
        </button>
      </div>
      {rows.length === 0 ? (
        <EmptyState title="Source citation links">
          {citationId === null ? "Select a source citation to see the facts it supports." : usage === null ? "Loading…" : "Click the New Link button to link people to this citation."}
        </EmptyState>
      ) : (
        <ClassicRowsGrid
            heads={["Name", "Fact", "Rating"]}
            gridClass="sources-classic-links"
            label="Source citation links"
            count={rows.length}
            rowHeight={rowHeight}
            visibleIndex={selected ? rows.indexOf(selected) : null}
            onKeyDown={(event) => {
              if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
              event.preventDefault();
              const at = selected ? rows.indexOf(selected) : -1;
              const next = event.key === "ArrowDown" ? Math.min(at + 1, rows.length - 1) : Math.max(at - 1, 0);
              onChooseRow(usageRowKey(rows[next]!));
            }}
            row={(index) => {
              const row = rows[index]!;
              return (
                <div
                  key={usageRowKey(row)}
                  className="sources-classic-rows__row"
                  role="option"
                  aria-selected={usageRowKey(row) === chosen}
                  title="Double-click to go to this person"
                  onClick={() => onChooseRow(usageRowKey(row))}
                  onDoubleClick={() => goTo(row)}
                >
                  <span>{linkName(row)}</span>
                  <span>{usageLabel(row, formatDate)}</span>
                  <CertaintyStars level={usageCertainty(row)} />
                </div>
              );
            }}
          />
      )}
    </>
  );
}
