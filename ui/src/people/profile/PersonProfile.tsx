// The modern person profile: one person's life told as a dated chronology
// with numbered source footnotes, beside the family, notes, media and
// research, and the "Search the web" block. "Edit" turns each section into
// its editor in place; the editors make the changes.
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { openWebLink } from "../../api/commands";
import { invoke } from "../../api/bridge";
import { useCommandAction, useCommandQuery } from "../../api/hooks";
import { formatDate } from "../../kit/dates";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { MenuButton } from "../../kit/MenuButton";
import { getPreference } from "../../prefs/store";
import { renderNote } from "../../notes/NoteText";
import { usePortraitThumbnails } from "../../persons/portraitThumbnails";
import { givenAndSurname, initialsOf, preferredNameOf, vitalSummary } from "../../persons/personDisplay";
import { useHomeRelation } from "../../persons/homeRelation";
import { usePeopleLists } from "../../persons/peopleLists";
import { certaintyLabel, displayedNote, type ListedCitation, type MasterSource, type Repository } from "../../citations/referenceNote";
import { buildChronology, yearQualifier, type ChronologyEntry, type ChronologyFact, type ChronologyPerson } from "../../persons/chronology";
import { footnoteKeys, numberFootnotes } from "./footnotes";
import { placeForDisplay } from "../../geo/placeDisplay";
import { useBatch } from "./useBatch";
import { WebSearchBlock } from "./WebSearchBlock";
import { citationChoices, type CitationChoice } from "./citationChoices";
import { AddFactDialog } from "../../editors/facts/AddFactDialog";
import type { EditedFact, EditedPerson, EditedRelative } from "../../editors/person/editedPerson";
import { NewPersonCard } from "../../editors/person/NewPersonCard";
import { useLifetimeHistory } from "../../editors/person/lifetimeHistory";
import { FamilyLinkTable } from "../../editors/relatives/FamilyLinkTable";
import { AddRelativeDialog } from "../../editors/relatives/AddRelativeDialog";
import { shownAfterAdding, type RelativeRole } from "../../editors/relatives/attachRequest";
import { PersonMedia } from "../../editors/media/PersonMedia";
import { CitationEditorDialog } from "../../citations/CitationEditorDialog";
import { chooseAndLinkMedia } from "../../panels/MediaPanel";
import { NotesArea } from "../../notes/NotePanels";
import { RecordAttachments } from "../../panels/RecordAttachments";
import { ColorCodingButton } from "../workspace/ColorCodingButton";
import { SpouseOrderDialog } from "../workspace/SpouseOrderDialog";
import { deleteConfirmedPerson } from "../workspace/deletePerson";
import { DeletePersonDialog } from "../workspace/DeletePersonDialog";
import { editPanelId, ProfileEditLists, type EditSelection } from "./ProfileEditLists";
import { ProfileFamily, type CoupleAnswer, type FamilyLink } from "./ProfileFamily";
import { ProfileMedia } from "./ProfileMedia";
import { addRelativeItems, moreItems } from "./profileMenus";
import type { CoupleRequest } from "../../persons/treeRecords";
import "./profile.css";

export interface ProfileDetail {
  id: number;
  sex: string;
  private?: boolean;
  names: { given: string | null; surname: string | null; preferred: boolean }[];
  facts: ChronologyFact[];
  parents: FamilyLink[];
  siblings: (ChronologyPerson & { display_name: string })[];
  spouses: FamilyLink[];
  children: FamilyLink[];
  notes: { id: number; text: string; format?: string | null; category?: string | null; private?: boolean }[];
  citation_count: number;
}

/** A record whose evidence the Sources workspace is to show. */
export interface EvidenceTarget {
  kind: "person" | "fact";
  id: number;
}

/** The citation of a footnote, so Sources shows that one rather than the record's first. */
export interface EvidenceCitation {
  id: number;
  sourceId: number | null;
}

/** A fact another workspace asks the profile to open, with the person it belongs to. */
export interface FactFocus {
  personId: number;
  factId: number;
}

export interface PersonProfileProps {
  selectedId: number | null;
  revision: number;
  readOnly: boolean;
  onSelect: (id: number) => void;
  onShowTree: () => void;
  onChanged: () => void;
  onFind?: () => void;
  /** Opens the Sources workspace on a record's evidence, at one of its citations. */
  onEvidence?: (target: EvidenceTarget, citation: EvidenceCitation) => void;
  /** The shell's commands the profile can run; an absent one greys out its item. */
  shellCommands?: { historicalEvents?: () => void; tasks?: () => void };
  onEditPerson?: (id: number) => void;
  onEditRelationship?: (relationshipId: number) => void;
  /** The couple shown for the person, null for the first one. */
  onSpouseShown?: (relationshipId: number | null) => void;
  /** Opens the profile in edit mode on this fact, when it is the shown person's and the tree may change. */
  focusFact?: FactFocus | null;
  /** A couple to show when its person is on show. */
  initialSpouse?: CoupleRequest | null;
}

/** Where a key press may leave edit mode: not inside a field, dialog, menu or an open popup. */
function leavesEditMode(event: KeyboardEvent): boolean {
  if (event.key !== "Escape" || event.defaultPrevented) return false;
  const target = event.target instanceof Element ? event.target : null;
  if (!target) return true;
  if (target.closest("input, textarea, select, [contenteditable=''], [contenteditable='true'], dialog, [role='dialog'], [role='menu']")) return false;
  return target.getAttribute("aria-expanded") !== "true";
}

const displayed = (fact: ChronologyFact): ChronologyFact => ({ ...fact, date: fact.date_raw ? { display: formatDate(fact.date_raw) } : null });

function Section({ id, title, aside, children }: { id: string; title: string; aside?: ReactNode; children: ReactNode }) {
  return (
    <section id={`m-profile-${id}`} className={`m-profile-section m-profile-${id}`} aria-labelledby={`m-profile-${id}-h`}>
      <header className="m-profile-section__head">
        <h2 id={`m-profile-${id}-h`}>{title}</h2>
        {aside}
      </header>
      {children}
    </section>
  );
}

export function PersonProfile(props: PersonProfileProps) {
  const { selectedId, revision } = props;
  const query = useCommandQuery<ProfileDetail>("get_person", { id: selectedId ?? 0 }, revision, selectedId !== null);
  const detail = query.data?.id === selectedId ? query.data : null;
  if (!detail)
    return (
      <article className="m-profile m-profile--empty" aria-label="Person profile">
        <h1>Person profile</h1>
        <ErrorBanner error={query.error} />
        <p>{selectedId === null ? "No one is selected." : "Loading…"}</p>
        <div className="m-profile__actions">
          {props.onFind && (
            <button type="button" onClick={props.onFind}>
              Find someone
            </button>
          )}
          <button type="button" onClick={props.onShowTree}>
            Go to the tree
          </button>
        </div>
      </article>
    );
  return <ProfilePage {...props} detail={detail} />;
}

function ProfilePage(props: PersonProfileProps & { detail: ProfileDetail }) {
  const { detail, revision } = props;
  const name = givenAndSurname(detail) || "Unnamed person";
  const homeCountry = getPreference("places.homeCountry");
  const lists = usePeopleLists(revision);
  const relation = useHomeRelation(detail.id, lists.homeId, revision);
  const portraits = usePortraitThumbnails(useMemo(() => [detail.id], [detail.id]), revision, true);
  const portrait = portraits.map.get(detail.id);
  const action = useCommandAction(props.onChanged);
  // The record whose citation button takes the focus once its panel is open.
  const [citing, setCiting] = useState<EditSelection | null>(null);
  // "Cite a source" opens the citation of the person as a whole at once.
  const [citingPerson, setCitingPerson] = useState(false);
  const [editing, setEditing] = useState(false);
  const [selection, setSelection] = useState<EditSelection | null>(null);
  const [addingFact, setAddingFact] = useState(false);
  const [adding, setAdding] = useState<RelativeRole | null>(null);
  const [askingDelete, setAskingDelete] = useState(false);
  const [spouseOrder, setSpouseOrder] = useState(false);
  const [shownSpouse, setShownSpouse] = useState<number | null>(null);
  const toggle = useRef<HTMLButtonElement>(null);
  const { onSpouseShown } = props;
  useEffect(() => onSpouseShown?.(shownSpouse), [shownSpouse, onSpouseShown]);
  const person = detail as unknown as EditedPerson;
  // A new person starts out of edit mode, on their first spouse.
  useEffect(() => {
    setEditing(false);
    setSelection(null);
    setAddingFact(false);
    setShownSpouse(null);
    setCiting(null);
    setCitingPerson(false);
  }, [detail.id]);
  // Runs after the reset above, so a request that arrives with its person holds.
  const { initialSpouse } = props;
  useEffect(() => {
    if (initialSpouse?.personId === detail.id) setShownSpouse(initialSpouse.relationshipId);
  }, [initialSpouse, detail.id]);
  const { focusFact, readOnly } = props;
  const [scrollToFact, setScrollToFact] = useState<number | null>(null);
  useEffect(() => {
    if (!focusFact || focusFact.personId !== detail.id || readOnly) return;
    setEditing(true);
    setSelection(focusFact.factId);
    setScrollToFact(focusFact.factId);
  }, [focusFact, detail.id, readOnly]);
  useEffect(() => {
    if (scrollToFact === null) return;
    document.getElementById(editPanelId(scrollToFact))?.scrollIntoView?.({ block: "start" });
    setScrollToFact(null);
  }, [scrollToFact]);
  // The open panel's editor can arrive after the panel itself: its citation
  // button is focused as soon as it is there.
  useEffect(() => {
    if (citing === null || !editing || selection !== citing) return;
    const panel = document.getElementById(editPanelId(citing));
    if (!panel) return;
    const focusButton = () => {
      const button = panel.querySelector<HTMLElement>(".citation-button");
      if (!button) return false;
      button.focus();
      setCiting(null);
      return true;
    };
    if (focusButton()) return;
    const observer = new MutationObserver(() => {
      if (focusButton()) observer.disconnect();
    });
    observer.observe(panel, { childList: true, subtree: true });
    return () => observer.disconnect();
  }, [citing, editing, selection]);
  /** Citing from the Sources section opens the record in edit mode, at its citation button. */
  const cite = (choice: CitationChoice) => {
    const key: EditSelection = choice.target.kind === "person" ? "name" : choice.target.id;
    setEditing(true);
    setSelection(key);
    setCiting(key);
  };
  useEffect(() => {
    if (!editing) return;
    const onKey = (event: KeyboardEvent) => {
      if (!leavesEditMode(event)) return;
      setEditing(false);
      toggle.current?.focus();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [editing]);
  const shown = detail.spouses.find((spouse) => spouse.relationship_id === shownSpouse) ?? detail.spouses[0] ?? null;

  const facts = useMemo(() => detail.facts.map(displayed), [detail.facts]);
  const spouseKeys = useMemo(() => detail.spouses.map((spouse) => String(spouse.relationship_id)), [detail.spouses]);
  const couples = useBatch(spouseKeys, (key) => invoke("get_relationship", { id: Number(key) }) as Promise<CoupleAnswer>, revision);
  const history = useLifetimeHistory(facts, revision);
  const { span, shown: showHistory, toggle: toggleHistory } = history;

  const chronology = useMemo(() => {
    const coupleFacts = detail.spouses.map((spouse) => ({
      spouse: spouse.person,
      facts: (couples.results.get(String(spouse.relationship_id))?.facts ?? []).map(displayed),
    }));
    return buildChronology(facts, coupleFacts, detail.children, history.events);
  }, [detail, facts, couples.results, history.events]);

  const keys = useMemo(() => footnoteKeys(detail.citation_count, chronology), [detail.citation_count, chronology]);
  const citations = useBatch(
    keys,
    (key) =>
      invoke("target_citations", { target: key === "person" ? { kind: "person", id: detail.id } : { kind: "fact", id: Number(key.slice(1)) } }) as Promise<ListedCitation[]>,
    revision,
  );
  const footnotes = useMemo(() => numberFootnotes(keys, citations.results), [keys, citations.results]);
  const sources = useCommandQuery<MasterSource[]>("list_master_sources", {}, revision, footnotes.notes.length > 0);
  const repositories = useCommandQuery<Repository[]>("list_repositories", {}, revision, footnotes.notes.length > 0);
  const footnoteText = (citation: ListedCitation & { master_source_id?: number }) => {
    const source = sources.data?.find((entry) => entry.id === citation.master_source_id) ?? null;
    const repository = repositories.data?.find((entry) => entry.id === source?.repository_id)?.name ?? null;
    return displayedNote(citation, source, repository);
  };

  const superscripts = (key: string) =>
    (footnotes.byKey.get(key) ?? []).map((n) => (
      <sup key={n}>
        <button
          type="button"
          className="m-fn-ref"
          aria-label={`Source ${n}`}
          onClick={() => {
            const note = document.getElementById(`m-fn-${n}`);
            note?.scrollIntoView({ block: "center" });
            note?.focus();
          }}
        >
          {n}
        </button>
      </sup>
    ));

  const bookmarked = lists.isBookmarked(detail.id);
  const isHome = lists.homeId === detail.id;
  const status = [isHome ? "Home person" : relation, props.readOnly ? "Privatized file: read only" : null, editing ? "Editing" : null].filter(Boolean).join(" · ");
  const addRelative = (role: RelativeRole) => setAdding(role);
  const created = (role: RelativeRole, id: number) => {
    setAdding(null);
    props.onChanged();
    const shownNext = shownAfterAdding(role, detail.id, id);
    if (shownNext !== detail.id) props.onSelect(shownNext);
  };
  const deletePerson = async () => {
    setAskingDelete(false);
    await action.run(() => deleteConfirmedPerson(detail.id));
  };
  const editedOrder = useMemo(
    () =>
      [...chronology.dated, ...chronology.undated].flatMap((entry) => {
        if (entry.kind !== "fact" || entry.spouse !== undefined) return [];
        const own = detail.facts.find((each) => each.id === entry.fact.id);
        return own ? [{ fact: own as unknown as EditedFact, alternate: entry.alternate }] : [];
      }),
    [chronology, detail.facts],
  );
  const editedCouples = detail.spouses.map((spouse) => {
    const couple = couples.results.get(String(spouse.relationship_id));
    return { spouse: spouse as unknown as EditedRelative, facts: (couple?.facts ?? []) as unknown as EditedFact[], auto_reference: couple?.auto_reference };
  });
  const viewSource = (key: string, citation: ListedCitation & { master_source_id?: number }) => {
    const target: EvidenceTarget = key === "person" ? { kind: "person", id: detail.id } : { kind: "fact", id: Number(key.slice(1)) };
    props.onEvidence?.(target, { id: citation.id, sourceId: citation.master_source_id ?? null });
  };

  return (
    <article className="m-profile" aria-label={`Profile of ${name}`}>
      <header className="m-profile__header">
        <div className="m-profile__portrait">
          {portrait ? (
            <img src={portrait} alt={`Portrait of ${name}`} style={{ objectFit: getPreference("general.cropPortrait") ? "cover" : "contain" }} />
          ) : (
            <span className="m-profile__monogram" aria-hidden="true">
              {initialsOf(preferredNameOf(detail))}
            </span>
          )}
        </div>
        <div className="m-profile__title">
          <h1>
            {name}
            {superscripts("person")}
          </h1>
          <p className="m-profile__vitals">
            {vitalSummary(
              detail.facts.map((fact) => ({ tag: fact.tag, date: fact.date_raw ?? null, place: fact.place ?? null, preferred: fact.preferred })),
              formatDate,
            )
              .split(" · ")
              .filter(Boolean)
              .map((part) => (
                <span key={part}>{part}</span>
              ))}
          </p>
          {status && <p className="m-profile__status">{status}</p>}
        </div>
        <div className="m-profile__actions" role="group" aria-label="Person actions">
          <button type="button" onClick={props.onShowTree}>
            Show in tree
          </button>
          {!props.readOnly && (
            <>
              <button
                ref={toggle}
                type="button"
                aria-pressed={editing}
                title={editing ? "Done editing (Esc)" : "Edit facts, family, notes, media and research"}
                onClick={() => setEditing(!editing)}
              >
                {editing ? "Done" : "Edit"}
              </button>
              <MenuButton label="Add relative" items={addRelativeItems(person.parents, addRelative)} />
              <ColorCodingButton personId={detail.id} personName={name} revision={revision} onChanged={props.onChanged} />
            </>
          )}
          <MenuButton
            label="More"
            align="right"
            items={moreItems(
              {
                bookmarked,
                isHome,
                readOnly: props.readOnly,
                partner: shown ? shown.person.display_name : null,
                spouseCount: detail.spouses.length,
                showHistory,
                withShell: Boolean(props.shellCommands),
              },
              {
                toggleBookmark: () => void action.run(() => lists.toggleBookmark({ id: detail.id, name })),
                setHome: () => void action.run(() => lists.setHome(detail.id)),
                editPerson: props.onEditPerson && (() => props.onEditPerson?.(detail.id)),
                editRelationship: props.onEditRelationship && shown ? () => props.onEditRelationship?.(shown.relationship_id) : undefined,
                spouseOrder: () => setSpouseOrder(true),
                toggleHistory,
                manageHistory: props.shellCommands?.historicalEvents,
                allTasks: props.shellCommands?.tasks,
                print: () => window.print(),
                deletePerson: () => setAskingDelete(true),
              },
            )}
          />
        </div>
      </header>
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      <div className="m-profile__body">
        <div className="m-profile__main">
          <Section
            id="life"
            title="Life"
            aside={
              span && (
                <button type="button" className="link" onClick={toggleHistory}>
                  {showHistory ? "Hide historical events" : "Show historical events"}
                </button>
              )
            }
          >
            <ErrorBanner error={couples.error ?? citations.error} />
            {editing ? (
              <ProfileEditLists
                person={person}
                ordered={editedOrder}
                couples={editedCouples}
                homeCountry={homeCountry}
                selection={selection}
                revision={revision}
                readOnly={props.readOnly}
                onSelection={setSelection}
                onAddFact={() => setAddingFact(true)}
                onChanged={props.onChanged}
              />
            ) : (
              <LifeList
                chronology={chronology}
                homeCountry={homeCountry}
                superscripts={superscripts}
                onSelect={props.onSelect}
                onAddFact={
                  props.readOnly
                    ? undefined
                    : () => {
                        setEditing(true);
                        setAddingFact(true);
                      }
                }
              />
            )}
          </Section>
          <Section id="notes" title="Notes">
            {editing ? (
              <NotesArea target={{ kind: "person", id: detail.id }} notes={detail.notes} onChanged={props.onChanged} disabled={props.readOnly} />
            ) : detail.notes.length === 0 ? (
              <>
                <p className="m-profile__empty">No notes yet.</p>
                {!props.readOnly && <EditButton label="Add a note" onClick={() => setEditing(true)} />}
              </>
            ) : (
              detail.notes.map((note) => (
                <div key={note.id} className="m-profile-note">
                  {note.category === "research" && <h3>Research note</h3>}
                  {renderNote(note.text, note.format)}
                  {note.private && <span className="m-profile__mark"> private</span>}
                </div>
              ))
            )}
          </Section>
          <Section
            id="sources"
            title="Sources"
            aside={
              !props.readOnly && (
                <MenuButton
                  label="Add citation"
                  align="right"
                  items={citationChoices(detail.id, chronology).flatMap((choice, index) => {
                    const item = { label: choice.label, run: () => cite(choice) };
                    return index === 0 ? [item, "separator" as const] : [item];
                  })}
                />
              )
            }
          >
            {editing && (
              <p className="m-profile__hint">
                Sources are cited on each fact above: open a fact, then use New under its sources. Citations for the person as a whole are under Name.
              </p>
            )}
            {footnotes.notes.length === 0 ? (
              <>
                <p className="m-profile__empty">No sources cited yet.</p>
                {!props.readOnly && <EditButton label="Cite a source" onClick={() => setCitingPerson(true)} />}
              </>
            ) : (
              <ol className="m-profile-footnotes">
                {footnotes.notes.map((note) => (
                  <li key={note.n} id={`m-fn-${note.n}`} tabIndex={-1}>
                    {footnoteText(note.citation)}
                    {note.citation.certainty ? ` ${certaintyLabel(note.citation.certainty)}.` : ""}{" "}
                    <button
                      type="button"
                      className="link"
                      aria-label={`View source ${note.n} in Library, Sources`}
                      disabled={!props.onEvidence}
                      onClick={() => viewSource(note.firstKey, note.citation)}
                    >
                      View source
                    </button>
                  </li>
                ))}
              </ol>
            )}
          </Section>
        </div>
        <div className="m-profile__side">
          <Section id="family" title="Family">
            {editing ? (
              <div className="m-profile__scroll">
                <FamilyLinkTable person={person} onChanged={props.onChanged} onSelect={props.onSelect} readOnly={props.readOnly} />
              </div>
            ) : (
              <ProfileFamily
                detail={detail}
                couples={couples.results}
                shownSpouse={shown?.relationship_id ?? null}
                readOnly={props.readOnly}
                onSelect={props.onSelect}
                onShowSpouse={setShownSpouse}
                onSpouseOrder={() => setSpouseOrder(true)}
                onAdd={addRelative}
              />
            )}
          </Section>
          <Section id="media" title="Media">
            {editing ? (
              <PersonMedia personId={detail.id} revision={revision} onChanged={props.onChanged} disabled={props.readOnly} />
            ) : (
              <>
                <ProfileMedia personId={detail.id} revision={revision} />
                {!props.readOnly && <EditButton label="Add media" onClick={() => void action.run(() => chooseAndLinkMedia({ kind: "person", id: detail.id }))} />}
              </>
            )}
          </Section>
          <Section
            id="research"
            title="Research"
            aside={
              props.shellCommands?.tasks && (
                <button type="button" className="link" aria-label="All research tasks" onClick={props.shellCommands.tasks}>
                  All tasks
                </button>
              )
            }
          >
            {editing ? (
              <RecordAttachments target={{ kind: "person", id: detail.id }} revision={revision} onChanged={props.onChanged} />
            ) : (
              <ResearchView personId={detail.id} revision={revision} onAdd={props.readOnly ? undefined : () => setEditing(true)} />
            )}
            <WebSearchBlock person={detail} name={givenAndSurname(detail)} />
          </Section>
        </div>
      </div>
      {addingFact && (
        <AddFactDialog
          person={person}
          coupleId={shown?.relationship_id ?? null}
          onClose={() => setAddingFact(false)}
          onAdded={(id) => {
            setAddingFact(false);
            setEditing(true);
            setSelection(id);
            props.onChanged();
          }}
        />
      )}
      {citingPerson && (
        <CitationEditorDialog
          title={`Add Source Citation for Name of ${name}`}
          citation={null}
          target={{ kind: "person", id: detail.id }}
          revision={revision}
          onClose={() => setCitingPerson(false)}
          onSaved={() => {
            setCitingPerson(false);
            props.onChanged();
          }}
        />
      )}
      {askingDelete && <DeletePersonDialog name={name} onCancel={() => setAskingDelete(false)} onConfirm={() => void deletePerson()} />}
      {adding === "unrelated" && <NewPersonCard onClose={() => setAdding(null)} onCreated={(id) => created("unrelated", id)} />}
      {adding !== null && adding !== "unrelated" && <AddRelativeDialog role={adding} person={person} onClose={() => setAdding(null)} onCreated={(id) => created(adding, id)} />}
      {spouseOrder && (
        <SpouseOrderDialog
          personId={detail.id}
          revision={revision}
          onClose={() => setSpouseOrder(false)}
          onSaved={() => {
            setSpouseOrder(false);
            props.onChanged();
          }}
        />
      )}
    </article>
  );
}

function PersonLink({ person, onSelect }: { person: { id: number; display_name?: string }; onSelect: (id: number) => void }) {
  return (
    <button type="button" className="link" onClick={() => onSelect(person.id)}>
      {person.display_name || "(unnamed)"}
    </button>
  );
}

function EditButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <button type="button" className="link m-profile__add" onClick={onClick}>
      {label}
    </button>
  );
}

function LifeList(props: {
  chronology: ReturnType<typeof buildChronology>;
  homeCountry: string;
  superscripts: (key: string) => ReactNode;
  onSelect: (id: number) => void;
  onAddFact?: () => void;
}) {
  const { chronology } = props;
  if (chronology.dated.length === 0 && chronology.undated.length === 0)
    return (
      <>
        <p className="m-profile__empty">No facts recorded yet.</p>
        {props.onAddFact && <EditButton label="Add a fact" onClick={props.onAddFact} />}
      </>
    );
  const factRow = (entry: ChronologyEntry & { kind: "fact" }) => {
    const fact = entry.fact;
    const display = fact.date?.display ?? "";
    const q = entry.year !== null ? yearQualifier(display, fact.date_raw, entry.year) : { qualifier: "", fullDate: display !== "" };
    const couple = entry.spouse !== undefined;
    const parts: ReactNode[] = [
      <span key="name">
        {fact.name || fact.tag}
        {couple && (
          <>
            {fact.tag === "MARR" || fact.tag === "ENGA" ? " to " : " with "}
            {entry.spouse ? <PersonLink person={entry.spouse} onSelect={props.onSelect} /> : "unnamed partner"}
          </>
        )}
      </span>,
    ];
    if (q.fullDate && display) parts.push(<span key="date">{display}</span>);
    if (fact.description) parts.push(<span key="desc">{fact.description}</span>);
    const place = placeForDisplay(fact.place, props.homeCountry);
    if (place) parts.push(<span key="place">{place}</span>);
    return { year: entry.year !== null ? `${q.qualifier ? q.qualifier + " " : ""}${entry.year}` : "", parts, key: entry.key, alternate: entry.alternate, private: fact.private };
  };
  const row = (entry: ChronologyEntry) => {
    if (entry.kind === "fact") {
      const { year, parts, key, alternate, private: hidden } = factRow(entry);
      return (
        <li key={key} className={alternate ? "m-life-row alternate" : "m-life-row"}>
          <span className="m-life-row__year">{year}</span>
          <span className="m-life-row__text">
            {joinParts(parts)}
            {props.superscripts(key)}
            {alternate && <span className="m-profile__mark"> alternate</span>}
            {hidden && <span className="m-profile__mark"> private</span>}
          </span>
        </li>
      );
    }
    if (entry.kind === "child") {
      const child = entry.child.person;
      const word = child.sex === "Male" ? "son" : child.sex === "Female" ? "daughter" : "child";
      const display = child.birth ? formatDate(child.birth) : "";
      const q = yearQualifier(display, child.birth, entry.year);
      return (
        <li key={entry.key} className="m-life-row child">
          <span className="m-life-row__year">{`${q.qualifier ? q.qualifier + " " : ""}${entry.year}`}</span>
          <span className="m-life-row__text">
            Birth of {word} <PersonLink person={child} onSelect={props.onSelect} />
            {q.fullDate && display ? ` · ${display}` : ""}
          </span>
        </li>
      );
    }
    const event = entry.event;
    const years = event.end_year && event.end_year !== event.start_year ? `${event.start_year}–${event.end_year}` : String(event.start_year);
    return (
      <li key={entry.key} className="m-life-row historical">
        <span className="m-life-row__year">{entry.year}</span>
        <span className="m-life-row__text">
          <span className="visually-hidden">Historical event: </span>
          {joinParts([<span key="n">{event.name}</span>, <span key="y">{years}</span>, ...(event.place ? [<span key="p">{event.place}</span>] : [])])}
        </span>
      </li>
    );
  };
  return (
    <>
      {chronology.dated.length > 0 && (
        <ol className="m-life" aria-label="Life events">
          {chronology.dated.map(row)}
        </ol>
      )}
      {chronology.undated.length > 0 && (
        <>
          {chronology.dated.length > 0 && <h3>Undated</h3>}
          <ul className="m-life" aria-label="Undated facts">
            {chronology.undated.map(row)}
          </ul>
        </>
      )}
    </>
  );
}

function joinParts(parts: ReactNode[]): ReactNode[] {
  return parts.flatMap((part, index) => (index === 0 ? [part] : [" · ", part]));
}

interface TaskRow {
  id: number;
  text?: string;
  title?: string;
  due_date?: string | null;
}
interface WebLinkRow {
  id: number;
  url: string;
  title?: string | null;
}

function ResearchView({ personId, revision, onAdd }: { personId: number; revision: number; onAdd?: () => void }) {
  const target = { kind: "person", id: personId };
  const tasks = useCommandQuery<TaskRow[]>("list_tasks", { target, showCompleted: false }, revision);
  const links = useCommandQuery<WebLinkRow[]>("list_web_links", { target }, revision);
  const action = useCommandAction();
  const openable = (url: string) => /^https?:\/\/[^/\s]+/i.test(url);
  if (!tasks.data?.length && !links.data?.length)
    return (
      <>
        <p className="m-profile__empty">No open tasks or web links.</p>
        {onAdd && <EditButton label="Add a task or web link" onClick={onAdd} />}
      </>
    );
  return (
    <div className="m-research">
      <ErrorBanner error={action.error ?? tasks.error ?? links.error} onDismiss={action.clearError} />
      {(tasks.data?.length ?? 0) > 0 && (
        <>
          <h3>Open tasks</h3>
          <ul>
            {tasks.data!.map((task) => (
              <li key={task.id}>
                {task.text ?? task.title}
                {task.due_date ? ` · due ${formatDate(task.due_date.replace(/^(\d{4})-(\d{2})-(\d{2})$/, (_, y, m, d) => `${Number(d)} ${MONTHS[Number(m) - 1]} ${y}`))}` : ""}
              </li>
            ))}
          </ul>
        </>
      )}
      {(links.data?.length ?? 0) > 0 && (
        <>
          <h3>Web links</h3>
          <ul>
            {links.data!.map((link) =>
              openable(link.url) ? (
                <li key={link.id}>
                  <button type="button" className="link" title={`Open ${link.url} in your web browser`} onClick={() => void action.run(() => openWebLink({ id: link.id }))}>
                    {link.title ? `${link.title} ` : ""}
                    {link.url}
                  </button>
                </li>
              ) : (
                <li key={link.id}>{link.title ? `${link.title} ${link.url}` : link.url}</li>
              ),
            )}
          </ul>
        </>
      )}
    </div>
  );
}

const MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"];
