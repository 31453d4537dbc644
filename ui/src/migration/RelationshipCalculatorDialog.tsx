// The Relationship Calculator: how the second of two chosen persons is
// related to the first, with the common ancestors and the path between
// them. A person on the path opens on a click.
import { useState } from "react";
import { useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { personChoiceLabel } from "../persons/personDisplay";
import { alsoRelatedText, nameOf, relationshipSentence, type RelationshipAnswer } from "./calculatorTexts";
import { PersonPicker } from "./PersonPicker";
import "./migration.css";

export interface RelationshipCalculatorProps {
  /** The person the first list starts with. */
  personId: number | null;
  revision: number;
  onClose: () => void;
  onPerson: (id: number) => void;
}

function Answer({ answer, onPerson }: { answer: RelationshipAnswer; onPerson: (id: number) => void }) {
  const [main, ...further] = answer.relationships;
  const ancestors = main?.kind === "self" ? [] : (main?.common_ancestors ?? []);
  return (
    <div className="calculator-result" role="status">
      <p>
        <strong>{relationshipSentence(answer)}</strong>
      </p>
      {ancestors.length > 0 && (
        <p>
          Common {ancestors.length === 1 ? "ancestor" : "ancestors"}: {ancestors.map(nameOf).join(" and ")}
        </p>
      )}
      {main && main.kind !== "self" && main.path.length > 0 && (
        <ol aria-label="Relationship path">
          {main.path.map((person, index) => (
            <li key={`${index}-${person.id}`}>
              <button type="button" className="link-button" onClick={() => onPerson(person.id)}>
                {personChoiceLabel(person)}
              </button>
            </li>
          ))}
        </ol>
      )}
      {further.length > 0 && (
        <>
          <p>Also related as:</p>
          <ul>
            {further.map((relationship, index) => (
              <li key={index}>{alsoRelatedText(relationship)}</li>
            ))}
          </ul>
        </>
      )}
    </div>
  );
}

export function RelationshipCalculatorDialog({ personId, revision, onClose, onPerson }: RelationshipCalculatorProps) {
  const [first, setFirst] = useState<number | null>(personId);
  const [second, setSecond] = useState<number | null>(null);
  const both = first !== null && second !== null;
  const answer = useCommandQuery<RelationshipAnswer>("tools_relationship", { first, second }, revision, both);

  const openPerson = (id: number) => {
    onClose();
    onPerson(id);
  };

  return (
    <Dialog title="Relationship Calculator" size="wide" onClose={onClose}>
      <div className="calculator-people">
        <PersonPicker label="First person" chosenId={first} revision={revision} onChoose={setFirst} />
        <button
          type="button"
          disabled={first === null && second === null}
          onClick={() => {
            setFirst(second);
            setSecond(first);
          }}
        >
          Swap
        </button>
        <PersonPicker label="Second person" chosenId={second} revision={revision} onChoose={setSecond} />
      </div>
      <ErrorBanner error={answer.error} />
      {!both ? (
        <p className="hint">Select two people to see how the second is related to the first.</p>
      ) : answer.data ? (
        <Answer answer={answer.data} onPerson={openPerson} />
      ) : (
        answer.loading && <p role="status">Calculating…</p>
      )}
    </Dialog>
  );
}
