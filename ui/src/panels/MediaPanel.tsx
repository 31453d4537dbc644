// The media linked to one record — a person, a couple, a citation or a
// source — with a form that copies a chosen file into the tree's media and
// links it, and an unlink per item after a question. Unlinking keeps the
// item and its file in Media. The person panel adds its portrait column on
// top of the same form.
import { useState } from "react";
import { invoke } from "../api/bridge";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { ErrorBanner } from "../kit/ErrorBanner";
import { mediaLabel, type MediaItem } from "../portraits/PortraitPicker";
import "./mediaPanel.css";

export interface MediaTarget {
  kind: string;
  id: number;
}

/**
 * The record's media and the path being linked. `own` counts this panel's
 * own changes, so its lists read again at once without waiting for the
 * host to raise the revision.
 */
export function useLinkedMedia(target: MediaTarget, revision: number, onChanged: () => void) {
  const [path, setPath] = useState("");
  const [own, setOwn] = useState(0);
  const media = useCommandQuery<MediaItem[]>("media_for", { target }, revision + own);
  const action = useCommandAction(() => {
    setOwn((count) => count + 1);
    onChanged();
  });
  const choose = () => action.run(() => chooseAndLinkMedia(target));
  const link = async () => {
    const done = await action.run(() => invoke("media_add", { sourcePath: path.trim(), target, caption: null }));
    if (done !== undefined) setPath("");
  };
  const unlink = (mediaId: number) => void action.run(() => invoke("media_remove_link", { mediaId, target }));
  return { items: media.data ?? [], error: action.error ?? media.error, clearError: action.clearError, busy: action.busy, own, path, setPath, choose, link, unlink, run: action.run };
}

export type LinkedMedia = ReturnType<typeof useLinkedMedia>;

/**
 * Asks for a file with the file dialog and links it to the record at once:
 * choosing the file is the choice, so no Link click follows. Answers the
 * file linked, or null when the dialog was cancelled.
 */
export async function chooseAndLinkMedia(target: MediaTarget): Promise<string | null> {
  const chosen = await invoke("choose_path", { kind: "media", save: false });
  if (typeof chosen !== "string" || !chosen) return null;
  await invoke("media_add", { sourcePath: chosen, target, caption: null });
  return chosen;
}

/** "New…" links a file chosen in the file dialog; "Link" copies a typed file in and links it. */
export function MediaLinkForm({ media, fieldLabel, placeholder, disabled }: { media: LinkedMedia; fieldLabel: string; placeholder: string; disabled?: boolean }) {
  return (
    <div className="media-form">
      <button type="button" disabled={disabled} onClick={() => void media.choose()}>
        New…
      </button>
      <input type="text" aria-label={fieldLabel} placeholder={placeholder} value={media.path} disabled={disabled} onChange={(event) => media.setPath(event.target.value)} />
      <button type="button" disabled={disabled || media.path.trim() === "" || media.busy} onClick={() => void media.link()}>
        Link
      </button>
    </div>
  );
}

function unlinkMediaQuestion(label: string, noun: string): string {
  return `Unlink ${label} from ${noun}? The file stays in Media. You can undo this with Ctrl+Z.`;
}

export interface MediaPanelProps {
  target: MediaTarget;
  /** The heading of the list, such as "Relationship media". */
  title: string;
  /** Who the messages speak of, such as "this relationship". */
  noun: string;
  /** Without the form, and nothing at all while the record has no media. */
  compact?: boolean;
  revision: number;
  onChanged: () => void;
  disabled?: boolean;
}

export function MediaPanel({ target, title, noun, compact, revision, onChanged, disabled }: MediaPanelProps) {
  const media = useLinkedMedia(target, revision, onChanged);
  if (compact && media.items.length === 0) return <ErrorBanner error={media.error} onDismiss={media.clearError} />;
  return (
    <div className="media-panel">
      <ErrorBanner error={media.error} onDismiss={media.clearError} />
      {!compact && <MediaLinkForm media={media} fieldLabel={`Media file for ${noun}`} placeholder={`Choose a file to link to ${noun}`} disabled={disabled} />}
      {media.items.length === 0 ? (
        <div className="pane-empty">
          <strong>{title}</strong>
          <p>{`Click the New button to add media for ${noun}.`}</p>
        </div>
      ) : (
        <table className="grid">
          <thead>
            <tr>
              <th>{title}</th>
              <th>Status</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {media.items.map((item) => {
              const label = mediaLabel(item, true);
              return (
                <tr key={item.id}>
                  <td>{label}</td>
                  <td>{item.exists ? "Available" : "File not found"}</td>
                  <td>
                    <button
                      type="button"
                      aria-label={`Unlink ${label} from ${noun}`}
                      disabled={disabled || media.busy}
                      onClick={() => {
                        if (window.confirm(unlinkMediaQuestion(label, noun))) media.unlink(item.id);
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
