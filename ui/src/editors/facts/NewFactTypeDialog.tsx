// "New Custom Fact": a fact type of the user's own, with its label, its
// kind (a person's or a couple's, an event or a fact) and the sentence
// narrative reports tell it with.
import { useState } from "react";
import { invoke } from "../../api/bridge";
import { useCommandAction } from "../../api/hooks";
import { Dialog } from "../../kit/Dialog";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { templateProblems } from "../../records/sentenceTemplates";
import { DEFAULT_SENTENCE, FACT_CLASSES, SENTENCE_HINT, sentencePreviews } from "./factTypeSentence";

export interface NewFactType {
  tag: string;
  name: string;
  fact_class: string;
}

export function NewFactTypeDialog(props: { onClose: () => void; onSaved: (type: NewFactType) => void }) {
  const [name, setName] = useState("");
  const [factClass, setFactClass] = useState("person_event");
  const [sentence, setSentence] = useState(DEFAULT_SENTENCE);
  const action = useCommandAction();
  const previews = sentencePreviews(sentence, !factClass.startsWith("person"));
  const problems = templateProblems(sentence);
  const save = async () => {
    const label = name.trim();
    const tag = await action.run(() => invoke("save_fact_type", { tag: null, input: { name: label, class: factClass, sentence_format: sentence } }));
    if (typeof tag === "string") props.onSaved({ tag, name: label, fact_class: factClass });
  };
  return (
    <Dialog title="New Custom Fact" size="narrow" onClose={props.onClose}>
      <label className="field">
        <span className="field-label">Fact label</span>
        <input type="text" value={name} autoFocus onChange={(event) => setName(event.target.value)} />
      </label>
      <label className="field">
        <span className="field-label">Fact type</span>
        <select value={factClass} onChange={(event) => setFactClass(event.target.value)}>
          {FACT_CLASSES.map(([value, text]) => (
            <option key={value} value={value}>
              {text}
            </option>
          ))}
        </select>
      </label>
      <p className="hint">Shared facts belong to a couple, like Marriage.</p>
      <label className="field">
        <span className="field-label">Sentence</span>
        <input type="text" value={sentence} onChange={(event) => setSentence(event.target.value)} />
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
        <button type="button" onClick={props.onClose}>
          Cancel
        </button>
        <button type="button" className="primary" disabled={name.trim() === "" || problems.length > 0 || action.busy} onClick={() => void save()}>
          OK
        </button>
      </div>
    </Dialog>
  );
}
