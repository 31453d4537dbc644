// The classic Sources workspace's list of citations: the find row with its
// count, and a grid of the citations of the chosen group with a mark for
// those that have media, their short labels, the source title (for the
// unlinked ones) and the number of facts each supports.
import { Icon } from "../kit/Icon";
import { filterCitations, stepThrough } from "./citationFilter";
import { ClassicFindRow } from "./ClassicFindRow";
import type { SectionCitation } from "./CitationsSection";
import { citationLabel } from "./referenceNote";

export interface ClassicCitationsPaneProps<T extends SectionCitation> {
  citations: readonly T[];
  selected: T | null;
  unlinked: boolean;
  filter: string;
  onFilter: (text: string) => void;
  onSelect: (id: number) => void;
  onEdit: (citation: T) => void;
}

/** The media marker's title: "1 media item", "3 media items". */
export function mediaMarkerTitle(count: number): string {
  return `${count} media item${count === 1 ? "" : "s"}`;
}

export function ClassicCitationsPane<T extends SectionCitation>(props: ClassicCitationsPaneProps<T>) {
  const { citations, selected, unlinked, filter } = props;
  const shown = filterCitations(citations, filter);
  return (
    <section className="pane sources-classic-pane" aria-label="Source citations">
      <div className="sources-classic-row">
        <ClassicFindRow
          label="Find a citation"
          value={filter}
          onChange={props.onFilter}
          onStep={(forward) => {
            const next = stepThrough(shown, selected?.id ?? null, forward);
            if (next) props.onSelect(next.id);
          }}
        />
        <span className="hint">{`${shown.length} source citation(s)`}</span>
      </div>
      <div className="sources-classic-scroll">
        <table className="grid sources-classic-grid">
          <thead>
            <tr>
              <th className="sources-classic-grid__mark" aria-label="Media" />
              <th>Source citations</th>
              {unlinked && <th>Source title</th>}
              <th>Links</th>
            </tr>
          </thead>
          <tbody>
            {shown.map((entry) => {
              const media = entry.media_count ?? 0;
              return (
                <tr
                  key={entry.id}
                  className={selected?.id === entry.id ? "selected" : undefined}
                  aria-selected={selected?.id === entry.id}
                  title="Double-click to edit this citation"
                  onClick={() => props.onSelect(entry.id)}
                  onDoubleClick={() => props.onEdit(entry)}
                >
                  <td className="sources-classic-grid__mark">{media > 0 && <span title={mediaMarkerTitle(media)}><Icon name="image" /></span>}</td>
                  <td>{citationLabel(entry)}</td>
                  {unlinked && <td>{entry.master_source_title ?? ""}</td>}
                  <td>{entry.link_count ?? 0}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </section>
  );
}
