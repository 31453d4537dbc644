// The full view of one person: the facts grid, the person's timeline or
// the family link table beside the editor of the selected row, and the
// person's notes, media, web links and tasks under it. "✚" adds a fact,
// "✖" deletes the selected one after a question; each change is one
// undoable step.
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { invoke } from "../../api/bridge";
import { useCommandAction, useCommandQuery } from "../../api/hooks";
import { formatDate } from "../../kit/dates";
import { Dialog } from "../../kit/Dialog";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { Icon } from "../../kit/Icon";
import { NotesArea } from "../../notes/NotePanels";
import { RecordAttachments } from "../../panels/RecordAttachments";
import { AddFactDialog } from "../facts/AddFactDialog";
import { deleteFactQuestion, FactEditorPanel, IdentityEditorPanel, ReferencePanel, type ReferenceNumber } from "../facts/FactEditorPanel";
import { PersonMedia } from "../media/PersonMedia";
import { IdentityCard } from "../names/IdentityCard";
import { FamilyLinkTable } from "../relatives/FamilyLinkTable";
import { labelOf, type EditedFact, type EditedPerson, type EditedRelative } from "./editedPerson";
import { PersonTimeline } from "./PersonTimeline";
import { DeckLayout, SplitLayout } from "../../kit/ResizableLayout";
import { getPreference } from "../../prefs/store";
import { placeForDisplay } from "../../geo/placeDisplay";
import { factsInLifeOrder } from "../../persons/chronology";

export interface ClassicPersonViewProps {
  person: EditedPerson | null;
  initialSupport?: SupportTab;
  /** A fact to select first, instead of the name. */
  initialFact?: number | null;
  revision: number;
  readOnly: boolean;
  onChanged: () => void;
  onSelect: (id: number) => void;
}

interface CoupleRead {
  facts: EditedFact[];
  auto_reference?: string | number | null;
}

interface Couple {
  spouse: EditedRelative;
  read: CoupleRead | undefined;
}

/** A row of the grid: a fact id, the name, the sex, or a reference number. */
export type GridSelection = number | "name" | "sex" | "ref" | `rel-ref:${number}`;

const REFERENCE_TITLE = "Automatic reference number (Tools → References…)";

/** "Preferred" or "Alternate" and the number of other facts of the tag, when there are any. */
function alternateCount(fact: EditedFact, facts: readonly EditedFact[]): number {
  return facts.filter((each) => each.tag === fact.tag && each.id !== fact.id).length;
}

function alternatesText(fact: EditedFact, facts: readonly EditedFact[]): string | null {
  const others = alternateCount(fact, facts);
  if (others === 0) return null;
  return `${fact.preferred ? "Preferred" : "Alternate"} (${others} ${others === 1 ? "alternate" : "alternates"})`;
}

// The facts of one couple, read with the couple and handed up so the
// editor column can show the selected one.
function CoupleRows(props: {
  spouse: EditedRelative;
  revision: number;
  onLoaded: (relationshipId: number, read: CoupleRead) => void;
  row: (fact: EditedFact, facts: readonly EditedFact[]) => ReactNode;
  referenceRow: (key: GridSelection, label: string, number: string) => ReactNode;
}) {
  const { spouse, onLoaded } = props;
  const read = useCommandQuery<CoupleRead>("get_relationship", { id: spouse.relationship_id }, props.revision);
  const data = read.data;
  useEffect(() => {
    if (data) onLoaded(spouse.relationship_id, data);
  }, [data, onLoaded, spouse.relationship_id]);
  const facts = data?.facts ?? [];
  return (
    <>
      <tr className="group-row">
        <th colSpan={7}>{`Shared Facts with ${spouse.person.display_name || "(unnamed)"}`}</th>
      </tr>
      {factsInLifeOrder(facts).map((fact) => props.row(fact, facts))}
      {data?.auto_reference != null && props.referenceRow(`rel-ref:${spouse.relationship_id}`, "Relationship ID", String(data.auto_reference))}
    </>
  );
}

export function FactRow(props: { fact: EditedFact; facts: readonly EditedFact[]; selected: boolean; onSelect: () => void; onPreferred: () => void; readOnly: boolean }) {
  const { fact } = props;
  const where = [placeForDisplay(fact.place, getPreference("places.homeCountry")), fact.description]
    .filter((part) => part && part.trim() !== "")
    .join("; ");
  const alternates = alternatesText(fact, props.facts);
  const others = alternateCount(fact, props.facts);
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
      <td title={others > 0 ? `${others} alternate facts of this type` : undefined}>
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

export type SupportTab = "notes" | "media" | "links";
const FACTS_COLUMNS = [
  { label: "facts", min: 360 },
  { label: "fact editor", min: 280, size: 380, max: 560 },
];
type FactsTab = "facts" | "timeline" | "relationships";
const FACTS_TABS: [FactsTab, string, string][] = [
  ["facts", "Facts", "Individual & Shared Facts"],
  ["timeline", "Timeline", "Timeline"],
  ["relationships", "Relationships", "Relationships"],
];

/** The automatic reference number a grid selection stands for, if it is one. */
export function referenceOf(selection: GridSelection, person: EditedPerson, couples: readonly Couple[]): ReferenceNumber | null {
  if (selection === "ref")
    return person.auto_reference == null ? null : { label: "Person ID", number: String(person.auto_reference), owner: { kind: "person", id: person.id } };
  if (typeof selection !== "string" || !selection.startsWith("rel-ref:")) return null;
  const id = Number(selection.slice("rel-ref:".length));
  const number = couples.find((couple) => couple.spouse.relationship_id === id)?.read?.auto_reference;
  return number == null ? null : { label: "Relationship ID", number: String(number), owner: { kind: "relationship", id } };
}

export function ClassicPersonView({ person, ...props }: ClassicPersonViewProps) {
  if (!person) return <p className="pane-empty">Select a person in the Tree view index. Their facts, timeline, and relationships appear here.</p>;
  return <PersonFacts key={person.id} person={person} {...props} />;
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


function PersonFacts({ person, initialSupport = "notes", initialFact, revision, readOnly, onChanged, onSelect }: ClassicPersonViewProps & { person: EditedPerson }) {
  const [tab, setTab] = useState<FactsTab>("facts");
  const [support, setSupport] = useState<SupportTab>(initialSupport);
  const [selection, setSelection] = useState<GridSelection>(initialFact ?? "name");
  // A link that asks for a fact of the person on show opens the grid on it.
  useEffect(() => {
    if (initialFact == null) return;
    setTab("facts");
    setSelection(initialFact);
  }, [initialFact]);
  const [adding, setAdding] = useState(false);
  const [identity, setIdentity] = useState(false);
  const action = useCommandAction(onChanged);
  const [coupleReads, setCoupleReads] = useState<Record<number, CoupleRead>>({});
  const onCoupleLoaded = useCallback((relationshipId: number, read: CoupleRead) => setCoupleReads((known) => ({ ...known, [relationshipId]: read })), []);
  const couples: Couple[] = person.spouses.map((spouse) => ({ spouse, read: coupleReads[spouse.relationship_id] }));
  const allFacts = [...person.facts, ...couples.flatMap((couple) => couple.read?.facts ?? [])];
  const selectedFact = typeof selection === "number" ? allFacts.find((fact) => fact.id === selection) : undefined;
  const selectedCouple = selectedFact ? couples.find((couple) => couple.read?.facts.includes(selectedFact)) : undefined;
  const reference = referenceOf(selection, person, couples);
  const label = labelOf(person);
  const linkedMedia = useCommandQuery<unknown[]>("media_for", { target: { kind: "person", id: person.id } }, revision);

  const deleteSelected = async () => {
    if (!selectedFact || !window.confirm(deleteFactQuestion(selectedFact.name))) return;
    if ((await action.run(() => invoke("delete_fact", { id: selectedFact.id }).then(() => true))) === true) setSelection("name");
  };
  const selectable = (key: GridSelection) => ({
    tabIndex: 0,
    "aria-selected": selection === key,
    className: selection === key ? "selected" : undefined,
    onClick: () => setSelection(key),
    onKeyDown: (event: React.KeyboardEvent) => {
      if (event.key === "Enter" || event.key === " ") {
        event.preventDefault();
        setSelection(key);
      }
    },
  });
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
    <tr {...selectable(key)}>
      <td>{caption}</td>
      <td />
      <td>{value}</td>
      <td>{citations}</td>
      <td />
      <td />
      <td>Preferred</td>
    </tr>
  );
  const referenceRow = (key: GridSelection, caption: string, number: string) => (
    <tr key={String(key)} {...selectable(key)} title={REFERENCE_TITLE}>
      <td>{caption}</td>
      <td />
      <td>{number}</td>
      <td colSpan={4} />
    </tr>
  );

  const editor = () => {
    if (selectedFact)
      return (
        <FactEditorPanel
          key={selectedFact.id}
          person={person}
          fact={selectedFact}
          spouse={selectedCouple?.spouse ?? null}
          revision={revision}
          readOnly={readOnly}
          onChanged={onChanged}
          onDeleted={() => setSelection("name")}
        />
      );
    if (reference)
      return (
        <ReferencePanel
          key={String(selection)}
          reference={reference}
          readOnly={readOnly}
          onChanged={onChanged}
          onCreated={(id) => {
            setTab("facts");
            setSelection(id);
          }}
        />
      );
    return <IdentityEditorPanel person={person} which={selection === "sex" ? "sex" : "name"} revision={revision} readOnly={readOnly} onChanged={onChanged} onIdentity={() => setIdentity(true)} />;
  };

  const factsPane = (
    <section className="facts-pane">
      <header className="pane-head">
        <h3>{FACTS_TABS.find(([key]) => key === tab)![2]}</h3>
        <div role="tablist" aria-label="Person views">
          {FACTS_TABS.map(([key, text]) => (
            <button key={key} type="button" role="tab" aria-selected={tab === key} onClick={() => setTab(key)}>
              {text}
            </button>
          ))}
        </div>
        <button type="button" title="Add fact" aria-label="Add fact" disabled={readOnly} onClick={() => setAdding(true)}>
          ✚
        </button>
        <button type="button" title="Delete fact" aria-label="Delete fact" disabled={readOnly || !selectedFact} onClick={() => void deleteSelected()}>
          ✖
        </button>
      </header>
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      {tab === "facts" && (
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
            {factsInLifeOrder(person.facts).map((fact) => row(fact, person.facts))}
            {person.auto_reference != null && referenceRow("ref", "Person ID", String(person.auto_reference))}
            {person.spouses.map((spouse) => (
              <CoupleRows key={spouse.relationship_id} spouse={spouse} revision={revision} onLoaded={onCoupleLoaded} row={row} referenceRow={referenceRow} />
            ))}
          </tbody>
        </table>
      )}
      {tab === "timeline" && <PersonTimeline personId={person.id} revision={revision} />}
      {tab === "relationships" && <FamilyLinkTable person={person} onChanged={onChanged} onSelect={onSelect} readOnly={readOnly} />}
    </section>
  );
  const supportTabs = (
    <section className="person-support" aria-label="Person attachments">
      <div role="tablist" aria-label="Person">
        {(
          [
            ["notes", "Notes", person.notes?.length ?? 0],
            ["media", "Media", linkedMedia.data?.length ?? 0],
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
  );

  return (
    <div className="classic-person-view">
      <DeckLayout layoutId="person-facts" className="person-facts" columns={FACTS_COLUMNS}>
        <SplitLayout layoutId="person-facts-support" className="person-facts-split" firstLabel="facts" firstMin={200} secondMin={180} defaultFraction={0.55}>
          {factsPane}
          {supportTabs}
        </SplitLayout>
        <aside className="fact-editor-column">{editor()}</aside>
      </DeckLayout>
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
