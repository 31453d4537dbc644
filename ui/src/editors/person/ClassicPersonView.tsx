// The full view of one person: the facts grid (or the family link table)
// beside the editor of the selected row, and the person's notes, media,
// web links and tasks under it. "✚" adds a fact, "✖" deletes the selected
// one after a question; each change is one undoable step.
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { invoke } from "../../api/bridge";
import { useCommandAction, useCommandQuery } from "../../api/hooks";
import { formatDate } from "../../kit/dates";
import { Dialog } from "../../kit/Dialog";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { Icon } from "../../kit/Icon";
import { MenuButton } from "../../kit/MenuButton";
import { NotesArea } from "../../notes/NotePanels";
import { RecordAttachments } from "../../panels/RecordAttachments";
import { AddFactDialog } from "../facts/AddFactDialog";
import { FactFields } from "../facts/FactFields";
import { useFactFieldEditor } from "../facts/useFactFieldEditor";
import { PersonMedia } from "../media/PersonMedia";
import { IdentityCard } from "../names/IdentityCard";
import { NameEntry } from "../names/NameEntry";
import { SexSelect } from "../names/SexSelect";
import { FamilyLinkTable } from "../relatives/FamilyLinkTable";
import { labelOf, type EditedFact, type EditedPerson, type EditedRelative } from "./editedPerson";

export interface ClassicPersonViewProps {
  person: EditedPerson;
  initialSupport?: SupportTab;
  revision: number;
  readOnly: boolean;
  onChanged: () => void;
  onSelect: (id: number) => void;
}

interface Couple {
  spouse: EditedRelative;
  facts: EditedFact[];
}

export function deleteFactQuestion(name: string): string {
  return `Delete the ${name} fact? You can undo this with Ctrl+Z.`;
}

/** "Preferred" or "Alternate" and the number of other facts of the tag, when there are any. */
export function alternatesText(fact: EditedFact, facts: readonly EditedFact[]): string | null {
  const others = facts.filter((each) => each.tag === fact.tag && each.id !== fact.id).length;
  if (others === 0) return null;
  return `${fact.preferred ? "Preferred" : "Alternate"} (${others} ${others === 1 ? "alternate" : "alternates"})`;
}

// The facts of one couple, read with the couple and handed up so the
// editor column can show the selected one.
function CoupleRows(props: { spouse: EditedRelative; revision: number; onLoaded: (relationshipId: number, facts: EditedFact[]) => void; row: (fact: EditedFact, facts: readonly EditedFact[]) => ReactNode }) {
  const { spouse, onLoaded } = props;
  const read = useCommandQuery<{ facts: EditedFact[] }>("get_relationship", { id: spouse.relationship_id }, props.revision);
  const facts = read.data?.facts;
  useEffect(() => {
    if (facts) onLoaded(spouse.relationship_id, facts);
  }, [facts, onLoaded, spouse.relationship_id]);
  return (
    <>
      <tr className="group-row">
        <th colSpan={7}>{`Shared Facts with ${spouse.person.display_name || "(unnamed)"}`}</th>
      </tr>
      {(facts ?? []).map((fact) => props.row(fact, facts ?? []))}
    </>
  );
}

export function FactRow(props: { fact: EditedFact; facts: readonly EditedFact[]; selected: boolean; onSelect: () => void; onPreferred: () => void; readOnly: boolean }) {
  const { fact } = props;
  const where = [fact.place, fact.description].filter((part) => part && part.trim() !== "").join("; ");
  const alternates = alternatesText(fact, props.facts);
  return (
    <tr
      tabIndex={0}
      aria-selected={props.selected}
      className={props.selected ? "selected" : undefined}
      onClick={props.onSelect}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          props.onSelect();
        }
      }}
    >
      <td>{fact.name}</td>
      <td>{fact.date_raw ? formatDate(fact.date_raw) : ""}</td>
      <td>{where}</td>
      <td>{fact.citation_count ?? 0}</td>
      <td>{fact.media_count ?? 0}</td>
      <td>{fact.note_count ?? 0}</td>
      <td>
        {alternates}
        {alternates && !fact.preferred && !props.readOnly && (
          <button type="button" className="link" onClick={props.onPreferred}>
            Make preferred
          </button>
        )}
      </td>
    </tr>
  );
}

export function FactEditorPanel(props: {
  person: EditedPerson;
  fact: EditedFact;
  spouse: EditedRelative | null;
  readOnly: boolean;
  onChanged: () => void;
  onDeleted: () => void;
  children?: ReactNode;
}) {
  const { person, fact } = props;
  const action = useCommandAction(props.onChanged);
  const editor = useFactFieldEditor({
    fact,
    owner: fact.owner,
    tag: fact.tag,
    onChanged: props.onChanged,
    deleteWhenEmpty: false,
    preferredOnCreate: false,
    warnFor: { person, spouse: props.spouse?.person ?? null },
  });
  const title = props.spouse ? `${fact.name} shared with ${props.spouse.person.display_name || "(unnamed)"}` : fact.name;
  const togglePrivate = () =>
    action.run(() =>
      invoke("update_fact", {
        id: fact.id,
        preserveDate: true,
        input: { owner: fact.owner, tag: fact.tag, date_text: null, place: fact.place ?? null, description: fact.description ?? null, status: fact.status ?? null, private: !fact.private },
      }),
    );
  const remove = async () => {
    if (!window.confirm(deleteFactQuestion(fact.name))) return;
    if ((await action.run(() => invoke("delete_fact", { id: fact.id }).then(() => true))) === true) props.onDeleted();
  };
  return (
    <section className="fact-editor-panel" aria-label={title}>
      <header>
        <h3>{title}</h3>
        {fact.preferred && <span className="badge" title={`This is the preferred ${fact.name} fact for ${labelOf(person)}.`}>preferred</span>}
        {!fact.preferred && <span className="badge">alternate</span>}
        {fact.private && <span className="badge">private</span>}
        <MenuButton
          label="Options"
          title={`${title} options`}
          disabled={props.readOnly}
          items={[
            { label: "Preferred", checked: fact.preferred, disabled: fact.preferred, run: () => void action.run(() => invoke("set_preferred_fact", { id: fact.id })) },
            { label: "Private", checked: Boolean(fact.private), run: () => void togglePrivate() },
            "separator",
            { label: "Delete Fact", run: () => void remove() },
          ]}
        />
      </header>
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      <FactFields label={fact.name} editor={editor} layout="labeled" subject={{ person: labelOf(person), spouse: props.spouse?.person.display_name, factName: fact.name }} disabled={props.readOnly} />
      {props.children}
    </section>
  );
}

/** The column heads of a facts grid. */
export function FactsGridHead() {
  return (
    <thead>
      <tr>
        <th>Fact</th>
        <th>Date</th>
        <th>Place / Description</th>
        <th title="Source citations">
          <Icon name="sources" />
        </th>
        <th title="Media">
          <Icon name="media" />
        </th>
        <th title="Notes">
          <Icon name="note" />
        </th>
        <th>Preferred</th>
      </tr>
    </thead>
  );
}

/** The Name or Sex row of a person's Personal Information. */
export function IdentityRow(props: { caption: string; value: string; citations: number | string; selected: boolean; onSelect: () => void }) {
  return (
    <tr tabIndex={0} aria-selected={props.selected} className={props.selected ? "selected" : undefined} onClick={props.onSelect}>
      <td>{props.caption}</td>
      <td />
      <td>{props.value}</td>
      <td>{props.citations}</td>
      <td />
      <td />
      <td>Preferred</td>
    </tr>
  );
}

export type SupportTab = "notes" | "media" | "links";

export function ClassicPersonView({ person, initialSupport = "notes", revision, readOnly, onChanged, onSelect }: ClassicPersonViewProps) {
  const [tab, setTab] = useState<"facts" | "relationships">("facts");
  const [support, setSupport] = useState<SupportTab>(initialSupport);
  const [selection, setSelection] = useState<number | "name" | "sex">("name");
  const [adding, setAdding] = useState(false);
  const [identity, setIdentity] = useState(false);
  const action = useCommandAction(onChanged);
  const [coupleFacts, setCoupleFacts] = useState<Record<number, EditedFact[]>>({});
  const onCoupleLoaded = useCallback((relationshipId: number, facts: EditedFact[]) => setCoupleFacts((known) => ({ ...known, [relationshipId]: facts })), []);
  const shared: Couple[] = person.spouses.map((spouse) => ({ spouse, facts: coupleFacts[spouse.relationship_id] ?? [] }));
  const allFacts = [...person.facts, ...shared.flatMap((couple) => couple.facts)];
  const selectedFact = typeof selection === "number" ? allFacts.find((fact) => fact.id === selection) : undefined;
  const selectedCouple = selectedFact ? shared.find((couple) => couple.facts.includes(selectedFact)) : undefined;
  const label = labelOf(person);

  const deleteSelected = async () => {
    if (!selectedFact || !window.confirm(deleteFactQuestion(selectedFact.name))) return;
    if ((await action.run(() => invoke("delete_fact", { id: selectedFact.id }).then(() => true))) === true) setSelection("name");
  };
  const row = (fact: EditedFact, facts: readonly EditedFact[]) => (
    <FactRow
      key={fact.id}
      fact={fact}
      facts={facts}
      selected={selection === fact.id}
      readOnly={readOnly}
      onSelect={() => setSelection(fact.id)}
      onPreferred={() => void action.run(() => invoke("set_preferred_fact", { id: fact.id }))}
    />
  );
  const identityRow = (key: "name" | "sex", caption: string, value: string, citations: number | string) => (
    <IdentityRow caption={caption} value={value} citations={citations} selected={selection === key} onSelect={() => setSelection(key)} />
  );

  return (
    <div className="classic-person-view">
      <div className="person-facts">
        <section className="facts-pane">
          <header className="pane-head">
            <h3>{tab === "facts" ? "Individual & Shared Facts" : "Relationships"}</h3>
            <div role="tablist" aria-label="Person views">
              <button type="button" role="tab" aria-selected={tab === "facts"} onClick={() => setTab("facts")}>
                Facts
              </button>
              <button type="button" role="tab" aria-selected={tab === "relationships"} onClick={() => setTab("relationships")}>
                Relationships
              </button>
            </div>
            <button type="button" title="Add fact" disabled={readOnly} onClick={() => setAdding(true)}>
              ✚
            </button>
            <button type="button" title="Delete fact" disabled={readOnly || !selectedFact} onClick={() => void deleteSelected()}>
              ✖
            </button>
          </header>
          <ErrorBanner error={action.error} onDismiss={action.clearError} />
          {tab === "facts" ? (
            <table className="grid facts-grid">
              <FactsGridHead />
              <tbody>
                <tr className="group-row">
                  <th colSpan={7}>Personal Information</th>
                </tr>
                {identityRow("name", "Name", label, person.citation_count ?? 0)}
                {identityRow("sex", "Sex", person.sex, "")}
                <tr className="group-row">
                  <th colSpan={7}>Individual Facts</th>
                </tr>
                {person.facts.map((fact) => row(fact, person.facts))}
                {person.spouses.map((spouse) => (
                  <CoupleRows key={spouse.relationship_id} spouse={spouse} revision={revision} onLoaded={onCoupleLoaded} row={row} />
                ))}
              </tbody>
            </table>
          ) : (
            <FamilyLinkTable person={person} onChanged={onChanged} onSelect={onSelect} readOnly={readOnly} />
          )}
        </section>
        <aside className="fact-editor-column">
          {selectedFact ? (
            <FactEditorPanel
              key={selectedFact.id}
              person={person}
              fact={selectedFact}
              spouse={selectedCouple?.spouse ?? null}
              readOnly={readOnly}
              onChanged={onChanged}
              onDeleted={() => setSelection("name")}
            />
          ) : (
            <section className="fact-editor-panel" aria-label={selection === "sex" ? "Sex" : "Name"}>
              <header>
                <h3>{selection === "sex" ? "Sex" : "Name"}</h3>
                <span className="badge" title={`This is the preferred ${selection === "sex" ? "Sex" : "Name"} fact for ${label}.`}>
                  preferred
                </span>
                <MenuButton
                  label="Options"
                  title={`${selection === "sex" ? "Sex" : "Name"} options`}
                  items={[{ label: "Alternate Names and Privacy…", run: () => setIdentity(true) }]}
                />
              </header>
              {selection === "sex" ? <SexSelect person={person} onChanged={onChanged} disabled={readOnly} /> : <NameEntry person={person} onChanged={onChanged} disabled={readOnly} />}
            </section>
          )}
        </aside>
      </div>
      <section className="person-support" aria-label="Person attachments">
        <div role="tablist" aria-label="Person">
          {(
            [
              ["notes", "Notes", person.notes?.length ?? 0],
              ["media", "Media", 0],
              ["links", "Web Links", 0],
            ] as const
          ).map(([key, text, count]) => (
            <button key={key} type="button" role="tab" aria-selected={support === key} onClick={() => setSupport(key)}>
              {count > 0 ? `${text} (${count})` : text}
            </button>
          ))}
        </div>
        {support === "notes" && <NotesArea target={{ kind: "person", id: person.id }} notes={person.notes ?? []} onChanged={onChanged} disabled={readOnly} />}
        {support === "media" && <PersonMedia personId={person.id} revision={revision} onChanged={onChanged} disabled={readOnly} />}
        {support === "links" && <RecordAttachments target={{ kind: "person", id: person.id }} revision={revision} onChanged={onChanged} />}
      </section>
      {identity && (
        <Dialog title="Names and privacy" onClose={() => setIdentity(false)}>
          <IdentityCard person={person} onChanged={onChanged} readOnly={readOnly} />
        </Dialog>
      )}
      {adding && (
        <AddFactDialog
          person={person}
          coupleId={person.spouses[0]?.relationship_id ?? null}
          onClose={() => setAdding(false)}
          onAdded={(id) => {
            setAdding(false);
            setTab("facts");
            setSelection(id);
            onChanged();
          }}
        />
      )}
    </div>
  );
}

export default ClassicPersonView;
