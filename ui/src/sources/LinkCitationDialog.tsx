// Links one citation to a person's record: a person search on the left,
// the chosen person's name, facts and couples on the right. What the
// citation already supports stays listed but cannot be chosen again.
import { useState } from "react";
import { linkCitation, type LinkTarget } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { formatDate } from "../kit/dates";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { useSettledText } from "../kit/useSettledText";
import type { EditedPerson } from "../editors/person/editedPerson";
import type { PersonSummary } from "../persons/personTypes";
import { personChoiceLabel } from "../persons/personDisplay";
import { usageLabel } from "../records/recordWords";
import { LinkActions, LinkChoiceList } from "../citations/LinkChoiceList";

const PERSON_ROWS = 200;

export type RecordTarget = { kind: string; id: number };

export interface LinkCitationDialogProps {
  citationId: number;
  /** The records the citation supports now (its usage rows carry kind and id). */
  linked: readonly RecordTarget[];
  revision: number;
  onClose: () => void;
  onLinked: (target: RecordTarget) => void;
}

interface Choice {
  target: RecordTarget;
  label: string;
}

/** What of a person a citation can support: the name, each fact, each couple. */
function recordChoices(person: EditedPerson): Choice[] {
  return [
    { target: { kind: "person", id: person.id }, label: "Name" },
    ...person.facts.map((fact) => ({
      target: { kind: "fact", id: fact.id },
      label: usageLabel({ kind: "fact", id: fact.id, fact_name: fact.name, fact_date: fact.date_raw, fact_place: fact.place }, formatDate),
    })),
    ...person.spouses.map((spouse) => ({
      target: { kind: "relationship", id: spouse.relationship_id },
      label: `Relationship with ${spouse.person.display_name.trim() || "(unnamed)"}`,
    })),
  ];
}

const sameTarget = (a: RecordTarget, b: RecordTarget) => a.kind === b.kind && a.id === b.id;
const targetKey = (target: RecordTarget) => `${target.kind}-${target.id}`;

export function LinkCitationDialog({ citationId, linked, revision, onClose, onLinked }: LinkCitationDialogProps) {
  const [search, setSearch] = useState("");
  const query = useSettledText(search);
  const persons = useCommandQuery<PersonSummary[]>("list_persons", { query, limit: PERSON_ROWS, offset: 0, sort: "family" }, revision);
  const [personId, setPersonId] = useState<number | null>(null);
  const person = useCommandQuery<EditedPerson>("get_person", { id: personId ?? 0 }, revision, personId !== null);
  const [chosen, setChosen] = useState<RecordTarget | null>(null);
  const action = useCommandAction();
  const isLinked = (target: RecordTarget) => linked.some((entry) => sameTarget(entry, target));
  const choices = person.data ? recordChoices(person.data) : [];
  const listed = choices.map((choice) => ({ ...choice, key: targetKey(choice.target), taken: isLinked(choice.target) }));
  const choosable = (target: RecordTarget | null): target is RecordTarget =>
    target !== null && !isLinked(target) && choices.some((choice) => sameTarget(choice.target, target));

  const choosePerson = (id: number) => {
    setPersonId(id);
    setChosen(null);
  };
  const link = async (target: RecordTarget | null) => {
    if (!choosable(target)) return;
    const done = await action.run(() => linkCitation({ id: citationId, target: target as LinkTarget, certainty: 0 }).then(() => true));
    if (done) onLinked(target);
  };

  return (
    <Dialog title="Link Source Citation" size="wide" onClose={onClose}>
      <ErrorBanner error={action.error ?? persons.error ?? person.error} onDismiss={action.clearError} />
      <div className="manager">
        <div>
          <input type="search" aria-label="Search people" placeholder="Search" value={search} onChange={(event) => setSearch(event.target.value)} />
          <ul className="manager-list" role="listbox" aria-label="People">
            {(persons.data ?? []).map((row) => (
              <li key={row.id} role="option" aria-selected={row.id === personId} onClick={() => choosePerson(row.id)}>
                {personChoiceLabel(row)}
              </li>
            ))}
          </ul>
        </div>
        <div>
          {personId === null ? (
            <p className="hint">Select a person to see their facts.</p>
          ) : (
            <LinkChoiceList
              label="Facts"
              choices={listed}
              chosenKey={chosen === null ? null : targetKey(chosen)}
              onChoose={(choice) => setChosen(choice.target)}
              onLink={(choice) => void link(choice.target)}
            />
          )}
        </div>
      </div>
      <LinkActions onCancel={onClose} okDisabled={action.busy || !choosable(chosen)} onOk={() => void link(chosen)} />
    </Dialog>
  );
}
