// Convert Names: every surname of the tree into one letter case, shown
// name by name before it is done as one undoable step.
import { useState } from "react";
import { convertNamesApply } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { ToolButtons } from "./ToolButtons";
import { PreviewRows } from "./PreviewRows";
import { countText } from "./toolTexts";
import type { ToolDialogProps } from "./toolProps";
import "./tools.css";

type NameCase = "upper" | "title" | "lower";

const CASES: { value: NameCase; label: string }[] = [
  { value: "upper", label: "Upper case (SMITH)" },
  { value: "title", label: "Title case (Smith, O'Brien-Lee)" },
  { value: "lower", label: "Lower case (smith)" },
];

interface NameChange {
  name_id: number;
  person: string;
  before: string;
  after: string;
}

export function ConvertNamesDialog({ revision, onClose, onDone }: ToolDialogProps) {
  const [nameCase, setNameCase] = useState<NameCase>("title");
  const preview = useCommandQuery<NameChange[]>("convert_names_preview", { case: nameCase }, revision);
  const action = useCommandAction();
  const changes = preview.data;

  const convert = async () => {
    const converted = await action.run(() => convertNamesApply({ case: nameCase }));
    if (converted === undefined) return;
    onDone(`Converted ${countText(converted, "surname", "surnames")}.`);
    onClose();
  };

  const status =
    changes === null
      ? preview.loading
        ? "Checking names…"
        : null
      : changes.length === 0
        ? "Every surname already matches."
        : `${countText(changes.length, "name", "names")} will change:`;

  return (
    <Dialog title="Convert Names" size="wide" onClose={onClose}>
      <fieldset className="tool-fields">
        <legend>Convert all surnames to</legend>
        {CASES.map(({ value, label }) => (
          <label key={value} className="tool-check">
            <input type="radio" name="name-case" checked={nameCase === value} onChange={() => setNameCase(value)} />
            {label}
          </label>
        ))}
      </fieldset>
      {status && (
        <p className="hint" role="status">
          {status}
        </p>
      )}
      {changes && changes.length > 0 && (
        <PreviewRows
          label="Surnames that change"
          header={["Person", "Surname now", "Becomes"]}
          items={changes}
          cells={(change) => [change.person, change.before, change.after]}
        />
      )}
      <ErrorBanner error={action.error ?? preview.error} onDismiss={action.clearError} />
      <ToolButtons label="Convert" disabled={!changes || changes.length === 0 || action.busy} onRun={() => void convert()} onClose={onClose} />
    </Dialog>
  );
}
