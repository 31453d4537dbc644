// The classic Sources workspace's list of citations: the find row with its
// count, and a grid of the citations of the chosen group with a mark for
// those that have media, their short labels, the source title (for the
// unlinked ones) and the number of facts each supports, drawing only the
// rows in view.
import { Icon } from "../kit/Icon";
import { filterCitations, stepThrough } from "./citationFilter";
import { ClassicFindRow } from "./ClassicFindRow";
import { ClassicRowsGrid } from "./ClassicRowsGrid";
import { citationOptionProps, type SectionCitation } from "./CitationsSection";
import { citationLabel } from "../citations/referenceNote";
import { formatCount } from "../kit/counts";
import { useRemPixels } from "../kit/useRemPixels";

export interface ClassicCitationsPaneProps<T extends SectionCitation> {
  citations: readonly T[];
  selected: T | null;
  unlinked: boolean;
  filter: string;
  onFilter: (text: string) => void;
  onSelect: (id: number) => void;
  onEdit: (citation: T) => void;
}

// A source may be cited on every fact of a tree, so only the rows in view are drawn.
const ROW_REM = 1.5;

/** The media marker's title: "1 media item", "3 media items". */
function mediaMarkerTitle(count: number): string {
  return `${formatCount(count)} media item${count === 1 ? "" : "s"}`;
}

export function ClassicCitationsPane<T extends SectionCitation>(props: ClassicCitationsPaneProps<T>) {
  const rowHeight = useRemPixels(ROW_REM);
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
        <span className="hint">{`${formatCount(shown.length)} source citation(s)`}</span>
      </div>
      <ClassicRowsGrid
          heads={unlinked ? ["", "Source citations", "Source title", "Links"] : ["", "Source citations", "Links"]}
          gridClass={unlinked ? "sources-classic-citations unlinked" : "sources-classic-citations"}
          label="Source citations"
          count={shown.length}
          rowHeight={rowHeight}
          visibleIndex={selected ? shown.indexOf(selected) : null}
          row={(index) => {
            const entry = shown[index]!;
            const media = entry.media_count ?? 0;
            return (
              <div key={entry.id} className="sources-classic-rows__row" {...citationOptionProps(entry, selected, props)}>
                <span className="sources-classic-citations__mark">
                  {media > 0 && (
                    <span title={mediaMarkerTitle(media)}>
                      <Icon name="image" />
                    </span>
                  )}
                </span>
                <span>{citationLabel(entry)}</span>
                {unlinked && <span>{entry.master_source_title ?? ""}</span>}
                <span>{entry.link_count ?? 0}</span>
              </div>
            );
          }}
        />
    </section>
  );
}
