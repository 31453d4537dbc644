// The birth and death entries of a person about to be created, shared by
// the New person card and the Add Person dialog: dates through the date
// field's check, places through the place field.
import type { Dispatch, SetStateAction } from "react";
import { DateField } from "../../kit/DateField";
import { PlaceField } from "../../kit/PlaceField";

export interface Vitals {
  birthDate: string;
  birthPlace: string;
  deathDate: string;
  deathPlace: string;
}

export const NO_VITALS: Vitals = { birthDate: "", birthPlace: "", deathDate: "", deathPlace: "" };

export function VitalEntries(props: { value: Vitals; onChange: Dispatch<SetStateAction<Vitals>>; birthPlaceholder: string }) {
  const { value, onChange } = props;
  // Checks answer after the user has moved on, so each entry changes only its own member.
  const set = (key: keyof Vitals) => (text: string) => onChange((current) => ({ ...current, [key]: text }));
  return (
    <>
      <DateField label="Birth date" placeholder={props.birthPlaceholder} value={value.birthDate} onChange={set("birthDate")} onCommit={set("birthDate")} />
      <PlaceField label="Birth place" value={value.birthPlace} onChange={set("birthPlace")} onCommit={set("birthPlace")} />
      <DateField label="Death date" placeholder="optional" value={value.deathDate} onChange={set("deathDate")} onCommit={set("deathDate")} />
      <PlaceField label="Death place" placeholder="optional" value={value.deathPlace} onChange={set("deathPlace")} onCommit={set("deathPlace")} />
    </>
  );
}

const trimmedOrNull = (text: string) => (text.trim() === "" ? null : text.trim());

/** The arguments of `create_person` for a new person. */
export function createPersonArgs(given: string, surname: string, sexCode: string, vitals: Vitals, note: string) {
  return {
    given: given.trim(),
    surname: surname.trim(),
    sex: sexCode,
    birthDate: trimmedOrNull(vitals.birthDate),
    birthPlace: trimmedOrNull(vitals.birthPlace),
    deathDate: trimmedOrNull(vitals.deathDate),
    deathPlace: trimmedOrNull(vitals.deathPlace),
    note: trimmedOrNull(note),
  };
}
