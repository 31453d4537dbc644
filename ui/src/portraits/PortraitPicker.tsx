// "Choose a Portrait for …": the pictures of the Media Collection, found by
// caption or file name, with a preview of the one selected.
import { useMemo, useState } from "react";
import { isPortraitImage } from "../api/helpers";
import { useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { usePreference } from "../prefs/hooks";
import { usePortraitThumbnail } from "../persons/portraitThumbnails";

export interface MediaItem {
  id: number;
  guid: string;
  file_name: string;
  caption: string | null;
  edits: string | null;
  exists: boolean;
}

export interface PortraitPickerProps {
  name: string;
  currentId: number | null;
  revision: number;
  busy: boolean;
  onClose: () => void;
  onPick: (mediaId: number) => void;
}

/** The caption when captions are shown and it is not empty; else the (short) file name. */
export function mediaLabel(item: Pick<MediaItem, "caption" | "file_name">, showCaption: boolean, short = false): string {
  const caption = item.caption?.trim() ?? "";
  if (caption !== "" && showCaption) return caption;
  return short ? (item.file_name.split(/[/\\]/).pop() ?? item.file_name) : item.file_name;
}

export function PortraitPicker({ name, currentId, revision, busy, onClose, onPick }: PortraitPickerProps) {
  const [showCaption] = usePreference("general.mediaCaption");
  const media = useCommandQuery<MediaItem[]>("list_media", {}, revision);
  const [find, setFind] = useState("");
  const [selected, setSelected] = useState<number | null>(currentId);
  const pictures = useMemo(() => (media.data ?? []).filter((item) => isPortraitImage(item.file_name)), [media.data]);
  const needle = find.trim().toLowerCase();
  const shown = pictures.filter(
    (item) => needle === "" || (item.caption ?? "").toLowerCase().includes(needle) || item.file_name.toLowerCase().includes(needle),
  );
  const chosen = pictures.find((item) => item.id === selected) ?? null;
  const preview = usePortraitThumbnail(
    chosen && { person_id: 0, media_id: chosen.id, guid: chosen.guid, file_name: chosen.file_name, edits: chosen.edits, private: false },
  );

  let message: string | null = null;
  if (!media.data) message = media.error ?? "Loading…";
  else if (pictures.length === 0) message = "The Media Collection has no pictures yet. Use Add New Picture… instead.";
  else if (shown.length === 0) message = "No picture matches.";

  return (
    <Dialog title={`Choose a Portrait for ${name}`} onClose={onClose}>
      <label>
        Find picture{" "}
        <input type="search" placeholder="Find a picture by caption or file name" value={find} onChange={(event) => setFind(event.target.value)} />
      </label>
      <div className="portrait-picker">
        <div role="listbox" aria-label="Pictures in the Media Collection">
          {message && <p>{message}</p>}
          {shown.map((item) => (
            <div
              key={item.id}
              role="option"
              aria-selected={item.id === selected}
              onClick={() => setSelected(item.id)}
              onDoubleClick={() => onPick(item.id)}
            >
              {mediaLabel(item, showCaption)}
              {!item.exists && <span className="muted"> File not found</span>}
            </div>
          ))}
        </div>
        <div className="portrait-preview">
          {chosen ? preview ? <img src={preview} alt="" /> : <p>No preview</p> : <p>Select a picture</p>}
        </div>
      </div>
      <div className="dialog-actions">
        <button type="button" disabled={selected === null || busy} onClick={() => selected !== null && onPick(selected)}>
          OK
        </button>
        <button type="button" onClick={onClose}>
          Cancel
        </button>
      </div>
    </Dialog>
  );
}
