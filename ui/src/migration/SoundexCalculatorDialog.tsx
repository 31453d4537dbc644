// The Soundex Calculator: the code of a surname as census indexes use it,
// and the persons of the open tree whose surname has the same code.
import { useState } from "react";
import { useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { Field } from "../kit/Field";
import { useSettledText } from "../kit/useSettledText";
import { personChoiceLabel } from "../persons/personDisplay";
import { soundexCodeText, type SoundexAnswer } from "./calculatorTexts";
import "./migration.css";

export interface SoundexCalculatorProps {
  /** The surname the field starts with. */
  surname: string;
  hasTree: boolean;
  revision: number;
  onClose: () => void;
  onPerson: (id: number) => void;
}

export function SoundexCalculatorDialog({ surname, hasTree, revision, onClose, onPerson }: SoundexCalculatorProps) {
  const [name, setName] = useState(surname);
  const asked = useSettledText(name);
  const answer = useCommandQuery<SoundexAnswer>("tools_soundex", { name: asked }, revision, asked !== "");
  const waiting = asked !== name.trim() || answer.loading;
  const code = answer.data?.code;
  const matches = answer.data?.matches ?? [];

  return (
    <Dialog title="Soundex Calculator" onClose={onClose}>
      <div className="calculator-form">
        <Field label="Surname">
          <input type="text" autoFocus value={name} onChange={(event) => setName(event.target.value)} />
        </Field>
        <p>
          Soundex code: <strong aria-label="Soundex code">{soundexCodeText(name, waiting, code)}</strong>
        </p>
        <ErrorBanner error={answer.error} />
        {hasTree && !waiting && code && (
          matches.length === 0 ? (
            <p>No one in this tree has a surname with this code.</p>
          ) : (
            <>
              <p>People in this tree with this code ({matches.length}):</p>
              <ul className="calculator-matches" aria-label="People with this code">
                {matches.map((person) => (
                  <li key={person.id}>
                    <button
                      type="button"
                      className="link-button"
                      onClick={() => {
                        onClose();
                        onPerson(person.id);
                      }}
                    >
                      {personChoiceLabel(person)}
                    </button>
                  </li>
                ))}
              </ul>
            </>
          )
        )}
        <p className="hint">Soundex codes a surname by sound (Robert and Rupert are both R163), as used by census indexes.</p>
      </div>
    </Dialog>
  );
}
