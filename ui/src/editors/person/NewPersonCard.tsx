// The "New person" card: a name, the sex, birth and death and a research
// note, created as one undoable step; the new person becomes the selection.
import { useState, type FormEvent } from "react";
import { invoke } from "../../api/bridge";
import { useCommandAction } from "../../api/hooks";
import { Dialog } from "../../kit/Dialog";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { Field } from "../../kit/Field";
import { focusWhenShown, personTargets } from "../../kit/focusWhenShown";
import { SexChoice } from "./SexChoice";
import { createPersonArgs, NO_VITALS, VitalEntries, type Vitals } from "./VitalEntries";

const NAME_REQUIRED = "Enter at least a given name or a surname.";

export function NewPersonCard({ onClose, onCreated }: { onClose: () => void; onCreated: (id: number) => void }) {
  const [given, setGiven] = useState("");
  const [surname, setSurname] = useState("");
  const [sex, setSex] = useState("U");
  const [vitals, setVitals] = useState<Vitals>(NO_VITALS);
  const [note, setNote] = useState("");
  const [missingName, setMissingName] = useState(false);
  const [datesBlocking, setDatesBlocking] = useState(false);
  const action = useCommandAction();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (datesBlocking) return;
    if (given.trim() === "" && surname.trim() === "") {
      setMissingName(true);
      return;
    }
    setMissingName(false);
    const id = await action.run(() => invoke("create_person", createPersonArgs(given, surname, sex, vitals, note)));
    if (typeof id === "number") {
      onCreated(id);
      // The keyboard goes to the new person once they are drawn.
      focusWhenShown(personTargets(id));
    }
  };

  return (
    <Dialog title="New person" onClose={onClose}>
      <form className="new-person-card" onSubmit={(event) => void submit(event)}>
        <p className="hint">
          Everything except a name is optional. Dates are structured — typing <code>4/12/20</code> becomes <code>4 Dec 2020</code>, and
          forms like <code>ABT 1872</code> or <code>BET 1870 AND 1875</code> are accepted. Places are Locality, Region, Country. Undo with
          Ctrl+Z. Press Esc to close.
        </p>
        <Field label="Given name">
          <input type="text" value={given} autoFocus onChange={(event) => {
              setGiven(event.target.value);
              setMissingName(false);
            }} />
        </Field>
        <Field label="Surname">
          <input type="text" value={surname} onChange={(event) => {
              setSurname(event.target.value);
              setMissingName(false);
            }} />
        </Field>
        <SexChoice value={sex} onChange={setSex} />
        <VitalEntries value={vitals} onChange={setVitals} birthPlaceholder="e.g. 4 Dec 1872, ABT 1872" onDatesBlocking={setDatesBlocking} />
        <Field label="Notes">
          <textarea value={note} placeholder="Research notes about this person (optional)…" onChange={(event) => setNote(event.target.value)} />
        </Field>
        <ErrorBanner error={missingName ? NAME_REQUIRED : action.error} onDismiss={action.clearError} />
        <div className="dialog-actions">
          <button type="button" onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className="primary" disabled={action.busy || datesBlocking}>
            {action.busy ? "Saving…" : "Create person"}
          </button>
        </div>
      </form>
    </Dialog>
  );
}
