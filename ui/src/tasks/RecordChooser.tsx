// The record chooser of the task editor: a search box (for kinds that are
// searched) over a select of the kind's records.
import { useEffect, useState } from "react";
import { errorText } from "../api/errorText";
import { ErrorBanner } from "../kit/ErrorBanner";
import { CHOOSER_KINDS, choosePrompt, filterChoices, loadRecordChoices, type RecordChoice } from "./recordChoices";
import { kindCaption, refKey, type RecordRef } from "../records/taskView";

export interface RecordChooserProps {
  kind: string;
  person: { id: number; name: string | null } | null;
  value: RecordRef | null;
  onChange: (ref: RecordRef | null) => void;
}

export function RecordChooser({ kind, person, value, onChange }: RecordChooserProps) {
  const [search, setSearch] = useState("");
  const [choices, setChoices] = useState<RecordChoice[]>([]);
  const [failure, setFailure] = useState<string | null>(null);
  const caption = kindCaption(kind).toLowerCase();
  const searchable = CHOOSER_KINDS.find((entry) => entry.kind === kind)?.searchable ?? false;
  const asked = kind === "person" ? search : "";

  const personId = person?.id;
  const personName = person?.name ?? null;
  useEffect(() => {
    let current = true;
    setFailure(null);
    loadRecordChoices(kind, asked, personId === undefined ? null : { id: personId, name: personName }).then(
      (loaded) => current && setChoices(loaded),
      (error: unknown) => current && setFailure(errorText(error)),
    );
    return () => {
      current = false;
    };
  }, [kind, asked, personId, personName]);

  const shown = filterChoices(choices, kind, search);
  return (
    <div className="record-chooser">
      {searchable && <input type="search" aria-label={`Find ${caption}`} value={search} onChange={(event) => setSearch(event.target.value)} />}
      <select
        aria-label={`Choose ${caption}`}
        value={value ? refKey(value) : ""}
        onChange={(event) => onChange(shown.find((choice) => refKey(choice.ref) === event.target.value)?.ref ?? null)}
      >
        <option value="">{choosePrompt(kind)}</option>
        {shown.map((choice) => (
          <option key={refKey(choice.ref)} value={refKey(choice.ref)}>
            {choice.label}
          </option>
        ))}
      </select>
      <ErrorBanner error={failure} />
    </div>
  );
}
