// The record chooser of the media forms: the current person, each of their
// facts and each partnership, read from the person's detail. Without a
// current person it says where to choose one.
import { useCommandQuery } from "../../api/hooks";
import { formatDate } from "../../kit/dates";
import { evidenceChoices, type EvidencePerson, type EvidenceTarget } from "../../records/evidenceTargets";

export interface EvidenceTargetFieldProps {
  personId: number | null;
  value: EvidenceTarget | null;
  onChange: (target: EvidenceTarget | null) => void;
  revision: number;
}

export function EvidenceTargetField({ personId, value, onChange, revision }: EvidenceTargetFieldProps) {
  const person = useCommandQuery<EvidencePerson>("get_person", { id: personId ?? 0 }, revision, personId !== null);
  if (personId === null) return <p className="hint">Select a person in People to link evidence to a person or fact.</p>;
  const choices = person.data ? evidenceChoices(person.data, value, formatDate) : [{ target: value, label: value ? `${value.kind} #${value.id}` : "Choose a record…" }];
  const keyOf = (target: EvidenceTarget | null) => (target ? `${target.kind}:${target.id}` : "");
  return (
    <label className="field">
      <span className="field-label">Evidence supports</span>
      <select value={keyOf(value)} onChange={(event) => onChange(choices.find((choice) => keyOf(choice.target) === event.target.value)?.target ?? null)}>
        {choices.map((choice) => (
          <option key={keyOf(choice.target)} value={keyOf(choice.target)}>
            {choice.label}
          </option>
        ))}
      </select>
    </label>
  );
}
