// The citations of the chosen group in the Sources workspace: the tools on
// the selected one (edit, copy, paste, delete), a find box once the list is
// long, and the list itself, which draws only the rows in view.
import type { ActionState } from "../api/hooks";
import { VirtualRows } from "../kit/VirtualRows";
import { CitationCopyPaste } from "../citations/CitationCopyPaste";
import { filterCitations, showsCitationFind, stepThrough } from "./citationFilter";
import { citationLabel, type ListedCitation } from "../citations/referenceNote";
import { formatCount } from "../kit/counts";
import { useRemPixels } from "../kit/useRemPixels";

export interface SectionCitation extends ListedCitation {
  link_count?: number | null;
  media_count?: number | null;
}

export interface CitationsSectionProps<T extends SectionCitation> {
  citations: readonly T[];
  selected: T | null;
  unlinked: boolean;
  filter: string;
  action: ActionState;
  onFilter: (text: string) => void;
  onSelect: (id: number) => void;
  onEdit: (citation: T) => void;
  onDelete: (citation: T) => void;
  onPasted: (id: number) => void;
  onCite: () => void;
}

// A source may be cited on every fact of a tree, so only the rows in view are drawn.
const CITATION_ROW_REM = 2.75;
const VISIBLE_CITATIONS = 6;

const plural = (count: number, word: string) => `${formatCount(count)} ${word}${count === 1 ? "" : "s"}`;

/** The second line of a citation in the list: its facts, and its media when it has any. */
export function citationCounts(citation: SectionCitation): string {
  const media = citation.media_count ?? 0;
  return [plural(citation.link_count ?? 0, "fact"), media > 0 ? `${media} media` : null].filter(Boolean).join(" · ");
}

/** What makes a row of a citations list an option: chosen by a click, edited by a double-click. */
export function citationOptionProps<T extends SectionCitation>(entry: T, selected: T | null, on: { onSelect: (id: number) => void; onEdit: (citation: T) => void }) {
  return {
    role: "option",
    "aria-selected": selected?.id === entry.id,
    title: "Double-click to edit this citation",
    onClick: () => on.onSelect(entry.id),
    onDoubleClick: () => on.onEdit(entry),
  } as const;
}

export function CitationsSection<T extends SectionCitation>(props: CitationsSectionProps<T>) {
  const rowHeight = useRemPixels(CITATION_ROW_REM);
  const { citations, selected, unlinked, filter, action } = props;
  const shown = filterCitations(citations, filter);
  const step = (forward: boolean) => {
    const next = stepThrough(shown, selected?.id ?? null, forward);
    if (next) props.onSelect(next.id);
  };
  return (
    <section className="sources-citations" aria-labelledby="sources-citations-h">
      <div className="sources-section-head">
        <h2 id="sources-citations-h">Citations</h2>
        <div className="manager-tools" role="toolbar" aria-label="Citation tools">
          <button type="button" title="Edit the selected source citation" disabled={!selected} onClick={() => selected && props.onEdit(selected)}>
            Edit
          </button>
          <CitationCopyPaste selected={selected} target={null} action={action} onPasted={props.onPasted} />
          <button type="button" title="Delete the selected source citation" disabled={!selected || action.busy} onClick={() => selected && props.onDelete(selected)}>
            Delete
          </button>
        </div>
      </div>
      {showsCitationFind(citations.length, filter) && (
        <div className="sources-find">
          <input
            type="search"
            aria-label="Find a citation"
            placeholder="Find a citation"
            value={filter}
            onChange={(event) => props.onFilter(event.target.value)}
            onKeyDown={(event) => {
              if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
              event.preventDefault();
              step(event.key === "ArrowDown");
            }}
          />
          <span className="hint">{`${formatCount(shown.length)} of ${formatCount(citations.length)}`}</span>
        </div>
      )}
      {shown.length === 0 ? (
        <EmptyCitations filter={filter} unlinked={unlinked} onCite={props.onCite} />
      ) : (
        <VirtualRows
          className="manager-list sources-citation-list"
          label="Citations"
          count={shown.length}
          rowHeight={rowHeight}
          height={Math.min(shown.length, VISIBLE_CITATIONS) * rowHeight + 2}
          visibleIndex={selected ? shown.indexOf(selected) : null}
          onKeyDown={(event) => {
            if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
            event.preventDefault();
            step(event.key === "ArrowDown");
          }}
          row={(index) => {
            const entry = shown[index]!;
            return (
              <div key={entry.id} className="sources-citation-row" {...citationOptionProps(entry, selected, props)}>
                <span className="sources-index__title">
                  {citationLabel(entry)}
                  {unlinked && entry.master_source_title ? ` · ${entry.master_source_title}` : ""}
                </span>
                <span className="sources-index__meta">{citationCounts(entry)}</span>
              </div>
            );
          }}
        />
      )}
    </section>
  );
}

function EmptyCitations({ filter, unlinked, onCite }: { filter: string; unlinked: boolean; onCite: () => void }) {
  if (filter) return <p className="hint">{`No citations match “${filter}”.`}</p>;
  if (unlinked) return <p className="hint">Every citation is attached to a fact.</p>;
  return (
    <p className="hint">
      No citations from this source yet.{" "}
      <button type="button" className="link" onClick={onCite}>
        Cite a record
      </button>
    </p>
  );
}
