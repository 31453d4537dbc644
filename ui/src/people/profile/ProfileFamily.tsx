// The Family section of the profile as it reads: parents of the preferred
// set, siblings, spouses with their marriage line and the choice of the
// spouse on show, and the children grouped by couple. The add buttons open
// the Add relative dialog.
import type { RelativeRole } from "../../editors/relatives/attachRequest";
import { bornDiedYears, formatDate } from "../../kit/dates";
import { canAddParent, coupleStatusLabel, coupleTypeLabel, preferredParentSet } from "../../persons/relationshipLabels";
import type { PersonSummary } from "../../persons/personTypes";
import type { ChronologyFact, ChronologyPerson } from "../../persons/chronology";

export interface FamilyLink {
  relationship_id: number;
  person: ChronologyPerson & { display_name: string; sex: string };
  nature?: string | null;
  preferred?: boolean;
  child_order?: number;
}

interface FamilyDetail {
  parents: FamilyLink[];
  siblings: (ChronologyPerson & { display_name: string })[];
  spouses: FamilyLink[];
  children: FamilyLink[];
}

export interface CoupleAnswer {
  relationship: { id: number };
  facts: ChronologyFact[];
  couple_type?: string | null;
  couple_status?: string | null;
  auto_reference?: string | number | null;
}

export interface ProfileFamilyProps {
  detail: FamilyDetail;
  couples: ReadonlyMap<string, CoupleAnswer>;
  /** The relationship id of the spouse on show. */
  shownSpouse: number | null;
  readOnly: boolean;
  onSelect: (id: number) => void;
  onShowSpouse: (relationshipId: number) => void;
  onSpouseOrder: () => void;
  onAdd: (role: RelativeRole) => void;
}

export function lifeYears(person: { birth?: string | null; death?: string | null }): string {
  return bornDiedYears(person.birth, person.death);
}

function marriageLine(couple: CoupleAnswer | undefined): string {
  if (!couple) return "";
  const marriages = couple.facts.filter((fact) => fact.tag === "MARR");
  const marriage = marriages.find((fact) => fact.preferred) ?? marriages[0];
  const parts: string[] = [];
  if (marriage) {
    const place = (marriage.place ?? "").split(",")[0]?.trim();
    parts.push(`m. ${marriage.date_raw ? formatDate(marriage.date_raw) : "date unknown"}${place ? `, ${place}` : ""}`);
  }
  if (couple.couple_type && couple.couple_type !== "spouse") parts.push(coupleTypeLabel(couple.couple_type).toLowerCase());
  if (couple.couple_status && couple.couple_status !== "ongoing") parts.push(coupleStatusLabel(couple.couple_status).toLowerCase());
  return parts.join(" ");
}

function sexRank(sex: string): number {
  return sex === "Male" ? 0 : sex === "Female" ? 2 : 1;
}

function PersonLink({ person, onSelect }: { person: { id: number; display_name?: string }; onSelect: (id: number) => void }) {
  return (
    <button type="button" className="link person-link" data-person={person.id} onClick={() => onSelect(person.id)}>
      {person.display_name || "(unnamed)"}
    </button>
  );
}

function AddButton({ role, label, onAdd }: { role: RelativeRole; label: string; onAdd: (role: RelativeRole) => void }) {
  return (
    <button type="button" className="link m-family__add" onClick={() => onAdd(role)}>
      {label}
    </button>
  );
}

export function ProfileFamily(props: ProfileFamilyProps) {
  const { detail, couples, onSelect, readOnly } = props;
  const parents = [...preferredParentSet(detail.parents)].sort((a, b) => sexRank(a.person.sex) - sexRank(b.person.sex));
  const parentSlots = parents as unknown as { person: PersonSummary }[];
  const father = !readOnly && canAddParent(parentSlots, "father");
  const mother = !readOnly && canAddParent(parentSlots, "mother");
  const add = (role: RelativeRole, label: string) => !readOnly && <AddButton role={role} label={label} onAdd={props.onAdd} />;
  if (!detail.parents.length && !detail.spouses.length && !detail.children.length && !detail.siblings.length)
    return (
      <div className="m-family">
        <p className="m-profile__empty">No family recorded yet.</p>
        {!readOnly && (
          <div className="m-family__adds">
            {father && add("father", "Add father")}
            {mother && add("mother", "Add mother")}
            {add("spouse", "Add spouse")}
            {add("child", "Add child")}
          </div>
        )}
      </div>
    );
  const children = [...detail.children].sort((a, b) => (a.child_order ?? 0) - (b.child_order ?? 0));
  const byCouple = detail.spouses.length > 1;
  const spouseName = (relationshipId: number) => detail.spouses.find((spouse) => spouse.relationship_id === relationshipId)?.person.display_name;
  const groups = byCouple ? [...new Set(children.map((child) => child.relationship_id))] : [null];
  const shown = detail.spouses.find((spouse) => spouse.relationship_id === props.shownSpouse) ?? detail.spouses[0];
  return (
    <div className="m-family">
      <h3>Parents</h3>
      {parents.length === 0 ? (
        <p className="m-profile__empty">No parents recorded.</p>
      ) : (
        <ul>
          {parents.map((parent) => (
            <li key={parent.person.id}>
              <PersonLink person={parent.person} onSelect={onSelect} /> <span className="m-family__years">{lifeYears(parent.person)}</span>
              {parent.nature && parent.nature !== "birth" ? <span className="m-family__years"> {parent.nature.toLowerCase()}</span> : null}
            </li>
          ))}
        </ul>
      )}
      {father && add("father", "Add father")}
      {mother && add("mother", "Add mother")}
      {detail.siblings.length > 0 && (
        <>
          <h3>Siblings</h3>
          <ul>
            {detail.siblings.map((sibling) => (
              <li key={sibling.id}>
                <PersonLink person={sibling} onSelect={onSelect} /> <span className="m-family__years">{lifeYears(sibling)}</span>
              </li>
            ))}
          </ul>
        </>
      )}
      <h3>{detail.spouses.length > 1 ? "Spouses" : "Spouse"}</h3>
      {detail.spouses.length === 0 ? (
        <p className="m-profile__empty">No spouse recorded.</p>
      ) : (
        <ul>
          {detail.spouses.map((spouse) => (
            <li key={spouse.relationship_id}>
              <PersonLink person={spouse.person} onSelect={onSelect} /> <span className="m-family__years">{marriageLine(couples.get(String(spouse.relationship_id)))}</span>
              {byCouple &&
                (spouse === shown ? (
                  <span className="m-family__shown"> Selected spouse</span>
                ) : (
                  <>
                    {" "}
                    <button
                      type="button"
                      className="link"
                      aria-label={`Select ${spouse.person.display_name || "(unnamed)"} as the shown spouse`}
                      onClick={() => props.onShowSpouse(spouse.relationship_id)}
                    >
                      Select
                    </button>
                  </>
                ))}
            </li>
          ))}
        </ul>
      )}
      {byCouple && !readOnly && (
        <button type="button" className="link m-family__add" onClick={props.onSpouseOrder}>
          Change order
        </button>
      )}
      {add("spouse", "Add spouse")}
      <h3>Children</h3>
      {children.length === 0 ? (
        <p className="m-profile__empty">No children recorded.</p>
      ) : (
        groups.map((group) => (
          <div key={group ?? "all"}>
            {byCouple && <h4>{spouseName(group!) ? `With ${spouseName(group!)}` : "No other parent recorded"}</h4>}
            <ul>
              {children
                .filter((child) => group === null || child.relationship_id === group)
                .map((child) => (
                  <li key={`${child.relationship_id}:${child.person.id}`}>
                    <PersonLink person={child.person} onSelect={onSelect} /> <span className="m-family__years">{lifeYears(child.person)}</span>
                  </li>
                ))}
            </ul>
          </div>
        ))
      )}
      {add("child", "Add child")}
    </div>
  );
}
