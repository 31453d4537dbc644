// What hangs around one fact in the person view: the notes and media the
// user asked to see beside it (Options → General), and the tabs for the
// fact's own notes, web links and research tasks.
import { useState } from "react";
import { useCommandQuery } from "../../api/hooks";
import { useIsModernInterface } from "../../kit/interface";
import { mediaLabel, type MediaItem } from "../../portraits/PortraitPicker";
import { renderNote } from "../../notes/NoteText";
import { NotesArea, type PanelNote } from "../../notes/NotePanels";
import { TasksPanel } from "../../panels/TasksPanel";
import { useRecordAttachments } from "../../panels/useRecordAttachments";
import { WebLinksPanel } from "../../panels/WebLinksPanel";
import { usePreference } from "../../prefs/hooks";
import { withCount } from "../../records/recordWords";
import type { EditedFact } from "../person/editedPerson";

/** The fact's notes and media, each shown only when asked for and present. */
export function FactLinkedItems({ fact, revision }: { fact: EditedFact; revision: number }) {
  const [showNotes] = usePreference("general.factLinked.notes");
  const [showMedia] = usePreference("general.factLinked.media");
  const notes = useCommandQuery<PanelNote[]>("fact_notes", { factId: fact.id }, revision, showNotes);
  const media = useCommandQuery<MediaItem[]>("media_for", { target: { kind: "fact", id: fact.id } }, revision, showMedia);
  return (
    <>
      {showNotes && (notes.data?.length ?? 0) > 0 && (
        <section className="fact-linked" aria-label="Notes">
          <h4>Notes</h4>
          {notes.data!.map((note) => (
            <div key={note.id} className="note-text">
              {renderNote(note.text, note.format)}
            </div>
          ))}
        </section>
      )}
      {showMedia && (media.data?.length ?? 0) > 0 && (
        <section className="fact-linked" aria-label="Media">
          <h4>Media</h4>
          <ul>
            {media.data!.map((item) => (
              <li key={item.id}>{mediaLabel(item, true)}</li>
            ))}
          </ul>
        </section>
      )}
    </>
  );
}

type FactTab = "notes" | "links" | "tasks";

export function FactSupportTabs(props: { fact: EditedFact; revision: number; onChanged: () => void; disabled?: boolean }) {
  const modern = useIsModernInterface();
  const [tab, setTab] = useState<FactTab>("notes");
  const [local, setLocal] = useState(0);
  const target = { kind: "fact", id: props.fact.id };
  const notes = useCommandQuery<PanelNote[]>("notes_for", { target }, props.revision * 1000 + local);
  const attachments = useRecordAttachments(target, props.revision);
  const changed = () => {
    setLocal((count) => count + 1);
    attachments.refresh();
    props.onChanged();
  };
  const noteCount = notes.data?.length ?? props.fact.note_count ?? 0;
  const tabs: [FactTab, string, number][] = [
    ["notes", "Notes", noteCount],
    ["links", modern ? "Web links" : "Web Links", attachments.counts.links],
    ["tasks", "Tasks", attachments.counts.openTasks],
  ];
  return (
    <section className="fact-support">
      <div role="tablist" aria-label={modern ? "Fact notes, web links and tasks" : "Fact details"}>
        {tabs.map(([key, text, count]) => (
          <button key={key} type="button" role="tab" aria-selected={tab === key} onClick={() => setTab(key)}>
            {withCount(text, count > 0 ? count : null)}
          </button>
        ))}
      </div>
      {tab === "notes" && <NotesArea target={target} notes={notes.data ?? []} onChanged={changed} disabled={props.disabled} />}
      {tab === "links" && <WebLinksPanel target={target} links={attachments.links} onChanged={changed} />}
      {tab === "tasks" && <TasksPanel target={target} tasks={attachments.tasks} onChanged={changed} />}
    </section>
  );
}
