// The sex of a person about to be created, as the one-letter code
// \`create_person\` and \`attach_relative\` read.
import { Field } from "../../kit/Field";
import { SEXES } from "./editedPerson";

export function SexChoice({ value, onChange }: { value: string; onChange: (code: string) => void }) {
  return (
    <Field label="Sex">
      <select value={value} onChange={(event) => onChange(event.target.value)}>
        {SEXES.map((sex) => (
          <option key={sex.code} value={sex.code}>
            {sex.value}
          </option>
        ))}
      </select>
    </Field>
  );
}
