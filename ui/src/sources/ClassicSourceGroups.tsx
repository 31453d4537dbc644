// The classic Sources workspace's first column: how the sources are listed
// (by title or by repository), the find row, the rows of sources and the
// "[Unlinked]" row (drawing only the rows in view), and the buttons that add
// or edit a master source.
import { VirtualRows } from "../kit/VirtualRows";
import { stepThrough } from "./citationFilter";
import { ClassicFindRow } from "./ClassicFindRow";
import type { MasterSource } from "../citations/referenceNote";
import { neighbourGroup, type ListMode, type RepositoryNameOf } from "./sourceGroups";
import type { SourceGroup } from "./SourcePageHeader";
import { useFilledHeight } from "./useFilledHeight";
import { formatCount } from "../kit/counts";
import { useRemPixels } from "../kit/useRemPixels";

export interface ClassicSourceGroupsProps {
  total: number;
  shown: readonly MasterSource[];
  group: SourceGroup;
  source: MasterSource | null;
  mode: ListMode;
  filter: string;
  repositoryName: RepositoryNameOf;
  onMode: (mode: ListMode) => void;
  onFilter: (text: string) => void;
  onSelect: (group: SourceGroup) => void;
  onNewSource: () => void;
  onEditSource: (source: MasterSource) => void;
}

// A tree may hold thousands of sources, so only the rows in view are drawn.
const ROW_REM = 1.375;
const FALLBACK_HEIGHT = 320;

export function ClassicSourceGroups(props: ClassicSourceGroupsProps) {
  const rowHeight = useRemPixels(ROW_REM);
  const { shown, group, source, mode, repositoryName } = props;
  const { holder, height } = useFilledHeight(FALLBACK_HEIGHT);
  const rowText = (entry: MasterSource) => {
    const repository = mode === "repository" ? repositoryName(entry) : null;
    return repository ? `${repository} — ${entry.title}` : entry.title;
  };
  return (
    <section className="pane sources-classic-pane" aria-label="Source groups">
      <header className="pane-head">
        <h3>{`Source Groups: ${formatCount(props.total)}`}</h3>
      </header>
      <label className="sources-classic-field">
        List:
        <select value={mode} onChange={(event) => props.onMode(event.target.value as ListMode)}>
          <option value="title">By Source Title</option>
          <option value="repository">By Repository</option>
        </select>
      </label>
      <ClassicFindRow
        label="Find a source"
        value={props.filter}
        onChange={props.onFilter}
        onStep={(forward) => {
          const next = stepThrough(shown, typeof group === "number" ? group : null, forward);
          if (next) props.onSelect(next.id);
        }}
      />
      <div ref={holder} className="sources-classic-holder">
        <VirtualRows
          className="manager-list"
          label="Source groups"
          count={shown.length + 1}
          rowHeight={rowHeight}
          height={height}
          visibleIndex={group === "unlinked" ? shown.length : shown.findIndex((entry) => entry.id === group)}
          onKeyDown={(event) => {
            if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
            event.preventDefault();
            props.onSelect(neighbourGroup(shown, group, event.key === "ArrowDown"));
          }}
          row={(index) => {
            const entry = shown[index];
            const chosen = entry ? group === entry.id : group === "unlinked";
            return (
              <div key={entry?.id ?? "unlinked"} className="sources-classic-group" role="option" aria-selected={chosen} onClick={() => props.onSelect(entry?.id ?? "unlinked")}>
                {entry ? rowText(entry) : "[Unlinked]"}
              </div>
            );
          }}
        />
      </div>
      <footer className="sources-classic-footer">
        <button type="button" title="Add a master source" onClick={props.onNewSource}>
          New Source…
        </button>
        <button type="button" title="Edit the selected master source" disabled={!source} onClick={() => source && props.onEditSource(source)}>
          Edit Source…
        </button>
      </footer>
    </section>
  );
}
