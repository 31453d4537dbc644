// References: whether persons and relationships get automatic reference
// numbers and how those read. Switching a scheme off removes its automatic
// numbers from every record, so the user is asked first.
import { useEffect, useState } from "react";
import { setReferenceOptions } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { ToolButtons } from "./ToolButtons";
import { Field } from "../kit/Field";
import { exampleText, switchOffQuestion, type ReferenceFormat, type ReferenceOptions, type ReferenceScheme, type SchemeKind } from "./referenceNumbers";
import type { ToolDialogProps } from "./toolProps";
import "./tools.css";

const FORMATS: { value: ReferenceFormat; label: string }[] = [
  { value: "number", label: "Numbers only" },
  { value: "prefix", label: "Prefix plus number" },
  { value: "suffix", label: "Number plus suffix" },
];

const SCHEMES: { kind: SchemeKind; legend: string }[] = [
  { kind: "individual", legend: "Individual" },
  { kind: "relationship", legend: "Relationship" },
];

export function ReferencesDialog({ revision, onClose, onDone }: ToolDialogProps) {
  const stored = useCommandQuery<ReferenceOptions>("reference_options", {}, revision);
  const [options, setOptions] = useState<ReferenceOptions | null>(null);
  const action = useCommandAction();

  useEffect(() => {
    if (stored.data) setOptions((current) => current ?? stored.data);
  }, [stored.data]);

  const update = (kind: SchemeKind, changes: Partial<ReferenceScheme>) =>
    options && setOptions({ ...options, [kind]: { ...options[kind], ...changes } });

  const save = async () => {
    if (!options || !stored.data) return;
    const question = switchOffQuestion(stored.data, options);
    if (question && !window.confirm(question)) return;
    const done = await action.run(() => setReferenceOptions({ options }).then(() => true));
    if (done !== true) return;
    onDone("Saved the reference number options.");
    onClose();
  };

  return (
    <Dialog title="References" size="small" onClose={onClose}>
      {options &&
        SCHEMES.map(({ kind, legend }) => {
          const scheme = options[kind];
          return (
            <fieldset key={kind} className="tool-fields tool-scheme">
              <legend>{legend}</legend>
              <label className="tool-check">
                <input type="checkbox" checked={scheme.enabled} onChange={(event) => update(kind, { enabled: event.target.checked })} />
                Use reference numbers
              </label>
              {FORMATS.map(({ value, label }) => (
                <label key={value} className="tool-check">
                  <input
                    type="radio"
                    name={`${kind}-format`}
                    checked={scheme.format === value}
                    disabled={!scheme.enabled}
                    onChange={() => update(kind, { format: value })}
                  />
                  {label}
                </label>
              ))}
              <Field label={scheme.format === "suffix" ? "Suffix" : "Prefix"}>
                <input
                  value={scheme.affix}
                  disabled={!scheme.enabled || scheme.format === "number"}
                  onChange={(event) => update(kind, { affix: event.target.value })}
                />
              </Field>
              <p className="hint">{exampleText(kind, scheme)}</p>
            </fieldset>
          );
        })}
      <p className="hint">Records with a manual Person ID or Relationship ID fact keep it. Automatic numbers are not exported.</p>
      <ErrorBanner error={action.error ?? stored.error} onDismiss={action.clearError} />
      <ToolButtons label="OK" disabled={!options || action.busy} onRun={() => void save()} onClose={onClose} />
    </Dialog>
  );
}
