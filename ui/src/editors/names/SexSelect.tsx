// The sex of a person, saved at once when chosen.
import { useCommandAction } from "../../api/hooks";
import { SEXES, type EditedPerson } from "../person/editedPerson";
import { savePersonIdentity } from "./personSave";

export function SexSelect({ person, onChanged, disabled }: { person: EditedPerson; onChanged: () => void; disabled?: boolean }) {
  const action = useCommandAction(onChanged);
  return (
    <>
      <select
        aria-label="Sex"
        value={person.sex}
        disabled={disabled || action.busy}
        onChange={(event) => void action.run(() => savePersonIdentity(person, { sex: event.target.value }))}
      >
        {SEXES.map((sex) => (
          <option key={sex.value} value={sex.value}>
            {sex.value}
          </option>
        ))}
      </select>
      {action.error && (
        <p className="entry-error" role="alert">
          {action.error}
        </p>
      )}
    </>
  );
}
