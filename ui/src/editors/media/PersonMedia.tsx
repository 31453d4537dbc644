// The media of a person: the shared link form, and for each linked item
// whether its file is there, whether it is the portrait (or can be made
// it, when it is a picture) and an unlink after a question. Unlinking
// keeps the item in Media.
import { invoke } from "../../api/bridge";
import { useCommandQuery } from "../../api/hooks";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { MediaLinkForm, useLinkedMedia } from "../../panels/MediaPanel";
import { mediaLabel } from "../../portraits/PortraitPicker";
import type { Portrait } from "../../persons/portraitThumbnails";

const IMAGE_FILE = /\.(jpe?g|png|gif|bmp|webp)$/i;

function isImageFile(fileName: string): boolean {
  return IMAGE_FILE.test(fileName);
}

function unlinkQuestion(file: string): string {
  return `Unlink ${file} from this person? You can undo this with Ctrl+Z.`;
}

export function PersonMedia({ personId, revision, onChanged, disabled }: { personId: number; revision: number; onChanged: () => void; disabled?: boolean }) {
  const media = useLinkedMedia({ kind: "person", id: personId }, revision, onChanged);
  const portraits = useCommandQuery<Portrait[]>("person_portraits", { personIds: [personId], includePrivate: true }, revision + media.own);
  const portraitId = portraits.data?.[0]?.media_id ?? null;
  const setPortrait = (mediaId: number | null) => void media.run(() => invoke("set_person_portrait", { personId, mediaId }));

  return (
    <div className="person-media">
      <ErrorBanner error={media.error} onDismiss={media.clearError} />
      <MediaLinkForm media={media} fieldLabel="Media file path" placeholder="Choose a file to link to this person" disabled={disabled} />
      {media.items.length === 0 ? (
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
            {media.items.map((item) => {
              const label = mediaLabel(item, true);
              return (
                <tr key={item.id}>
                  <td>{label}</td>
                  <td>{item.exists ? "Available" : "Missing or external"}</td>
                  <td>
                    {item.id === portraitId ? (
                      <button type="button" title="This picture is the portrait. Click to show the silhouette instead." disabled={disabled} onClick={() => setPortrait(null)}>
                        ✓ Portrait
                      </button>
                    ) : (
                      isImageFile(item.file_name) && (
                        <button type="button" disabled={disabled} onClick={() => setPortrait(item.id)}>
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
                        if (window.confirm(unlinkQuestion(label))) media.unlink(item.id);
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
