// The quick editor beside the tree: the selected person's name and sex,
// one row per life event of the quick-editor view, and the shared events
// of the couple on show, each saved in place as one undoable step.
import { getPreference } from "../../prefs/store";
import { useState, type CSSProperties } from "react";
import { useCommandAction, useCommandQuery } from "../../api/hooks";
import { lifeSpan, yearOf } from "../../kit/dates";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { useIsModernInterface } from "../../kit/interface";
import { MenuButton } from "../../kit/MenuButton";
import { PortraitControl } from "../../portraits/PortraitControl";
import { useHomeRelation } from "../../persons/homeRelation";
import type { PeopleLists } from "../../persons/peopleLists";
import { CitationButton } from "../citations/CitationButton";
import { CustomizeViewDialog } from "../facts/CustomizeViewDialog";
import { QuickRow } from "../facts/QuickRow";
import { useQuickEditorView, type QuickFact } from "../facts/useQuickEditorView";
import { preferredNameOf } from "../../persons/personDisplay";
import { NameEntry } from "../names/NameEntry";
import { SexSelect } from "../names/SexSelect";
import { labelOf, preferredFact, quickAge, shownCouple, type EditedFact, type EditedPerson } from "./editedPerson";

export interface QuickEditorProps {
  person: EditedPerson | null;
  spouseRel: number | null;
  revision: number;
  onChanged: () => void;
  onAddSpouse: () => void;
  onOpenPersonView: (tab: "facts" | "notes" | "media" | "links") => void;
  /** The home person and bookmarks the banner shows and changes. */
  lists: Pick<PeopleLists, "homeId" | "isBookmarked" | "toggleBookmark" | "setHome">;
  onEditPerson?: () => void;
  readOnly?: boolean;
}

/** The caption column's width: wider than the default only for long captions. */
function captionWidth(captions: readonly string[]): CSSProperties | undefined {
  const longest = Math.max(0, ...captions.map((caption) => caption.length)) + 1;
  return longest > 7 ? ({ "--quick-label": `${Math.min(120, Math.round(longest * 7.2))}px` } as CSSProperties) : undefined;
}

interface RelationshipRead {
  facts: EditedFact[];
}

// The banner over the rows: portrait, name, years, where the person stands
// to the home person, and the person's options.
function QuickBanner(props: { person: EditedPerson; label: string; revision: number; lists: QuickEditorProps["lists"]; onChanged: () => void; onEditPerson?: () => void }) {
  const { person, lists } = props;
  const modern = useIsModernInterface();
  const relation = useHomeRelation(person.id, lists.homeId, props.revision);
  const action = useCommandAction(props.onChanged);
  const bookmarked = lists.isBookmarked(person.id);
  const isHome = lists.homeId === person.id;
  const entry = { id: person.id, name: props.label };
  return (
    <header className="quick-banner">
      <PortraitControl personId={person.id} sex={person.sex} name={props.label} nameParts={preferredNameOf(person)} size={48} revision={props.revision} onChanged={props.onChanged} />
      <div className="quick-banner-text">
        <h2>{props.label}</h2>
        <span className="years">{lifeSpan(preferredFact(person.facts, "BIRT")?.date_raw, preferredFact(person.facts, "DEAT")?.date_raw)}</span>
        {(isHome || relation) && <span className="quick-relation">{isHome ? "Home person" : relation}</span>}
        {modern && bookmarked && <span className="badge">Bookmarked</span>}
      </div>
      <MenuButton
        label={modern ? "⋯" : "Person options ▾"}
        ariaLabel="Person options"
        title="Person options"
        align="right"
        items={[
          { label: "Set As Home Person", disabled: isHome, run: () => void action.run(() => lists.setHome(person.id)) },
          { label: bookmarked ? "Remove Bookmark" : "Add Bookmark", run: () => void action.run(() => lists.toggleBookmark(entry)) },
          "separator",
          { label: "Edit Person…", disabled: !props.onEditPerson, run: () => props.onEditPerson?.() },
        ]}
      />
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
    </header>
  );
}

export function QuickEditor({ person, spouseRel, revision, onChanged, onAddSpouse, onOpenPersonView, lists, onEditPerson, readOnly }: QuickEditorProps) {
  const modern = useIsModernInterface();
  const { view, facts, reload } = useQuickEditorView(revision);
  const [customizing, setCustomizing] = useState(false);
  const couple = person ? shownCouple(person, spouseRel) : undefined;
  const coupleRead = useCommandQuery<RelationshipRead>("get_relationship", { id: couple?.relationship_id ?? 0 }, revision, Boolean(couple));
  if (!person)
    return (
      <p className="pane-empty">
        {modern
          ? "Choose someone to edit their name, birth, death and marriage here."
          : "Select a person in the index to edit their name, birth, death, and marriage here."}
      </p>
    );
  const label = labelOf(person);
  const caption = (text: string) => (modern ? text : `${text}:`);
  const spouseName = couple?.person.display_name || null;
  const captions = ["Name", "Sex", ...facts.individual.map((fact) => fact.caption), ...facts.shared.map((fact) => fact.caption)];
  const row = (fact: QuickFact, stored: EditedFact | undefined, owner: { kind: "person" | "relationship"; id: number }, shared: boolean) => (
    <QuickRow
      key={`${owner.kind}-${owner.id}-${fact.tag}`}
      caption={caption(fact.caption)}
      name={fact.name}
      tag={fact.tag}
      fact={stored ?? null}
      owner={owner}
      warnFor={{ person, spouse: shared ? couple?.person : null }}
      subject={{ person: label, spouse: shared ? (spouseName ?? "spouse") : null }}
      revision={revision}
      onChanged={onChanged}
      disabled={readOnly}
    />
  );
  const age = quickAge(person, new Date().getFullYear(), yearOf, getPreference("dates.labelAbout"));

  return (
    <div className="quick-editor" style={captionWidth(captions)} aria-label="Quick editor">
      <QuickBanner person={person} label={label} revision={revision} lists={lists} onChanged={onChanged} onEditPerson={onEditPerson} />
      <nav className="quick-counts" aria-label="Open in the Person view">
        {(
          [
            // The facts themselves: the Name and Sex rows of the Person view are no facts.
            ["facts", "Facts", person.facts.length],
            ["media", "Media", null],
            ["notes", "Notes", person.notes?.length ?? 0],
            ["links", "Web links", null],
          ] as const
        ).map(([tab, text, count]) => (
          <button key={tab} type="button" title="Open in the Person view" onClick={() => onOpenPersonView(tab)}>
            {count === null ? text : `${text} ${count}`}
          </button>
        ))}
      </nav>
      <section className="quick-group" aria-label="Identity">
        <div className="quick-row">
          <span className="quick-caption">{caption("Name")}</span>
          <NameEntry person={person} onChanged={onChanged} disabled={readOnly} />
          <CitationButton
            target={{ kind: "person", id: person.id }}
            label="Name"
            subject={label}
            count={person.citation_count ?? 0}
            revision={revision}
            onChanged={onChanged}
            disabled={readOnly}
          />
        </div>
        <div className="quick-row">
          <span className="quick-caption">{caption("Sex")}</span>
          <SexSelect person={person} onChanged={onChanged} disabled={readOnly} />
          {age !== "" && <span className="quick-age">{`${modern ? "Age " : "Age: "}${age}`}</span>}
        </div>
      </section>
      <section className="quick-group" aria-label="Life events">
        {facts.individual.map((fact) => row(fact, preferredFact(person.facts, fact.tag), { kind: "person", id: person.id }, false))}
      </section>
      <section className="quick-group" aria-label="Couple">
        {couple ? (
          <>
            <p className="quick-spouse">{modern ? spouseName ?? "(unnamed)" : `Spouse: ${spouseName ?? "(unnamed)"}`}</p>
            {coupleRead.data &&
              facts.shared.map((fact) =>
                row(fact, preferredFact(coupleRead.data!.facts, fact.tag), { kind: "relationship", id: couple.relationship_id }, true),
              )}
          </>
        ) : (
          <button type="button" className="link" disabled={readOnly} onClick={onAddSpouse}>
            Add Spouse…
          </button>
        )}
      </section>
      <footer className="quick-footer">
        <button type="button" disabled={readOnly} onClick={() => setCustomizing(true)}>
          Customize View…
        </button>
      </footer>
      {customizing && (
        <CustomizeViewDialog
          view={view}
          onClose={() => setCustomizing(false)}
          onSaved={() => {
            setCustomizing(false);
            reload();
          }}
        />
      )}
    </div>
  );
}
