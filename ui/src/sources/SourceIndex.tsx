// The modern Sources workspace's index: a find box that filters the
// sources, a switch between listing by title and by repository, the list
// of sources (under their repositories when listed so), and the group of
// citations attached to nothing, drawing only the rows in view. The arrow
// keys move through the list.
import type { KeyboardEvent } from "react";
import { VirtualRows } from "../kit/VirtualRows";
import { stepThrough } from "./citationFilter";
import type { MasterSource } from "../citations/referenceNote";
import { indexRows, neighbourGroup, type IndexRow, type ListMode, type RepositoryNameOf } from "./sourceGroups";
import type { SourceGroup } from "./SourcePageHeader";
import { useFilledHeight } from "./useFilledHeight";
import { formatCount } from "../kit/counts";
import { useRemPixels } from "../kit/useRemPixels";

export interface SourceIndexProps {
  /** The sources the filter keeps, in the list's order. */
  shown: readonly MasterSource[];
  group: SourceGroup;
  mode: ListMode;
  filter: string;
  unlinkedCount: number;
  repositoryName: RepositoryNameOf;
  onMode: (mode: ListMode) => void;
  onFilter: (text: string) => void;
  onSelect: (group: SourceGroup) => void;
  onEditSource: (source: MasterSource) => void;
}

// A tree may hold thousands of sources, so only the rows in view are drawn.
const INDEX_ROW_REM = 2.625;
const INDEX_FALLBACK_HEIGHT = 420;

const plural = (count: number, word: string) => `${formatCount(count)} ${word}${count === 1 ? "" : "s"}`;

const isArrow = (event: KeyboardEvent) => event.key === "ArrowDown" || event.key === "ArrowUp";

export function SourceIndex(props: SourceIndexProps) {
  const rowHeight = useRemPixels(INDEX_ROW_REM);
  const { shown, group, mode, filter, repositoryName } = props;
  const { holder, height } = useFilledHeight(INDEX_FALLBACK_HEIGHT);
  const rows = indexRows(shown, repositoryName, mode, filter);
  const selectedRow = rows.findIndex((row) => (row.kind === "source" ? row.source.id === group : row.kind === "unlinked" && group === "unlinked"));

  const option = (source: MasterSource) => {
    const repository = repositoryName(source) ?? "";
    const beneath = [source.author ?? "", mode === "title" ? repository : ""].filter((part) => part.trim() !== "").join(" · ");
    return (
      <div
        key={source.id}
        className="sources-index__row"
        role="option"
        tabIndex={-1}
        aria-selected={group === source.id}
        title={repository ? `${source.title} — ${repository}` : source.title}
        onClick={() => props.onSelect(source.id)}
        onDoubleClick={() => props.onEditSource(source)}
      >
        <span className="sources-index__title">{source.title}</span>
        {beneath && <span className="sources-index__meta">{beneath}</span>}
      </div>
    );
  };

  const drawRow = (row: IndexRow, index: number) => {
    if (row.kind === "source") return option(row.source);
    if (row.kind === "heading")
      return (
        <div key={`heading:${index}`} className="sources-index__row sources-index__group" aria-hidden>
          {row.name}
        </div>
      );
    if (row.kind === "no-match")
      return (
        <div key="no-match" role="presentation" className="sources-index__row hint">
          {`No sources match “${filter}”.`}
        </div>
      );
    return (
      <div
        key="unlinked"
        className="sources-index__row"
        role="option"
        tabIndex={-1}
        aria-selected={group === "unlinked"}
        title="Source citations that are not attached to any fact"
        onClick={() => props.onSelect("unlinked")}
      >
        <span className="sources-index__title">Citations not attached to a fact</span>
        <span className="sources-index__meta">{plural(props.unlinkedCount, "citation")}</span>
      </div>
    );
  };

  return (
    <nav className="sources-index" aria-label="Sources list">
      <input
        type="search"
        aria-label="Find a source"
        placeholder="Find a source"
        title="Type to filter; ↓ / ↑ go to the next / previous match"
        value={filter}
        onChange={(event) => props.onFilter(event.target.value)}
        onKeyDown={(event) => {
          if (!isArrow(event)) return;
          event.preventDefault();
          const next = stepThrough(shown, typeof group === "number" ? group : null, event.key === "ArrowDown");
          if (next) props.onSelect(next.id);
        }}
      />
      <div className="sources-index__mode" role="radiogroup" aria-label="List by">
        <span>List by</span>
        {(["title", "repository"] as const).map((each) => (
          <button key={each} type="button" role="radio" aria-checked={mode === each} onClick={() => props.onMode(each)}>
            {each === "title" ? "Title" : "Repository"}
          </button>
        ))}
      </div>
      <div ref={holder} className="sources-index__holder">
        <VirtualRows
          className="manager-list"
          label="Source groups"
          count={rows.length}
          rowHeight={rowHeight}
          height={height}
          visibleIndex={selectedRow}
          onKeyDown={(event) => {
            if (!isArrow(event)) return;
            event.preventDefault();
            const list = event.currentTarget;
            props.onSelect(neighbourGroup(shown, group, event.key === "ArrowDown"));
            // The selected option is drawn on the next render; focus follows it there.
            requestAnimationFrame(() => list.querySelector<HTMLElement>('[aria-selected="true"]')?.focus());
          }}
          row={(index) => drawRow(rows[index]!, index)}
        />
      </div>
    </nav>
  );
}
