// The Media workspace: the tree's media items as a filterable, groupable
// grid of tiles, one item in detail, a slideshow of the photos on show, the
// form that adds a file and the dialog that relinks moved files from a
// folder. The modern interface switches between the collection and one
// item; the classic one shows filters, collection and detail side by side.
// Every change here is one step Ctrl+Z undoes and raises the revision.
import { useMemo, useRef, useState } from "react";
import { useCommandQuery } from "../../api/hooks";
import { Dialog } from "../../kit/Dialog";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { useIsModernInterface } from "../../kit/interface";
import { usePreference } from "../../prefs/hooks";
import { mediaLabel } from "../../portraits/PortraitPicker";
import { AddMediaForm } from "./AddMediaForm";
import { FindMissingDialog } from "./FindMissingDialog";
import {
  countText,
  filterMedia,
  filtersActive,
  groupMedia,
  knownCategories,
  missingText,
  NO_FILTERS,
  slidesOf,
  type CollectionFilters,
  type Grouping,
  type LibraryItem,
  type Presentation,
} from "./mediaCollection";
import { MediaDetail } from "./MediaDetail";
import { MediaFilters } from "./MediaFilters";
import { MediaGrid } from "./MediaGrid";
import { MediaTile } from "./MediaTile";
import { SlideshowDialog } from "./SlideshowDialog";
import "./mediaWorkspace.css";
import { countOf, formatCount } from "../../kit/counts";
import { formatDate } from "../../kit/dates";

export interface MediaWorkspaceProps {
  revision: number;
  /** The current person: the first target of new files and links. */
  personId: number | null;
  /** An item to open in detail. */
  openItemId?: number | null;
  onChanged: () => void;
  onPerson: (id: number) => void;
}

type View = "collection" | "detail";

export default function MediaWorkspace({ revision, personId, openItemId = null, onChanged, onPerson }: MediaWorkspaceProps) {
  const modern = useIsModernInterface();
  const [showCaption] = usePreference("general.mediaCaption");
  const [own, setOwn] = useState(0);
  const media = useCommandQuery<LibraryItem[]>("list_media", {}, revision + own);
  const presentationList = useCommandQuery<Presentation[]>("media_presentations", {}, revision + own);
  const [filters, setFilters] = useState<CollectionFilters>(NO_FILTERS);
  const [grouping, setGrouping] = useState<Grouping>("None");
  const [size, setSize] = useState(140);
  const [view, setView] = useState<View>(openItemId === null ? "collection" : "detail");
  const [selectedId, setSelectedId] = useState<number | null>(openItemId);
  const [dialog, setDialog] = useState<"slideshow" | "repair" | "add" | null>(null);
  // The classic columns are all on show; its view buttons bring one into sight.
  const collectionCard = useRef<HTMLElement>(null);
  const detailColumn = useRef<HTMLDivElement>(null);

  const items = useMemo(() => media.data ?? [], [media.data]);
  const presentations = useMemo(() => new Map((presentationList.data ?? []).map((row) => [row.id, row])), [presentationList.data]);
  const shown = useMemo(() => filterMedia(items, presentations, filters), [items, presentations, filters]);
  const groups = useMemo(() => groupMedia(shown, grouping, presentations), [shown, grouping, presentations]);
  const slides = slidesOf(shown);
  const selected = items.find((item) => item.id === selectedId) ?? null;
  const position = selected ? shown.findIndex((item) => item.id === selected.id) : -1;
  const missing = items.filter((item) => !item.exists).length;
  const filtered = filtersActive(filters);
  const shortName = (item: LibraryItem) => mediaLabel(item, Boolean(showCaption), true);
  const displayName = (item: LibraryItem) => mediaLabel(item, Boolean(showCaption));

  const changed = () => {
    setOwn((count) => count + 1);
    onChanged();
  };
  const open = (id: number) => {
    setSelectedId(id);
    setView("detail");
    if (!modern) detailColumn.current?.scrollIntoView?.({ block: "nearest" });
  };
  const step = (by: number) => {
    const next = shown[position + by];
    if (next) setSelectedId(next.id);
  };

  const error = media.error ?? presentationList.error;
  const filterFields = items.length > 0 && (
    <MediaFilters
      filters={filters}
      onFilters={setFilters}
      grouping={grouping}
      onGrouping={setGrouping}
      categories={knownCategories(presentations)}
      allCategories={modern ? "All" : "All categories"}
      size={size}
      onSize={setSize}
    />
  );
  const countLine = media.data === null ? (modern ? "Loading the collection…" : "Loading collection…") : countText(shown.length, items.length, filtered);
  const tileLine = (item: LibraryItem) => {
    if (!modern) return `${item.exists ? "Available" : "File not found"} · ${item.uses} uses`;
    if (!item.exists) return "File not found";
    return item.uses === 0 ? "Not linked" : formatDate(item.date_text ?? "");
  };
  const empty =
    media.data === null ? null : !modern ? (
      <div className="pane-empty">
        <strong>No matching media</strong>
        <p>Add a photo or document, or change the collection filters.</p>
      </div>
    ) : items.length === 0 ? (
      <div className="pane-empty">
        <strong>No media yet.</strong>
        <button type="button" className="link" onClick={() => setDialog("add")}>
          Add a photo or document
        </button>
      </div>
    ) : (
      <div className="pane-empty">
        <strong>No media match these filters.</strong>
        <button type="button" className="link" onClick={() => setFilters(NO_FILTERS)}>
          Clear the filters
        </button>
      </div>
    );
  const collection =
    shown.length === 0 ? (
      empty
    ) : (
      <MediaGrid
        groups={groups}
        headings={grouping !== "None" || groups.length > 1 || !modern}
        headingText={(group) => (modern ? `${group.name} (${group.count})` : group.name)}
        size={size}
        tile={(item) => (
          <MediaTile
            key={item.id}
            item={item}
            name={shortName(item)}
            fullName={displayName(item)}
            detail={tileLine(item)}
            size={size}
            selected={item.id === selectedId}
            onSelect={() => setSelectedId(item.id)}
            onOpen={() => open(item.id)}
          />
        )}
      />
    );

  const detail = selected && (
    <MediaDetail
      key={`${selected.id}:${JSON.stringify(selected)}:${JSON.stringify(presentations.get(selected.id) ?? null)}`}
      item={selected}
      presentation={presentations.get(selected.id) ?? null}
      revision={revision + own}
      personId={personId}
      modern={modern}
      onChanged={changed}
      onPerson={onPerson}
      onFindMissing={() => setDialog("repair")}
    />
  );
  const pager = (
    <span className="media-pager">
      <button type="button" disabled={position <= 0} onClick={() => step(-1)}>
        Previous
      </button>
      <span className="media-pager__position">{position < 0 ? "Not in the current filter" : `${formatCount(position + 1)} of ${formatCount(shown.length)}`}</span>
      <button type="button" disabled={position < 0 || position >= shown.length - 1} onClick={() => step(1)}>
        Next
      </button>
    </span>
  );
  const slideshowButton = (
    <button type="button" title="Play the filtered photos" disabled={slides.length === 0} onClick={() => setDialog("slideshow")}>
      Slideshow
    </button>
  );
  const findMissingButton = (
    <button type="button" title="Relink moved files from a folder" onClick={() => setDialog("repair")}>
      Find missing media…
    </button>
  );
  const dialogs = (
    <>
      {dialog === "slideshow" && <SlideshowDialog slides={slides} startId={selectedId} nameOf={displayName} onClose={() => setDialog(null)} />}
      {dialog === "repair" && <FindMissingDialog onClose={() => setDialog(null)} onRepaired={changed} />}
      {dialog === "add" && (
        <Dialog title="Add media" onClose={() => setDialog(null)}>
          <AddMediaForm
            personId={personId}
            revision={revision}
            onCancel={() => setDialog(null)}
            onAdded={(id) => {
              setSelectedId(id);
              setDialog(null);
              changed();
            }}
          />
        </Dialog>
      )}
    </>
  );

  if (!modern)
    return (
      <div className="ws ws-media-classic">
        <header className="media-classic__title">
          <p className="media-classic__eyebrow">Research attachments</p>
          <h1>Media</h1>
          <p>The collection is your asset inventory; person Media tabs are usage views. Unlinking removes only the usage link; copied library files remain.</p>
          <div className="media-classic__buttons">
            <button type="button" onClick={() => collectionCard.current?.scrollIntoView?.({ block: "nearest" })}>
              Collection
            </button>
            <button type="button" disabled={selected === null} onClick={() => detailColumn.current?.scrollIntoView?.({ block: "nearest" })}>
              Detail
            </button>
            {slideshowButton}
            {findMissingButton}
          </div>
        </header>
        <ErrorBanner error={error} />
        <div className="media-classic__columns">
          <div className="media-classic__side">
            <section className="card">
              <h3>Groups</h3>
              {filterFields}
              <h4>Add a file</h4>
              <AddMediaForm key={personId ?? "none"} personId={personId} revision={revision} onAdded={(id) => (setSelectedId(id), changed())} />
            </section>
          </div>
          <section ref={collectionCard} className="card media-classic__collection">
            <h3>Collection</h3>
            <p className="media-count">{media.data === null ? countLine : countOf(shown.length, "item", "items")}</p>
            {collection}
          </section>
          <div ref={detailColumn} className="media-classic__detail">
            {selected ? (
              <>
                {pager}
                {detail}
              </>
            ) : (
              <section className="card">
                <h3>Media details</h3>
                <p>Choose an attachment to preview, categorize, inspect usages or repair its path.</p>
              </section>
            )}
          </div>
        </div>
        {dialogs}
      </div>
    );

  return (
    <div className="ws m-lib m-md">
      <div className="media-bar">
        <div role="group" aria-label="Media view" className="media-bar__views">
          <button type="button" aria-pressed={view === "collection"} onClick={() => setView("collection")}>
            Collection
          </button>
          <button
            type="button"
            aria-pressed={view === "detail"}
            disabled={selected === null}
            title={selected === null ? "Select an item first" : "Open the selected item"}
            onClick={() => setView("detail")}
          >
            Detail
          </button>
        </div>
        <div className="media-bar__actions">
          {slideshowButton}
          {findMissingButton}
          <button type="button" className="primary" onClick={() => setDialog("add")}>
            Add media
          </button>
        </div>
      </div>
      <ErrorBanner error={error} />
      {view === "detail" && selected ? (
        <div className="media-detail-view">
          <div className="media-detail-view__bar">
            <button type="button" className="link" onClick={() => setView("collection")}>
              ‹ Back to the collection
            </button>
            {pager}
            {slideshowButton}
          </div>
          {detail}
        </div>
      ) : (
        <div className="media-collection">
          {filterFields}
          {missing > 0 && (
            <div className="media-missing" role="status">
              <span>{`${missingText(missing)} Their records and links are kept.`}</span>
              <button type="button" className="link" onClick={() => setFilters({ ...filters, missingOnly: !filters.missingOnly })}>
                {filters.missingOnly ? "Show all media" : "Show only missing files"}
              </button>
              <button type="button" className="link" onClick={() => setDialog("repair")}>
                Repair paths from a folder…
              </button>
            </div>
          )}
          <p className="media-count">{countLine}</p>
          {collection}
        </div>
      )}
      {dialogs}
    </div>
  );
}
