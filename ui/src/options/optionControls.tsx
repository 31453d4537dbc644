// The controls of the Options pages. Each writes into the working copy
// only; the dialog's OK stores it. A row shows its label (cased for the
// modern interface) and hint; the modern interface puts the hint under the
// label, the classic one under the controls.
import { chooseFolder } from "../api/commands";
import { createContext, useContext, useState, type ReactNode } from "react";
import { errorText } from "../api/errorText";
import { ErrorBanner } from "../kit/ErrorBanner";
import { useIsModernInterface } from "../kit/interface";
import { modernLabel } from "../kit/labelCase";
import type { PreferenceKey, Preferences } from "../prefs/table";
import { withNumber } from "./workingCopy";

export interface OptionsEditor {
  copy: Preferences;
  change: (next: Preferences) => void;
}

export const OptionsContext = createContext<OptionsEditor | null>(null);

function useEditor(): OptionsEditor {
  const editor = useContext(OptionsContext);
  if (!editor) throw new Error("Options controls need the Options dialog");
  return editor;
}

/** The working copy, for pages whose rows depend on other values. */
export function useOptionsCopy(): Preferences {
  return useEditor().copy;
}

export function OptionGroupCard({ title, children }: { title: string; children: ReactNode }) {
  const modern = useIsModernInterface();
  if (!modern) return <>{children}</>;
  return (
    <section className="m-options__group card">
      <h3>{title}</h3>
      {children}
    </section>
  );
}

export function OptionRow({ label, hint, children }: { label?: string; hint?: ReactNode; children: ReactNode }) {
  const modern = useIsModernInterface();
  const shown = label && modern ? modernLabel(label) : label;
  return (
    <div className="option-row">
      <div className="option-row__label">
        {shown && <span className="option-row__title">{shown}</span>}
        {modern && hint && <p className="hint">{hint}</p>}
      </div>
      <div className="option-row__controls">
        {children}
        {!modern && hint && <p className="hint">{hint}</p>}
      </div>
    </div>
  );
}

type KeyOf<T> = { [K in PreferenceKey]: Preferences[K] extends T ? K : never }[PreferenceKey];

export function CheckOption({ name, label, disabled }: { name: KeyOf<boolean>; label: string; disabled?: boolean }) {
  const { copy, change } = useEditor();
  return (
    <label className="option-check">
      <input
        type="checkbox"
        checked={copy[name]}
        disabled={disabled}
        onChange={(event) => change({ ...copy, [name]: event.target.checked })}
      />{" "}
      {label}
    </label>
  );
}

export function SelectOption<K extends PreferenceKey>({
  name,
  label,
  ariaLabel,
  choices,
  disabled,
}: {
  name: K;
  label?: string;
  /** The name of a select that has no label of its own beside it. */
  ariaLabel?: string;
  choices: readonly (readonly [Preferences[K], string])[];
  disabled?: boolean;
}) {
  const { copy, change } = useEditor();
  const index = choices.findIndex(([value]) => value === copy[name]);
  const select = (
    <select
      aria-label={label ? undefined : ariaLabel}
      value={String(index)}
      disabled={disabled}
      onChange={(event) => change({ ...copy, [name]: choices[Number(event.target.value)]![0] })}
    >
      {index < 0 && <option value="-1">{String(copy[name])}</option>}
      {choices.map(([, text], position) => (
        <option key={text} value={String(position)}>
          {text}
        </option>
      ))}
    </select>
  );
  if (!label) return select;
  return (
    <label className="option-inline">
      {label} {select}
    </label>
  );
}

export function NumberOption({ name, label, ariaLabel, after, disabled }: {
  name: KeyOf<number>;
  label?: string;
  ariaLabel?: string;
  after?: string;
  disabled?: boolean;
}) {
  const { copy, change } = useEditor();
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <label className="option-inline">
      {label}{" "}
      <input
        type="number"
        className="option-number"
        aria-label={ariaLabel}
        value={draft ?? String(copy[name])}
        disabled={disabled}
        onChange={(event) => setDraft(event.target.value)}
        onBlur={() => {
          if (draft !== null) change(withNumber(copy, name, draft));
          setDraft(null);
        }}
        onKeyDown={(event) => {
          if (event.key === "Enter") (event.target as HTMLInputElement).blur();
        }}
      />{" "}
      {after}
    </label>
  );
}

export function TextOption({ name, label, placeholder, suggestions, disabled }: {
  name: KeyOf<string>;
  label: string;
  placeholder?: string;
  suggestions?: readonly string[];
  disabled?: boolean;
}) {
  const { copy, change } = useEditor();
  const listId = suggestions ? `${name}-suggestions` : undefined;
  return (
    <>
      <input
        type="text"
        aria-label={label}
        list={listId}
        value={copy[name]}
        placeholder={placeholder}
        disabled={disabled}
        onChange={(event) => change({ ...copy, [name]: event.target.value })}
      />
      {suggestions && (
        <datalist id={listId}>
          {suggestions.map((suggestion) => (
            <option key={suggestion} value={suggestion} />
          ))}
        </datalist>
      )}
    </>
  );
}

export function FolderOption({ name, label, placeholder, disabled }: { name: KeyOf<string>; label: string; placeholder: string; disabled?: boolean }) {
  const { copy, change } = useEditor();
  const [failure, setFailure] = useState<string | null>(null);
  const choose = async () => {
    setFailure(null);
    try {
      const chosen = await chooseFolder();
      if (typeof chosen === "string" && chosen) change({ ...copy, [name]: chosen });
    } catch (error) {
      setFailure(errorText(error));
    }
  };
  return (
    <div className="option-folder">
      <TextOption name={name} label={label} placeholder={placeholder} disabled={disabled} />
      <button type="button" disabled={disabled} onClick={() => void choose()}>
        Choose…
      </button>
      {copy[name] !== "" && (
        <button type="button" title="Use the default location" disabled={disabled} onClick={() => change({ ...copy, [name]: "" })}>
          Default
        </button>
      )}
      <ErrorBanner error={failure} onDismiss={() => setFailure(null)} />
    </div>
  );
}

export function RadioOption<K extends PreferenceKey>({ name, label, choices }: {
  name: K;
  label: string;
  choices: readonly (readonly [Preferences[K], string])[];
}) {
  const { copy, change } = useEditor();
  return (
    <div role="radiogroup" aria-label={label} className="option-radios">
      {choices.map(([value, text]) => (
        <label key={text} className="option-check">
          <input type="radio" name={name} checked={copy[name] === value} onChange={() => change({ ...copy, [name]: value })} /> {text}
        </label>
      ))}
    </div>
  );
}
