// The image tools of a photo in detail: turn left or right, open the crop
// margins, go back to the original look, and the crop section itself with
// the rotation and the four margins in whole percent. The edits only change
// how the picture is shown; the file stays as it is.
import { useEffect, useRef } from "react";
import { NO_EDITS, type CropEdits } from "../../persons/portraitThumbnails";
import { CROP_EDGES, cropFraction, cropPercent, rotatedLeft, rotatedRight } from "./mediaCollection";

export interface ImageEditToolsProps {
  edits: CropEdits;
  onChange: (edits: CropEdits) => void;
  onCrop: () => void;
  /** Shown beside the tools while the edits differ from the saved ones. */
  unsaved?: React.ReactNode;
}

export function ImageEditTools({ edits, onChange, onCrop, unsaved }: ImageEditToolsProps) {
  return (
    <div className="media-image-tools" role="toolbar" aria-label="Image tools">
      <button type="button" title="Rotate left 90°" onClick={() => onChange(rotatedLeft(edits))}>
        Rotate left
      </button>
      <button type="button" title="Rotate right 90°" onClick={() => onChange(rotatedRight(edits))}>
        Rotate right
      </button>
      <button type="button" title="Crop: edit the crop margins" onClick={onCrop}>
        Crop
      </button>
      <button type="button" title="Restore original appearance" onClick={() => onChange(NO_EDITS)}>
        Reset image edits
      </button>
      {unsaved}
    </div>
  );
}

export interface CropFieldsProps {
  edits: CropEdits;
  onChange: (edits: CropEdits) => void;
  /** Moves the focus to the first margin when the section is opened. */
  focusFirst?: boolean;
  title?: string;
}

export function CropFields({ edits, onChange, focusFirst, title = "Rotation and crop margins" }: CropFieldsProps) {
  const first = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (focusFirst) first.current?.focus();
  }, [focusFirst]);
  return (
    <fieldset className="media-crop">
      <legend>{title}</legend>
      <label className="field">
        <span className="field-label">Rotation</span>
        <select value={edits.rotation} onChange={(event) => onChange({ ...edits, rotation: Number(event.target.value) as CropEdits["rotation"] })}>
          {[0, 90, 180, 270].map((degrees) => (
            <option key={degrees} value={degrees}>{`${degrees}°`}</option>
          ))}
        </select>
      </label>
      {CROP_EDGES.map((edge) => (
        <label key={edge} className="field">
          <span className="field-label">{`Crop ${edge} (%)`}</span>
          <input
            ref={edge === "left" ? first : undefined}
            type="number"
            min={0}
            max={99}
            step={1}
            value={Number.isFinite(edits[edge]) ? cropPercent(edits[edge]) : ""}
            onChange={(event) => onChange({ ...edits, [edge]: cropFraction(event.target.value) })}
          />
        </label>
      ))}
    </fieldset>
  );
}
