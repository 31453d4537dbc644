// The Life section of the profile in edit mode: the person's name and sex,
// their facts in the chronology's order and each couple's shared facts as
// rows, with the automatic reference numbers of the person and of each
// couple; a row opens the fact's editor beneath it. The editors make the
// changes, one undoable step each.
import { NameEntry } from "../../editors/names/NameEntry";
import { SexSelect } from "../../editors/names/SexSelect";
import { FactEditorPanel, ReferencePanel, type ReferenceNumber } from "../../editors/facts/FactEditorPanel";
import { labelOf, type EditedFact, type EditedPerson, type EditedRelative } from "../../editors/person/editedPerson";
import { formatDate } from "../../kit/dates";
import { placeForDisplay } from "../../geo/placeDisplay";
import { partnerLabel } from "./profileMenus";

/** An open row: a fact id, the name or sex rows, or a reference number of the person or of a couple. */
export type EditSelection = number | "name" | "sex" | "ref" | `rel-ref:${number}`;

interface CoupleFacts {
  spouse: EditedRelative;
  facts: readonly EditedFact[];
  /** The couple's automatic reference number, when it has one. */
  auto_reference?: string | number | null;
}

export function editPanelId(selection: EditSelection): string {
  return `m-edit-panel-${String(selection).replace(/[^A-Za-z0-9-]/g, "-")}`;
}

const counted = (count: number | undefined, word: string) => (count ? `${count} ${word}${count === 1 ? "" : "s"}` : null);

/** The meta line of a fact row: its counts, preferred or alternate when the tag has others, private. */
export function factMeta(fact: EditedFact & { web_link_count?: number }, facts: readonly EditedFact[]): string[] {
  const several = facts.filter((each) => each.tag === fact.tag).length > 1;
  return [
    counted(fact.citation_count, "source"),
    counted(fact.media_count, "media item"),
    counted(fact.note_count, "note"),
    counted(fact.web_link_count, "web link"),
    several ? (fact.preferred ? "preferred" : "alternate") : null,
    fact.private ? "private" : null,
  ].filter((part): part is string => part !== null);
}

export interface ProfileEditListsProps {
  person: EditedPerson;
  /** The person's facts in chronology order, alternates marked. */
  ordered: readonly { fact: EditedFact; alternate: boolean }[];
  couples: readonly CoupleFacts[];
  homeCountry: string;
  selection: EditSelection | null;
  revision: number;
  readOnly: boolean;
  onSelection: (selection: EditSelection | null) => void;
  onAddFact: () => void;
  onChanged: () => void;
}

export function ProfileEditLists(props: ProfileEditListsProps) {
  const { person, selection } = props;
  const panel = (key: EditSelection, content: React.ReactNode) =>
    selection === key ? (
      <div id={editPanelId(key)} className="m-edit-panel">
        {content}
      </div>
    ) : null;
  const row = (key: EditSelection, name: string, text: string, meta: readonly string[], indent = false) => (
    <button
      type="button"
      className={indent ? "m-edit-row alternate" : "m-edit-row"}
      aria-expanded={selection === key}
      aria-controls={selection === key ? editPanelId(key) : undefined}
      onClick={() => props.onSelection(selection === key ? null : key)}
    >
      <span className="m-edit-row__name">{name}</span>
      {text && <span className="m-edit-row__text">{text}</span>}
      {meta.length > 0 && <span className="m-edit-row__meta">{meta.join(" · ")}</span>}
    </button>
  );
  const factText = (fact: EditedFact) =>
    [fact.date_raw ? formatDate(fact.date_raw) : "", fact.description ?? "", placeForDisplay(fact.place, props.homeCountry)].filter((part) => part.trim() !== "").join(" · ");
  const factItem = (fact: EditedFact, facts: readonly EditedFact[], spouse: EditedRelative | null, alternate = false) => (
    <li key={fact.id}>
      {row(fact.id, fact.name || fact.tag, factText(fact), factMeta(fact, facts), alternate)}
      {panel(
        fact.id,
        <FactEditorPanel person={person} fact={fact} spouse={spouse} revision={props.revision} readOnly={props.readOnly} onChanged={props.onChanged} onDeleted={() => props.onSelection("name")} />,
      )}
    </li>
  );
  const referenceItem = (key: EditSelection, reference: ReferenceNumber) => (
    <li>
      {row(key, reference.label, reference.number, ["automatic"])}
      {panel(key, <ReferencePanel reference={reference} readOnly={props.readOnly} onChanged={props.onChanged} onCreated={props.onSelection} />)}
    </li>
  );
  const citations = person.citation_count ?? 0;
  return (
    <div className="m-edit-lists">
      <h3>Personal information</h3>
      <ul className="m-edit-list" aria-label="Personal information">
        <li>
          {row("name", "Name", labelOf(person), citations > 0 ? [`${citations} source${citations === 1 ? "" : "s"}`] : [])}
          {panel("name", <NameEntry person={person} onChanged={props.onChanged} disabled={props.readOnly} />)}
        </li>
        <li>
          {row("sex", "Sex", person.sex, [])}
          {panel("sex", <SexSelect person={person} onChanged={props.onChanged} disabled={props.readOnly} />)}
        </li>
        {person.auto_reference != null && referenceItem("ref", { label: "Person ID", number: String(person.auto_reference), owner: { kind: "person", id: person.id } })}
      </ul>
      <h3>Facts</h3>
      {props.ordered.length === 0 ? (
        <p className="m-profile__empty">No facts yet. Use Add fact to record a birth, residence, occupation or other event.</p>
      ) : (
        <ul className="m-edit-list" aria-label="Facts">
          {props.ordered.map(({ fact, alternate }) => factItem(fact, person.facts, null, alternate))}
        </ul>
      )}
      {!props.readOnly && (
        <button type="button" onClick={props.onAddFact}>
          Add fact
        </button>
      )}
      {props.couples.map((couple) => {
        const id = couple.spouse.relationship_id;
        const title = `Shared with ${partnerLabel(couple.spouse.person.display_name)}`;
        return (
          <div key={id}>
            <h3>{title}</h3>
            {couple.facts.length === 0 && <p className="m-profile__empty">No shared facts yet.</p>}
            {(couple.facts.length > 0 || couple.auto_reference != null) && (
              <ul className="m-edit-list" aria-label={title}>
                {couple.facts.map((fact) => factItem(fact, couple.facts, couple.spouse))}
                {couple.auto_reference != null &&
                  referenceItem(`rel-ref:${id}`, { label: "Relationship ID", number: String(couple.auto_reference), owner: { kind: "relationship", id } })}
              </ul>
            )}
          </div>
        );
      })}
    </div>
  );
}
