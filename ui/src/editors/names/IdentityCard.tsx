// The "Names and privacy" card: every name of the person with its parts,
// which one is displayed, the sex and the private flag, saved together as
// one undoable step. A re-fetch of the person replaces what is shown.
import { useEffect, useState } from "react";
import { useCommandAction } from "../../api/hooks";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { identityCanSave, nameField, nameFieldsetTitle, newAlternateName, withoutName, withPreferred } from "../identityNames";
import type { EditableName } from "../nameEntry";
import { SEXES, type EditedPerson } from "../person/editedPerson";
import { savePersonIdentity } from "./personSave";

const PARTS = [
  ["given", "Given"],
  ["surname", "Surname"],
  ["prefix", "Prefix"],
  ["suffix", "Suffix"],
  ["nickname", "Nickname"],
] as const;

interface Identity {
  names: EditableName[];
  sex: string;
  private: boolean;
}

const identityOf = (person: EditedPerson): Identity => ({ names: person.names.map((name) => ({ ...name })), sex: person.sex, private: Boolean(person.private) });

export function IdentityCard({ person, onChanged, readOnly }: { person: EditedPerson; onChanged: () => void; readOnly?: boolean }) {
  const storedText = JSON.stringify(identityOf(person));
  const [identity, setIdentity] = useState<Identity>(() => identityOf(person));
  useEffect(() => setIdentity(JSON.parse(storedText) as Identity), [storedText]);
  const action = useCommandAction(onChanged);
  const changed = JSON.stringify(identity) !== storedText;
  const setName = (index: number, change: Partial<EditableName>) =>
    setIdentity({ ...identity, names: identity.names.map((name, at) => (at === index ? { ...name, ...change } : name)) });

  return (
    <section className="identity-card" aria-label={`Person #${person.id} · identity`}>
      <h3>{`Person #${person.id} · identity`}</h3>
      {identity.names.map((name, index) => (
        <fieldset key={index} disabled={readOnly}>
          <legend>{nameFieldsetTitle(index)}</legend>
          {PARTS.map(([part, label]) => (
            <label key={part} className="field">
              <span className="field-label">{label}</span>
              <input
                type="text"
                aria-label={`${nameFieldsetTitle(index)} ${label.toLowerCase()}`}
                value={name[part] ?? ""}
                onChange={(event) => setName(index, { [part]: part === "given" || part === "surname" ? event.target.value : nameField(event.target.value) })}
              />
            </label>
          ))}
          <label className="checkbox">
            <input
              type="radio"
              name={`preferred-name-${person.id}`}
              checked={Boolean(name.preferred)}
              onChange={() => setIdentity({ ...identity, names: withPreferred(identity.names, index) })}
            />
            Preferred display name
          </label>
          {index > 0 && (
            <button type="button" onClick={() => setIdentity({ ...identity, names: withoutName(identity.names, index) })}>
              Remove alternate
            </button>
          )}
        </fieldset>
      ))}
      <button type="button" disabled={readOnly} onClick={() => setIdentity({ ...identity, names: [...identity.names, newAlternateName()] })}>
        Add alternate name
      </button>
      <label className="field">
        <span className="field-label">Sex</span>
        <select value={identity.sex} disabled={readOnly} onChange={(event) => setIdentity({ ...identity, sex: event.target.value })}>
          {SEXES.map((sex) => (
            <option key={sex.value} value={sex.value}>
              {sex.value}
            </option>
          ))}
        </select>
      </label>
      <label className="checkbox">
        <input type="checkbox" checked={identity.private} disabled={readOnly} onChange={(event) => setIdentity({ ...identity, private: event.target.checked })} />
        Private person
      </label>
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      <div className="dialog-actions">
        {changed && (
          <>
            <span className="muted" role="status">
              Unsaved changes
            </span>
            <button type="button" onClick={() => setIdentity(JSON.parse(storedText) as Identity)}>
              Discard changes
            </button>
          </>
        )}
        <button
          type="button"
          className="primary"
          disabled={readOnly || action.busy || !identityCanSave(identity.names, changed)}
          onClick={() => void action.run(() => savePersonIdentity(person, identity))}
        >
          {action.busy ? "Saving…" : "Save identity"}
        </button>
      </div>
    </section>
  );
}
