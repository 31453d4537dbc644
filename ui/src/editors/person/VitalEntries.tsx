// The birth and death entries of a person about to be created, shared by
// the New person card and the Add Person dialog: dates through the date
// field's check, places through the place field.
import { useCallback, useEffect, useState, type Dispatch, type SetStateAction } from "react";
import { DateField } from "../../kit/DateField";
import { PlaceField } from "../../kit/PlaceField";

export interface Vitals {
  birthDate: string;
  birthPlace: string;
  deathDate: string;
  deathPlace: string;
}

export const NO_VITALS: Vitals = { birthDate: "", birthPlace: "", deathDate: "", deathPlace: "" };

export interface VitalEntriesProps {
  value: Vitals;
  onChange: Dispatch<SetStateAction<Vitals>>;
  birthPlaceholder: string;
  /** True while either date is being checked or was refused: the form's OK waits. */
  onDatesBlocking?: (blocking: boolean) => void;
}

export function VitalEntries(props: VitalEntriesProps) {
  const { value, onChange, onDatesBlocking } = props;
  // Checks answer after the user has moved on, so each entry changes only its own member.
  const set = (key: keyof Vitals) => (text: string) => onChange((current) => ({ ...current, [key]: text }));
  const [birthBlocking, setBirthBlocking] = useState(false);
  const [deathBlocking, setDeathBlocking] = useState(false);
  const blocking = birthBlocking || deathBlocking;
  useEffect(() => onDatesBlocking?.(blocking), [blocking, onDatesBlocking]);
  const onBirthBlocking = useCallback((flag: boolean) => setBirthBlocking(flag), []);
  const onDeathBlocking = useCallback((flag: boolean) => setDeathBlocking(flag), []);
  return (
    <>
      <DateField
        label="Birth date"
        placeholder={props.birthPlaceholder}
        value={value.birthDate}
        onChange={set("birthDate")}
        onCommit={set("birthDate")}
        onBlockingChange={onBirthBlocking}
      />
      <PlaceField label="Birth place" value={value.birthPlace} onChange={set("birthPlace")} onCommit={set("birthPlace")} />
      <DateField label="Death date" placeholder="optional" value={value.deathDate} onChange={set("deathDate")} onCommit={set("deathDate")} onBlockingChange={onDeathBlocking} />
      <PlaceField label="Death place" placeholder="optional" value={value.deathPlace} onChange={set("deathPlace")} onCommit={set("deathPlace")} />
    </>
  );
}

const trimmedOrNull = (text: string) => (text.trim() === "" ? null : text.trim());

/** The arguments of `create_person` for a new person. */
export function createPersonArgs(given: string, surname: string, sexCode: string, vitals: Vitals, note: string, suffix = "") {
  return {
    given: given.trim(),
    surname: surname.trim(),
    ...(suffix.trim() ? { suffix: suffix.trim() } : {}),
    sex: sexCode,
    birthDate: trimmedOrNull(vitals.birthDate),
    birthPlace: trimmedOrNull(vitals.birthPlace),
    deathDate: trimmedOrNull(vitals.deathDate),
    deathPlace: trimmedOrNull(vitals.deathPlace),
    note: trimmedOrNull(note),
  };
}
