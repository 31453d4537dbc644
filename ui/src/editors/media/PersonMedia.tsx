// The media of a person: a file chosen or typed is linked (and copied into
// the tree's media); each linked item shows whether its file is there, can
// be made the portrait when it is a picture, and can be unlinked after a
// question. Unlinking keeps the item in Media.
import { useState } from "react";
import { invoke } from "../../api/bridge";
import { useCommandAction, useCommandQuery } from "../../api/hooks";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { mediaLabel, type MediaItem } from "../../media/portraits/PortraitPicker";
import type { Portrait } from "../../media/portraits/portraitThumbnails";

const IMAGE_FILE = /\.(jpe?g|png|gif|bmp|webp)$/i;

export function isImageFile(fileName: string): boolean {
  return IMAGE_FILE.test(fileName);
}

export function unlinkQuestion(file: string): string {
  return `Unlink ${file} from this person? You can undo this with Ctrl+Z.`;
}

export function PersonMedia({ personId, revision, onChanged, disabled }: { personId: number; revision: number; onChanged: () => void; disabled?: boolean }) {
  const target = { kind: "person", id: personId };
  const [path, setPath] = useState("");
  const [own, setOwn] = useState(0);
  const media = useCommandQuery<MediaItem[]>("media_for", { target }, revision + own);
  const portraits = useCommandQuery<Portrait[]>("person_portraits", { personIds: [personId], includePrivate: true }, revision + own);
  const portraitId = portraits.data?.[0]?.media_id ?? null;
  const action = useCommandAction(() => {
    setOwn((count) => count + 1);
    onChanged();
  });
  const items = media.data ?? [];

  const choose = async () => {
    const chosen = await action.run(() => invoke("choose_path", { kind: "media", save: false }));
    if (typeof chosen === "string" && chosen) setPath(chosen);
  };
  const link = async () => {
    const done = await action.run(() => invoke("media_add", { sourcePath: path.trim(), target, caption: null }));
    if (done !== undefined) setPath("");
  };

  return (
    <div className="person-media">
      <ErrorBanner error={action.error ?? media.error} onDismiss={action.clearError} />
      <div className="media-form">
        <button type="button" disabled={disabled} onClick={() => void choose()}>
          New…
        </button>
        <input type="text" aria-label="Media file path" placeholder="Choose a file to link to this person" value={path} disabled={disabled} onChange={(event) => setPath(event.target.value)} />
        <button type="button" disabled={disabled || path.trim() === "" || action.busy} onClick={() => void link()}>
          Link
        </button>
      </div>
      {items.length === 0 ? (
        <div className="pane-empty">
          <strong>Person media</strong>
          <p>Click the New button to link a media item to this person.</p>
        </div>
      ) : (
        <table className="grid">
          <thead>
            <tr>
              <th>File</th>
              <th>Status</th>
              <th>Portrait</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {items.map((item) => {
              const label = mediaLabel(item, true);
              return (
                <tr key={item.id}>
                  <td>{label}</td>
                  <td>{item.exists ? "Available" : "Missing or external"}</td>
                  <td>
                    {item.id === portraitId ? (
                      <button
                        type="button"
                        title="This picture is the portrait. Click to show the silhouette instead."
                        disabled={disabled}
                        onClick={() => void action.run(() => invoke("set_person_portrait", { personId, mediaId: null }))}
                      >
                        ✓ Portrait
                      </button>
                    ) : (
                      isImageFile(item.file_name) && (
                        <button type="button" disabled={disabled} onClick={() => void action.run(() => invoke("set_person_portrait", { personId, mediaId: item.id }))}>
                          Set as Portrait
                        </button>
                      )
                    )}
                  </td>
                  <td>
                    <button
                      type="button"
                      disabled={disabled}
                      onClick={() => {
                        if (window.confirm(unlinkQuestion(label))) void action.run(() => invoke("media_remove_link", { mediaId: item.id, target }));
                      }}
                    >
                      Unlink
                    </button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </div>
  );
}
