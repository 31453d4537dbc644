// The Media section of the profile as it reads: a strip of the person's
// media, a thumbnail where the file is a picture that exists, else the
// file's extension, each captioned with its label and marks.
import { isPortraitImage } from "../../api/helpers";
import { useCommandQuery } from "../../api/hooks";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { mediaLabel, type MediaItem } from "../../portraits/PortraitPicker";
import { usePortraitThumbnail, type Portrait } from "../../persons/portraitThumbnails";
import { usePreference } from "../../prefs/hooks";

/** The caption under a media figure: its label, then whether it is the portrait or its file is gone. */
export function mediaCaption(item: Pick<MediaItem, "caption" | "file_name" | "exists">, showCaption: boolean, isPortrait: boolean): string {
  return `${mediaLabel(item, showCaption, true)}${isPortrait ? " · portrait" : ""}${item.exists ? "" : " · file missing"}`;
}

export function fileExtension(fileName: string): string {
  const name = fileName.split(/[/\\]/).pop() ?? fileName;
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot + 1).toUpperCase() : "";
}

function MediaFigure({ item, caption }: { item: MediaItem; caption: string }) {
  const picture = item.exists && isPortraitImage(item.file_name);
  const thumbnail = usePortraitThumbnail(
    picture ? { person_id: 0, media_id: item.id, guid: item.guid, file_name: item.file_name, edits: item.edits, private: false } : null,
  );
  return (
    <li>
      <figure className="m-media">
        {thumbnail ? (
          <img src={thumbnail} alt="" />
        ) : (
          <span className="m-media__ext" aria-hidden="true">
            {fileExtension(item.file_name)}
          </span>
        )}
        <figcaption>{caption}</figcaption>
      </figure>
    </li>
  );
}

export function ProfileMedia({ personId, revision }: { personId: number; revision: number }) {
  const [showCaption] = usePreference("general.mediaCaption");
  const media = useCommandQuery<MediaItem[]>("media_for", { target: { kind: "person", id: personId } }, revision);
  const portraits = useCommandQuery<Portrait[]>("person_portraits", { personIds: [personId], includePrivate: true }, revision);
  const portraitId = portraits.data?.[0]?.media_id ?? null;
  const items = media.data ?? [];
  if (items.length === 0)
    return (
      <>
        <ErrorBanner error={media.error} />
        <p className="m-profile__empty">{media.data || media.error ? "No media yet." : "Loading…"}</p>
      </>
    );
  return (
    <ul className="m-media-strip" aria-label="Media for this person">
      {items.map((item) => (
        <MediaFigure key={item.id} item={item} caption={mediaCaption(item, Boolean(showCaption), item.id === portraitId)} />
      ))}
    </ul>
  );
}
