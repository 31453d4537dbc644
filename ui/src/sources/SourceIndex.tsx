// The modern Sources workspace's index: a find box that filters the
// sources, a switch between listing by title and by repository, the list
// of sources (under their repositories when listed so), and the group of
// citations attached to nothing. The arrow keys move through the list.
import { useRef, type KeyboardEvent } from "react";
import { stepThrough } from "./citationFilter";
import type { MasterSource } from "./referenceNote";
import { neighbourGroup, repositoryGroups, type ListMode, type RepositoryNameOf } from "./sourceGroups";
import type { SourceGroup } from "./SourcePageHeader";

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

const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? "" : "s"}`;

const isArrow = (event: KeyboardEvent) => event.key === "ArrowDown" || event.key === "ArrowUp";

export function SourceIndex(props: SourceIndexProps) {
  const { shown, group, mode, filter, repositoryName } = props;
  const list = useRef<HTMLUListElement>(null);

  const option = (source: MasterSource) => {
    const repository = repositoryName(source) ?? "";
    const beneath = [source.author ?? "", mode === "title" ? repository : ""].filter((part) => part.trim() !== "").join(" · ");
    return (
      <li
        key={source.id}
        role="option"
        tabIndex={-1}
        aria-selected={group === source.id}
        title={repository ? `${source.title} — ${repository}` : source.title}
        onClick={() => props.onSelect(source.id)}
        onDoubleClick={() => props.onEditSource(source)}
      >
        <span className="sources-index__title">{source.title}</span>
        {beneath && <span className="sources-index__meta">{beneath}</span>}
      </li>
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
      <ul
        ref={list}
        className="manager-list"
        role="listbox"
        aria-label="Source groups"
        tabIndex={0}
        onKeyDown={(event) => {
          if (!isArrow(event)) return;
          event.preventDefault();
          props.onSelect(neighbourGroup(shown, group, event.key === "ArrowDown"));
          // The selected option is drawn on the next render; focus follows it there.
          requestAnimationFrame(() => list.current?.querySelector<HTMLElement>('[aria-selected="true"]')?.focus());
        }}
      >
        {mode === "title"
          ? shown.map(option)
          : repositoryGroups(shown, repositoryName).map((each) => (
              <li key={`repository:${each.name}`} role="group" aria-label={each.name}>
                <div className="sources-index__group" aria-hidden>
                  {each.name}
                </div>
                <ul>{each.sources.map(option)}</ul>
              </li>
            ))}
        {shown.length === 0 && filter !== "" && (
          <li role="presentation" className="hint">
            {`No sources match “${filter}”.`}
          </li>
        )}
        <li role="group" aria-label="Unlinked">
          <div className="sources-index__group" aria-hidden>
            Unlinked
          </div>
          <ul>
            <li
              role="option"
              tabIndex={-1}
              aria-selected={group === "unlinked"}
              title="Source citations that are not attached to any fact"
              onClick={() => props.onSelect("unlinked")}
            >
              <span className="sources-index__title">Citations not attached to a fact</span>
              <span className="sources-index__meta">{plural(props.unlinkedCount, "citation")}</span>
            </li>
          </ul>
        </li>
      </ul>
    </nav>
  );
}
