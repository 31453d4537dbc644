// The classic Sources workspace's first column: how the sources are listed
// (by title or by repository), the find row, the rows of sources and the
// "[Unlinked]" row, and the buttons that add or edit a master source.
import { stepThrough } from "./citationFilter";
import { ClassicFindRow } from "./ClassicFindRow";
import type { MasterSource } from "./referenceNote";
import type { ListMode, RepositoryNameOf } from "./sourceGroups";
import type { SourceGroup } from "./SourcePageHeader";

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

export function ClassicSourceGroups(props: ClassicSourceGroupsProps) {
  const { shown, group, source, mode, repositoryName } = props;
  const rowText = (entry: MasterSource) => {
    const repository = mode === "repository" ? repositoryName(entry) : null;
    return repository ? `${repository} — ${entry.title}` : entry.title;
  };
  return (
    <section className="pane sources-classic-pane" aria-label="Source groups">
      <header className="pane-head">
        <h3>{`Source Groups: ${props.total}`}</h3>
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
      <ul className="manager-list sources-classic-list" role="listbox" aria-label="Source groups">
        {shown.map((entry) => (
          <li key={entry.id} role="option" aria-selected={group === entry.id} onClick={() => props.onSelect(entry.id)}>
            {rowText(entry)}
          </li>
        ))}
        <li role="option" aria-selected={group === "unlinked"} onClick={() => props.onSelect("unlinked")}>
          [Unlinked]
        </li>
      </ul>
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
