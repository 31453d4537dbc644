// The editor column of the person view: the selected fact (or the name,
// the sex, or an automatic reference number) with its options, its fields,
// what is linked to it and the sources that support it.
import { useState, type ReactNode } from "react";
import { invoke } from "../../api/bridge";
import { useCommandAction } from "../../api/hooks";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { useIsModernInterface } from "../../kit/interface";
import { MenuButton } from "../../kit/MenuButton";
import { CitationButton, type CitationTarget } from "../citations/CitationButton";
import { NameEntry } from "../names/NameEntry";
import { SexSelect } from "../names/SexSelect";
import { labelOf, type EditedFact, type EditedPerson, type EditedRelative } from "../person/editedPerson";
import { FactFields } from "./FactFields";
import { FactLinkedItems, FactSupportTabs } from "./FactSupport";
import { useFactFieldEditor } from "./useFactFieldEditor";
import { formatCount } from "../../kit/counts";

export function deleteFactQuestion(name: string): string {
  return `Delete the ${name} fact? You can undo this with Ctrl+Z.`;
}

function PanelHead(props: { title: string; badges: ReactNode; options?: ReactNode }) {
  return (
    <header>
      <h3>{props.title}</h3>
      {props.badges}
      {props.options}
    </header>
  );
}

function SourcesFor(props: { target: CitationTarget; label: string; subject: string; count: number; revision: number; onChanged: () => void; disabled?: boolean }) {
  const modern = useIsModernInterface();
  const heading = modern ? `Sources for ${props.target.kind === "person" ? "the person" : "this fact"}` : "Sources";
  return (
    <section className="fact-sources" aria-label={heading}>
      <h4>{heading}</h4>
      <p className="muted">{props.count === 1 ? "1 source citation" : `${formatCount(props.count)} source citations`}</p>
      <CitationButton {...props} />
    </section>
  );
}

export interface FactEditorPanelProps {
  person: EditedPerson;
  fact: EditedFact;
  spouse: EditedRelative | null;
  revision: number;
  readOnly: boolean;
  onChanged: () => void;
  onDeleted: () => void;
  /** What a screen shows under the fact's own sections (a citations panel). */
  children?: ReactNode;
}

export function FactEditorPanel(props: FactEditorPanelProps) {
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
  const partner = props.spouse ? props.spouse.person.display_name || "(unnamed)" : null;
  const title = partner ? `${fact.name} shared with ${partner}` : fact.name;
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
  const subject = partner ? `${labelOf(person)} and ${partner}` : labelOf(person);
  return (
    <section className="fact-editor-panel" aria-label={title} data-fact={fact.id}>
      <PanelHead
        title={title}
        badges={
          <>
            {fact.preferred && <span className="badge" title={`This is the preferred ${fact.name} fact for ${labelOf(person)}.`}>preferred</span>}
            {!fact.preferred && <span className="badge">alternate</span>}
            {fact.private && <span className="badge">private</span>}
          </>
        }
        options={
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
        }
      />
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      <FactFields label={fact.name} editor={editor} layout="labeled" subject={{ person: labelOf(person), spouse: partner, factName: fact.name }} disabled={props.readOnly} />
      <FactLinkedItems fact={fact} revision={props.revision} />
      <SourcesFor
        target={{ kind: "fact", id: fact.id }}
        label={fact.name}
        subject={subject}
        count={fact.citation_count ?? 0}
        revision={props.revision}
        onChanged={props.onChanged}
        disabled={props.readOnly}
      />
      <FactSupportTabs fact={fact} revision={props.revision} onChanged={props.onChanged} disabled={props.readOnly} />
      {props.children}
    </section>
  );
}

/** The name or the sex of the person, with the identity card behind its options. */
export function IdentityEditorPanel(props: { person: EditedPerson; which: "name" | "sex"; revision: number; readOnly: boolean; onChanged: () => void; onIdentity: () => void }) {
  const { person } = props;
  const title = props.which === "sex" ? "Sex" : "Name";
  return (
    <section className="fact-editor-panel" aria-label={title}>
      <PanelHead
        title={title}
        badges={
          <span className="badge" title={`This is the preferred ${title} fact for ${labelOf(person)}.`}>
            preferred
          </span>
        }
        options={<MenuButton label="Options" title={`${title} options`} items={[{ label: "Alternate Names and Privacy…", run: props.onIdentity }]} />}
      />
      {props.which === "sex" ? (
        <SexSelect person={person} onChanged={props.onChanged} disabled={props.readOnly} />
      ) : (
        <NameEntry person={person} onChanged={props.onChanged} disabled={props.readOnly} />
      )}
      <SourcesFor
        target={{ kind: "person", id: person.id }}
        label="Name"
        subject={labelOf(person)}
        count={person.citation_count ?? 0}
        revision={props.revision}
        onChanged={props.onChanged}
        disabled={props.readOnly}
      />
    </section>
  );
}

export interface ReferenceNumber {
  /** "Person ID" or "Relationship ID". */
  label: string;
  number: string;
  owner: { kind: "person" | "relationship"; id: number };
}

function editReferenceQuestion(label: string): string {
  return `Do you want to edit this automatic reference number? It becomes a manual ${label} that automatic numbering will no longer change.`;
}

/** The manual fact that takes the place of an automatic reference number. */
export function manualReferenceInput(reference: ReferenceNumber) {
  return {
    owner: reference.owner,
    tag: reference.owner.kind === "person" ? "REFN" : "REFNU",
    date_text: null,
    place: null,
    description: reference.number,
    status: null,
    preferred: false,
    private: false,
  };
}

/** An automatic reference number: read-only until the user makes it a manual fact. */
export function ReferencePanel(props: { reference: ReferenceNumber; readOnly: boolean; onChanged: () => void; onCreated: (factId: number) => void }) {
  const { reference } = props;
  const [offered, setOffered] = useState(false);
  const action = useCommandAction(props.onChanged);
  const edit = async () => {
    if (!window.confirm(editReferenceQuestion(reference.label))) return;
    const id = await action.run(() => invoke("add_fact", { input: manualReferenceInput(reference) }));
    if (typeof id === "number") props.onCreated(id);
  };
  return (
    <section className="fact-editor-panel" aria-label={reference.label}>
      <PanelHead title={reference.label} badges={null} />
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      <label className="field">
        <span className="field-label">Number</span>
        <input type="text" readOnly value={reference.number} onFocus={() => setOffered(true)} />
      </label>
      {offered && !props.readOnly && (
        <button type="button" disabled={action.busy} onClick={() => void edit()}>
          Edit Reference Number
        </button>
      )}
      <p className="hint">{`Automatic reference numbers cannot have sources, media or notes. Click the number and choose Edit Reference Number to make it a manual ${reference.label} fact.`}</p>
    </section>
  );
}
