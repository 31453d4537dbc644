// The Add relative dialog: a new person typed by name, or someone already
// in the tree, attached as father, mother, both parents, spouse or child in
// one undoable step; or a standalone person. The created or attached person
// is handed to the host to select.
import { useState, type FormEvent } from "react";
import { invoke } from "../../api/bridge";
import { useCommandAction, useCommandQuery } from "../../api/hooks";
import { formatDate } from "../../kit/dates";
import { Dialog } from "../../kit/Dialog";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { Field } from "../../kit/Field";
import { focusWhenShown, personTargets } from "../../kit/focusWhenShown";
import type { PersonSummary } from "../../persons/personTypes";
import { CHILD_RELATIONSHIPS } from "../../persons/relationshipLabels";
import type { EditedPerson } from "../person/editedPerson";
import { SexChoice } from "../person/SexChoice";
import { splitTypedName } from "../nameEntry";
import { createPersonArgs, NO_VITALS, VitalEntries, type Vitals } from "../person/VitalEntries";
import {
  attachRequest,
  canAttach,
  defaultRelativeSex,
  PARTNERSHIP_STATUSES,
  relativeDialogTitle,
  type RelativeEntry,
  type RelativeRole,
} from "./attachRequest";

export interface AddRelativeDialogProps {
  role: RelativeRole;
  person: EditedPerson | null;
  /** The person is still being read: the name can be typed meanwhile, and OK waits for them. */
  personComing?: boolean;
  /** Why the person being read could not be: shown, and OK still waits. */
  personError?: string | null;
  onClose: () => void;
  onCreated: (id: number) => void;
}

const NAME_LABELS: Partial<Record<RelativeRole, string>> = { child: "Child's name", spouse: "Spouse's name" };

function ExistingPerson(props: { label: string; withBirth?: boolean; people: PersonSummary[]; value: number | null; onChange: (id: number | null) => void }) {
  return (
    <Field label={props.label}>
      <select value={props.value ?? ""} onChange={(event) => props.onChange(event.target.value === "" ? null : Number(event.target.value))}>
        <option value="">— new person above —</option>
        {props.people.map((person) => (
          <option key={person.id} value={person.id}>
            {props.withBirth ? `${person.display_name} · ${person.birth ? formatDate(person.birth) : "birth unknown"}` : person.display_name}
          </option>
        ))}
      </select>
    </Field>
  );
}

export function AddRelativeDialog({ role, person, personComing = false, personError = null, onClose, onCreated }: AddRelativeDialogProps) {
  const [first, setFirst] = useState<RelativeEntry>({ id: null, name: "", sex: role === "parents" ? "M" : defaultRelativeSex(role) });
  const [second, setSecond] = useState<RelativeEntry>({ id: null, name: "", sex: "F" });
  const [nature, setNature] = useState("birth");
  const [status, setStatus] = useState("married");
  // Until one is chosen, the other parent is the person's first spouse, also
  // when the person is read after the dialog has opened.
  const [chosenOtherParent, setOtherParent] = useState<number | "none" | null>(null);
  const otherParent = chosenOtherParent ?? person?.spouses[0]?.relationship_id ?? "none";
  const [vitals, setVitals] = useState<Vitals>(NO_VITALS);
  const [note, setNote] = useState("");
  const [datesBlocking, setDatesBlocking] = useState(false);
  const action = useCommandAction();
  const people = useCommandQuery<PersonSummary[]>("list_persons", { query: "", limit: 500 }, 0, role !== "unrelated");
  const others = (people.data ?? []).filter((each) => each.id !== person?.id);
  const entries = { first, second, nature, status, otherParent };
  const ready = canAttach(role, entries) && (role === "unrelated" || person !== null) && !datesBlocking;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!ready) return;
    const id = await action.run(() => {
      if (role === "unrelated") {
        const { given, surname, suffix } = splitTypedName(first.name);
        return invoke("create_person", createPersonArgs(given, surname, first.sex, vitals, note, suffix));
      }
      return invoke("attach_relative", { request: attachRequest(role, person!, entries) });
    });
    if (typeof id === "number") {
      onCreated(id);
      // The keyboard goes to the new person once they are drawn.
      focusWhenShown(personTargets(id));
    }
  };

  const nameField = (label: string, entry: RelativeEntry, set: (next: RelativeEntry) => void, autoFocus: boolean) => (
    <Field label={label}>
      <input type="text" value={entry.name} autoFocus={autoFocus} onChange={(event) => set({ ...entry, name: event.target.value })} />
    </Field>
  );

  return (
    <Dialog title={relativeDialogTitle(role, person)} onClose={onClose}>
      <form className="add-relative" onSubmit={(event) => void submit(event)}>
        {role === "unrelated" ? (
          <>
            <p className="hint">
              Creates a standalone person. All fields except the name are optional; typing <code>4/12/20</code>, <code>4 Dec 2020</code> or{" "}
              <code>ABT 1872</code> gives a structured date. Everything is one undoable operation.
            </p>
            {nameField("Name (given surname)", first, setFirst, true)}
            <SexChoice value={first.sex} onChange={(sex) => setFirst({ ...first, sex })} />
            <VitalEntries value={vitals} onChange={setVitals} birthPlaceholder="e.g. 4 Dec 1870" onDatesBlocking={setDatesBlocking} />
            <Field label="Research note">
              <textarea value={note} onChange={(event) => setNote(event.target.value)} />
            </Field>
          </>
        ) : role === "parents" ? (
          <>
            {nameField("Father's name", first, setFirst, true)}
            <ExistingPerson label="…or attach existing father" people={others} value={first.id} onChange={(id) => setFirst({ ...first, id })} />
            {nameField("Mother's name", second, setSecond, false)}
            <ExistingPerson label="…or attach existing mother" people={others} value={second.id} onChange={(id) => setSecond({ ...second, id })} />
          </>
        ) : (
          <>
            {nameField(NAME_LABELS[role] ?? "Name", first, setFirst, true)}
            <SexChoice value={first.sex} onChange={(sex) => setFirst({ ...first, sex })} />
            <ExistingPerson label="…or attach someone already in the tree (Index)" withBirth people={others} value={first.id} onChange={(id) => setFirst({ ...first, id })} />
          </>
        )}
        {role !== "unrelated" && role !== "spouse" && (
          <Field label="Parent-child relationship type">
            <select value={nature} onChange={(event) => setNature(event.target.value)}>
              {CHILD_RELATIONSHIPS.map((choice) => (
                <option key={choice.value} value={choice.value}>
                  {choice.label}
                </option>
              ))}
            </select>
          </Field>
        )}
        {role === "child" && person && person.spouses.length > 0 && (
          <Field label="Child's other parent">
            <select value={otherParent} onChange={(event) => setOtherParent(event.target.value === "none" ? "none" : Number(event.target.value))}>
              {person.spouses.map((spouse) => (
                <option key={spouse.relationship_id} value={spouse.relationship_id}>
                  {spouse.person.display_name || "(unnamed)"}
                </option>
              ))}
              <option value="none">No other parent recorded</option>
            </select>
          </Field>
        )}
        {role === "spouse" && (
          <Field label="Partnership status">
            <select value={status} onChange={(event) => setStatus(event.target.value)}>
              {PARTNERSHIP_STATUSES.map((choice) => (
                <option key={choice.value} value={choice.value}>
                  {choice.label}
                </option>
              ))}
            </select>
          </Field>
        )}
        <ErrorBanner error={personError ?? (role !== "unrelated" && !person && !personComing ? "Select a person first." : action.error)} onDismiss={action.clearError} />
        <div className="dialog-actions">
          <button type="button" onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className="primary" disabled={!ready || action.busy}>
            OK
          </button>
        </div>
      </form>
    </Dialog>
  );
}
