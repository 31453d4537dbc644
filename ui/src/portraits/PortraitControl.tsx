// A person's portrait with its picture menu: add a new picture from a file,
// link a picture already in the Media Collection, or remove the portrait.
// Without a portrait it shows the person's initials (modern) or a
// silhouette (classic).
import { useState } from "react";
import { invoke } from "../api/bridge";
import { isPortraitImage } from "../api/helpers";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { ErrorBanner } from "../kit/ErrorBanner";
import { MenuButton } from "../kit/MenuButton";
import { Silhouette } from "../kit/Silhouette";
import { useIsModernInterface } from "../kit/interface";
import { initialsOf, type NameParts } from "../persons/personDisplay";
import { usePreference } from "../prefs/hooks";
import { PortraitPicker } from "./PortraitPicker";
import { usePortraitThumbnail, type Portrait } from "../persons/portraitThumbnails";

export interface PortraitControlProps {
  personId: number;
  sex: string;
  name: string;
  /** The name's parts, for the initials shown without a portrait. */
  nameParts: NameParts | undefined;
  size: number;
  revision: number;
  onChanged: () => void;
}

export const NOT_A_PORTRAIT = "A portrait must be a picture (JPEG, PNG, GIF, BMP or WebP).";

export function PortraitControl({ personId, sex, name, nameParts, size, revision, onChanged }: PortraitControlProps) {
  const modern = useIsModernInterface();
  const [crop] = usePreference("general.cropPortrait");
  const portraits = useCommandQuery<Portrait[]>("person_portraits", { personIds: [personId], includePrivate: true }, revision);
  const portrait = portraits.data?.[0] ?? null;
  const picture = usePortraitThumbnail(portrait);
  const action = useCommandAction(onChanged);
  const [picking, setPicking] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);
  const height = modern ? size : size * 1.15;

  const addNew = () =>
    void action.run(async () => {
      setRefusal(null);
      const path = (await invoke("choose_path", { kind: "media", save: false })) as string | null;
      if (!path) return;
      if (!isPortraitImage(path)) {
        setRefusal(NOT_A_PORTRAIT);
        return;
      }
      await invoke("media_add", { sourcePath: path, target: { kind: "person", id: personId }, caption: null, portrait: true });
    });
  const link = async (mediaId: number) => {
    const done = await action.run(() => invoke("set_person_portrait", { personId, mediaId }));
    if (done !== undefined) setPicking(false);
  };

  const face = picture ? (
    <img
      src={picture}
      alt={`Portrait of ${name}`}
      width={size}
      height={height}
      style={{ objectFit: crop ? "cover" : "contain", objectPosition: crop ? "top center" : "center" }}
    />
  ) : modern ? (
    <span className="portrait-initials" style={{ width: size, height: size, fontSize: 0.36 * size }}>
      {initialsOf(nameParts)}
    </span>
  ) : (
    <Silhouette sex={sex} size={size} />
  );

  return (
    <div className="portrait-control">
      <MenuButton
        label={face}
        title={`${portrait ? "Portrait" : "Add a portrait"} — click for picture options`}
        // The monogram's letters are what a person sees on the button, so its name starts with them.
        ariaLabel={`${!picture && modern ? `${initialsOf(nameParts)}: ` : ""}${portrait ? "Portrait" : "Add a portrait"} — click for picture options`}
        contextMenu
        disabled={action.busy}
        items={[
          { label: "Add New Picture…", run: addNew },
          { label: "Link to Existing Picture…", run: () => setPicking(true) },
          "separator",
          { label: "Remove Picture", disabled: !portrait, run: () => void action.run(() => invoke("set_person_portrait", { personId, mediaId: null })) },
        ]}
      />
      <ErrorBanner error={refusal ?? action.error} onDismiss={() => {
          setRefusal(null);
          action.clearError();
        }} />
      {picking && (
        <PortraitPicker
          name={name}
          currentId={portrait?.media_id ?? null}
          revision={revision}
          busy={action.busy}
          onClose={() => setPicking(false)}
          onPick={(mediaId) => void link(mediaId)}
        />
      )}
    </div>
  );
}
