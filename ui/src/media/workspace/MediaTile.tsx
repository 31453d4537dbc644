// One tile of the collection: its thumbnail, asked for only once the tile
// comes near the visible area, its short name and a line about it. A click
// selects the tile; a double-click, or Enter on the selected tile, opens it.
import { useContext, useEffect, useRef, useState } from "react";
import { previewType } from "../../persons/portraitThumbnails";
import { useMediaThumbnail } from "./mediaFiles";
import { GridScroller, TILE_EXTRA_REM } from "./MediaGrid";
import { useRemPixels } from "../../kit/useRemPixels";
import { isShownPhoto, kindOf, noPreviewText, type LibraryItem } from "./mediaCollection";

const NEAR_VIEW = "300px";

/** True once the element has come within 300 pixels of the grid's visible area (at once without the observer). */
function useNearView(element: React.RefObject<HTMLElement | null>): boolean {
  const root = useContext(GridScroller);
  const [near, setNear] = useState(typeof IntersectionObserver === "undefined");
  useEffect(() => {
    if (near || !element.current) return;
    const observer = new IntersectionObserver((entries) => entries.some((entry) => entry.isIntersecting) && setNear(true), { root, rootMargin: NEAR_VIEW });
    observer.observe(element.current);
    return () => observer.disconnect();
  }, [near, element, root]);
  return near;
}

function TileThumbnail({ item, size, near }: { item: LibraryItem; size: number; near: boolean }) {
  const picture = item.exists && isShownPhoto(item.file_name) && previewType(item.file_name) !== undefined;
  const address = useMediaThumbnail(item, picture && near);
  if (!item.exists) return <span className="media-tile__placeholder">File not found</span>;
  if (!picture) return <span className="media-tile__placeholder">{kindOf(item.file_name) === "Photos" ? noPreviewText(item.file_name) : kindOf(item.file_name)}</span>;
  if (!address) return <span className="media-tile__placeholder">{address === null ? "Photos" : "Loading…"}</span>;
  return <img src={address} alt="" style={{ maxWidth: size, maxHeight: size }} />;
}

export interface MediaTileProps {
  item: LibraryItem;
  /** The short display name under the thumbnail. */
  name: string;
  /** The whole display name, for the tile's title. */
  fullName: string;
  /** The line under the name. */
  detail: string;
  size: number;
  selected: boolean;
  onSelect: () => void;
  onOpen: () => void;
}

export function MediaTile({ item, name, fullName, detail, size, selected, onSelect, onOpen }: MediaTileProps) {
  const tile = useRef<HTMLButtonElement>(null);
  const near = useNearView(tile);
  const extra = useRemPixels(TILE_EXTRA_REM);
  return (
    <button
      ref={tile}
      type="button"
      className={selected ? "media-tile is-selected" : "media-tile"}
      aria-pressed={selected}
      title={`${fullName} — double-click or press Enter twice to open`}
      style={{ width: size + 16, height: size + extra }}
      onClick={onSelect}
      onDoubleClick={onOpen}
      onKeyDown={(event) => {
        if (event.key !== "Enter") return;
        event.preventDefault();
        if (selected) onOpen();
        else onSelect();
      }}
    >
      <span className="media-tile__thumb" style={{ height: size }}>
        <TileThumbnail item={item} size={size} near={near} />
      </span>
      <span className="media-tile__name">{name}</span>
      <span className="media-tile__detail">{detail}</span>
    </button>
  );
}
