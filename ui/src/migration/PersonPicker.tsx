// A list of the tree's persons to choose one from, narrowed by a search
// that asks the back end a moment after the last key.
import { useState } from "react";
import { useCommandQuery } from "../api/hooks";
import { ErrorBanner } from "../kit/ErrorBanner";
import { useSettledText } from "../kit/useSettledText";
import type { PersonSummary } from "../persons/personTypes";
import { personChoiceLabel } from "../persons/personDisplay";

const PERSON_ROWS = 200;

export interface PersonPickerProps {
  label: string;
  chosenId: number | null;
  revision: number;
  onChoose: (id: number) => void;
}

export function PersonPicker({ label, chosenId, revision, onChoose }: PersonPickerProps) {
  const [search, setSearch] = useState("");
  const query = useSettledText(search);
  const persons = useCommandQuery<PersonSummary[]>("list_persons", { query, limit: PERSON_ROWS, offset: 0, sort: "family" }, revision);

  return (
    <div className="calculator-person">
      <p className="field-label">{label}</p>
      <input
        type="search"
        placeholder="Search person"
        aria-label={`Find ${label.toLowerCase()}`}
        value={search}
        onChange={(event) => setSearch(event.target.value)}
      />
      <ErrorBanner error={persons.error} />
      <ul className="calculator-list" role="listbox" aria-label={label}>
        {(persons.data ?? []).map((person) => (
          <li key={person.id} role="option" aria-selected={person.id === chosenId} onClick={() => onChoose(person.id)}>
            {personChoiceLabel(person)}
          </li>
        ))}
      </ul>
    </div>
  );
}
