// The fact-type editor: a new fact type of the user's own ("New Custom
// Fact"), or an existing one ("Edit Fact — {name}"). A built-in type keeps
// its label and kind, so only its sentence can change; a type already in
// use may move between event and fact but stays a person's or a couple's,
// which the back end enforces and explains. Saving is one undoable step.
import { useState } from "react";
import { invoke } from "../../api/bridge";
import { useCommandAction } from "../../api/hooks";
import { Dialog } from "../../kit/Dialog";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { templateProblems } from "../../records/sentenceTemplates";
import { DEFAULT_SENTENCE, SENTENCE_HINT, classChoices, factTypeHint, sentencePreviews } from "./factTypeSentence";

/** A fact type as `fact_type_usage` lists it. */
export interface StoredFactType {
  tag: string;
  name: string;
  class: string;
  custom: boolean;
  usage: number;
  sentence_format?: string | null;
}

export interface SavedFactType {
  tag: string;
  name: string;
  fact_class: string;
}

export interface FactTypeDialogProps {
  /** The type to edit; none makes a new custom type. */
  type?: StoredFactType | null;
  onClose: () => void;
  onSaved: (type: SavedFactType) => void;
}

export function FactTypeDialog({ type = null, onClose, onSaved }: FactTypeDialogProps) {
  const [name, setName] = useState(type?.name ?? "");
  const [factClass, setFactClass] = useState(type?.class ?? "person_event");
  const [sentence, setSentence] = useState(type ? (type.sentence_format ?? "") : DEFAULT_SENTENCE);
  const action = useCommandAction();
  const builtIn = type !== null && !type.custom;
  const previews = sentencePreviews(sentence, !factClass.startsWith("person"));
  const problems = templateProblems(sentence);
  const save = async () => {
    const label = name.trim();
    const tag = await action.run(() =>
      invoke("save_fact_type", { tag: type?.tag ?? null, input: { name: label, class: factClass, sentence_format: sentence } }),
    );
    if (typeof tag === "string") onSaved({ tag, name: label, fact_class: factClass });
  };
  return (
    <Dialog title={type ? `Edit Fact — ${type.name}` : "New Custom Fact"} size="narrow" onClose={onClose}>
      <label className="field">
        <span className="field-label">Fact label</span>
        <input type="text" value={name} autoFocus={!builtIn} disabled={builtIn} onChange={(event) => setName(event.target.value)} />
      </label>
      <label className="field">
        <span className="field-label">Fact type</span>
        <select value={factClass} disabled={builtIn} onChange={(event) => setFactClass(event.target.value)}>
          {classChoices(type?.class).map(([value, text]) => (
            <option key={value} value={value}>
              {text}
            </option>
          ))}
        </select>
      </label>
      <p className="hint">{factTypeHint(type?.usage ?? 0)}</p>
      <label className="field">
        <span className="field-label">Sentence</span>
        <input type="text" value={sentence} autoFocus={builtIn} onChange={(event) => setSentence(event.target.value)} />
      </label>
      <p className="hint">{SENTENCE_HINT}</p>
      {problems.map((problem) => (
        <p key={problem} className="entry-error" role="alert">
          {problem}
        </p>
      ))}
      <p>{`Preview: ${previews.full}`}</p>
      <p>{`Without date or place: ${previews.bare}`}</p>
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      <div className="dialog-actions">
        <button type="button" onClick={onClose}>
          Cancel
        </button>
        <button type="submit" className="primary" disabled={name.trim() === "" || problems.length > 0 || action.busy} onClick={() => void save()}>
          OK
        </button>
      </div>
    </Dialog>
  );
}
