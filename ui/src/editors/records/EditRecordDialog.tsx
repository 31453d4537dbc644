// Edit Person and Edit Relationship: every fact of one record in a grid
// beside the editor of the selected row and its source citations, and the
// record's notes, media, web links and tasks on their own tabs. Each
// change is saved at once as one step Ctrl+Z undoes.
import { useState } from "react";
import { invoke } from "../../api/bridge";
import { useCommandAction, useCommandQuery } from "../../api/hooks";
import { Dialog } from "../../kit/Dialog";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { NotesArea } from "../../notes/NotePanels";
import { TasksPanel } from "../../panels/TasksPanel";
import { useRecordAttachments } from "../../panels/useRecordAttachments";
import { WebLinksPanel } from "../../panels/WebLinksPanel";
import { COUPLE_STATUSES, COUPLE_TYPES } from "../../persons/relationshipLabels";
import { RecordCitationsPanel } from "../../citations/RecordCitationsPanel";
import { AddFactDialog } from "../facts/AddFactDialog";
import { MediaPanel } from "../../panels/MediaPanel";
import { nameEntryText } from "../nameEntry";
import type { MediaItem } from "../../portraits/PortraitPicker";
import { NameEntry } from "../names/NameEntry";
import { SexSelect } from "../names/SexSelect";
import { deleteFactQuestion, FactEditorPanel } from "../facts/FactEditorPanel";
import { FactRow, FactsGridHead, IdentityRow } from "../person/ClassicPersonView";
import { ChoiceSelect } from "../relatives/FamilyLinkTable";
import type { EditedFact, EditedNote, EditedPerson } from "../person/editedPerson";
import { recordSubject, tabCaption, type EditedRecord } from "./editRecordWords";
import "./records.css";

export interface EditRecordDialogProps {
  record: EditedRecord;
  revision: number;
  onClose: () => void;
  onChanged: () => void;
  /** Opens a citation, with its source, in the Sources workspace. */
  onEvidence?: (citationId: number, sourceId: number | null) => void;
}

interface RelationshipAnswer {
  relationship: { id: number; person1_id: number | null; person2_id: number | null };
  facts: EditedFact[];
  notes: EditedNote[];
  couple_type: string;
  couple_status: string;
}

type Tab = "facts" | "notes" | "media" | "links" | "tasks";
type Row = number | "name" | "sex";

export function EditRecordDialog({ record, revision, onClose, onChanged, onEvidence }: EditRecordDialogProps) {
  const isPerson = record.kind === "person";
  const couple = useCommandQuery<RelationshipAnswer>("get_relationship", { id: record.id }, revision, !isPerson);
  const firstId = isPerson ? record.id : (couple.data?.relationship.person1_id ?? couple.data?.relationship.person2_id ?? null);
  const secondId = isPerson ? null : couple.data?.relationship.person1_id ? couple.data.relationship.person2_id : null;
  const first = useCommandQuery<EditedPerson>("get_person", { id: firstId ?? 0 }, revision, firstId !== null);
  const second = useCommandQuery<EditedPerson>("get_person", { id: secondId ?? 0 }, revision, secondId !== null);
  const target = { kind: record.kind, id: record.id };
  const media = useCommandQuery<MediaItem[]>("media_for", { target }, revision);
  const attachments = useRecordAttachments(target, revision);
  const action = useCommandAction(onChanged);
  const [tab, setTab] = useState<Tab>("facts");
  const [chosen, setChosen] = useState<Row | null>(null);
  const [adding, setAdding] = useState(false);

  const person = first.data;
  const facts = (isPerson ? person?.facts : couple.data?.facts) ?? [];
  const notes = (isPerson ? person?.notes : couple.data?.notes) ?? [];
  const loaded = isPerson ? person !== null : couple.data !== null;
  const subject = recordSubject(record.kind, loaded ? person : null, isPerson ? "none" : secondId === null ? "none" : second.data);
  // The selection starts at Name (or the first shared fact) and goes back
  // there when the selected fact disappears.
  const startRow: Row | null = isPerson ? "name" : (facts[0]?.id ?? null);
  const row = typeof chosen === "number" && !facts.some((fact) => fact.id === chosen) ? startRow : (chosen ?? startRow);
  const selectedFact = typeof row === "number" ? facts.find((fact) => fact.id === row) : undefined;
  const spouse = !isPerson && second.data ? { person: { id: second.data.id, display_name: nameEntryText(second.data.names), sex: second.data.sex }, relationship_id: record.id } : null;

  const deleteSelected = async () => {
    if (!selectedFact || !window.confirm(deleteFactQuestion(selectedFact.name))) return;
    if ((await action.run(() => invoke("delete_fact", { id: selectedFact.id }).then(() => true))) === true) setChosen(null);
  };
  const updateCouple = (change: { status?: string; nature?: string }) =>
    void action.run(() => invoke("update_relationship", { id: record.id, status: change.status ?? null, nature: change.nature ?? null, order1: null, order2: null }));
  const citations = (citationTarget: { kind: string; id: number }, label: string) => (
    <section className="record-support" aria-label="Sources">
      <h4>Sources</h4>
      <RecordCitationsPanel target={citationTarget} label={label} subject={subject} revision={revision} onChanged={onChanged} onViewInSources={onEvidence} />
    </section>
  );
  const identityRow = (key: "name" | "sex", caption: string, value: string, count: number | string) => (
    <IdentityRow caption={caption} value={value} citations={count} selected={row === key} onSelect={() => setChosen(key)} />
  );
  const tabs: [Tab, string, number | null][] = [
    ["facts", "Facts", loaded ? facts.length : null],
    ["notes", "Notes", loaded ? notes.length : null],
    ["media", "Media", media.data?.length ?? null],
    ["links", "Web Links", attachments.loaded ? attachments.counts.links : null],
    ["tasks", "Tasks", attachments.loaded ? attachments.counts.openTasks : null],
  ];

  return (
    <Dialog title={isPerson ? "Edit Person" : "Edit Relationship"} size="wide" onClose={onClose}>
      <ErrorBanner error={action.error ?? couple.error ?? first.error ?? second.error ?? media.error} onDismiss={action.clearError} />
      <p className="record-subject">{subject}</p>
      {!isPerson && (
        <div className="record-couple">
          Relationship:
          <ChoiceSelect label="Relationship type" value={couple.data?.couple_type ?? ""} choices={COUPLE_TYPES} disabled={!couple.data || action.busy} onChange={(nature) => updateCouple({ nature })} />
          <ChoiceSelect label="Relationship status" value={couple.data?.couple_status ?? ""} choices={COUPLE_STATUSES} disabled={!couple.data || action.busy} onChange={(status) => updateCouple({ status })} />
        </div>
      )}
      <div className="citation-tabs" role="tablist">
        {tabs.map(([value, text, count]) => (
          <button key={value} type="button" role="tab" aria-selected={tab === value} onClick={() => setTab(value)}>
            {tabCaption(text, count)}
          </button>
        ))}
      </div>
      {tab === "facts" && (
        <div className="record-facts" role="tabpanel" aria-label="Facts">
          <section className="facts-pane">
            <header className="pane-head">
              <h3>{`${subject} - Events / Attributes`}</h3>
              <button type="button" aria-label="Add fact" title="Add fact" disabled={!loaded || (!isPerson && !person)} onClick={() => setAdding(true)}>
                ✚
              </button>
              <button type="button" aria-label="Delete fact" title="Delete fact" disabled={!selectedFact || action.busy} onClick={() => void deleteSelected()}>
                ✖
              </button>
            </header>
            <table className="grid facts-grid">
              <FactsGridHead />
              <tbody>
                {isPerson && person && (
                  <>
                    <tr className="group-row">
                      <th colSpan={7}>Personal Information</th>
                    </tr>
                    {identityRow("name", "Name", subject, person.citation_count ?? 0)}
                    {identityRow("sex", "Sex", person.sex, "")}
                  </>
                )}
                <tr className="group-row">
                  <th colSpan={7}>{isPerson ? "Individual Facts" : "Shared Facts"}</th>
                </tr>
                {facts.map((fact) => (
                  <FactRow
                    key={fact.id}
                    fact={fact}
                    facts={facts}
                    selected={row === fact.id}
                    readOnly={false}
                    onSelect={() => setChosen(fact.id)}
                    onPreferred={() => void action.run(() => invoke("set_preferred_fact", { id: fact.id }))}
                  />
                ))}
                {!isPerson && couple.data && facts.length === 0 && (
                  <tr>
                    <td colSpan={7}>No shared facts yet. Click ✚ to add a Marriage or another shared fact.</td>
                  </tr>
                )}
              </tbody>
            </table>
          </section>
          <aside className="fact-editor-column">
            {selectedFact && person ? (
              <FactEditorPanel key={selectedFact.id} person={person} fact={selectedFact} spouse={spouse} revision={revision} readOnly={false} onChanged={onChanged} onDeleted={() => setChosen(null)}>
                {citations({ kind: "fact", id: selectedFact.id }, selectedFact.name)}
              </FactEditorPanel>
            ) : isPerson && person && (row === "name" || row === "sex") ? (
              <section className="fact-editor-panel" aria-label={row === "sex" ? "Sex" : "Name"}>
                <header>
                  <h3>{row === "sex" ? "Sex" : "Name"}</h3>
                </header>
                {row === "sex" ? <SexSelect person={person} onChanged={onChanged} /> : <NameEntry person={person} onChanged={onChanged} />}
                {citations({ kind: "person", id: person.id }, row === "sex" ? "Sex" : "Name")}
              </section>
            ) : (
              <section className="fact-editor-panel">
                <h3>{isPerson ? "Person facts" : "Relationship facts"}</h3>
                <p className="hint">Select a fact to edit it, or click ✚ to add one.</p>
              </section>
            )}
          </aside>
        </div>
      )}
      {tab === "notes" && <NotesArea target={target} notes={notes} onChanged={onChanged} />}
      {tab === "media" && (
        <MediaPanel
          target={target}
          title={isPerson ? "Person media" : "Relationship media"}
          noun={isPerson ? "this person" : "this relationship"}
          revision={revision}
          onChanged={onChanged}
        />
      )}
      {tab === "links" && <WebLinksPanel target={target} links={attachments.links} onChanged={() => (attachments.refresh(), onChanged())} />}
      {tab === "tasks" && <TasksPanel target={target} tasks={attachments.tasks} onChanged={() => (attachments.refresh(), onChanged())} />}
      <div className="dialog-actions">
        <span className="hint">Changes are saved as you make them. Undo with Ctrl+Z.</span>
        <button type="button" className="primary" onClick={onClose}>
          OK
        </button>
      </div>
      {adding && person && (
        <AddFactDialog
          person={person}
          coupleId={isPerson ? null : record.id}
          restriction={isPerson ? "individual" : "shared"}
          onClose={() => setAdding(false)}
          onAdded={(id) => {
            setAdding(false);
            setTab("facts");
            setChosen(id);
            onChanged();
          }}
        />
      )}
    </Dialog>
  );
}
