// A file path typed in or chosen with the program's own file dialog.
import { useState } from "react";
import { invoke } from "../api/bridge";
import { errorText } from "../api/errorText";
import { ErrorBanner } from "./ErrorBanner";
import { Field } from "./Field";

export interface PathInputProps {
  label: string;
  hint?: string;
  value: string;
  onChange: (path: string) => void;
  /** The file category the dialog filters by ("tree", "gedcom", "pdf" …). */
  kind: string;
  save?: boolean;
  autoFocus?: boolean;
  /** Receives a chosen path instead of `onChange`. */
  onChosen?: (path: string) => void;
}

export function PathInput({ label, hint, value, onChange, kind, save = false, autoFocus, onChosen }: PathInputProps) {
  const [choosing, setChoosing] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  const browse = async () => {
    setChoosing(true);
    setFailure(null);
    try {
      // A save dialog starts on the path in the field (the export's suggestion).
      const suggested = save && value.trim() !== "" ? { defaultName: value.trim() } : {};
      const chosen = await invoke("choose_path", { kind, save, ...suggested });
      if (typeof chosen === "string") (onChosen ?? onChange)(chosen);
    } catch (error) {
      setFailure(errorText(error));
    } finally {
      setChoosing(false);
    }
  };

  return (
    <div className="path-input">
      <Field label={label} hint={hint}>
        <span className="path-input-row">
          <input type="text" required value={value} autoFocus={autoFocus} onChange={(event) => onChange(event.target.value)} />
          <button type="button" aria-label={`Browse for ${label}`} disabled={choosing} onClick={() => void browse()}>
            Browse…
          </button>
        </span>
      </Field>
      <ErrorBanner error={failure} />
    </div>
  );
}
