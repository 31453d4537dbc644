// The family of the selected person under the tree: the preferred parents,
// the shown spouse with the other spouses to switch to, and the children of
// that couple.
import { lifeSpan } from "../../kit/dates";
import { useIsModernInterface } from "../../kit/interface";
import { type ShownFamily, type WorkspaceDetail } from "./personDetail";

export interface FamilyPaneProps {
  detail: WorkspaceDetail | null;
  personName: string;
  family: ShownFamily | null;
  spouseRel: number | null;
  onSelect: (id: number) => void;
  onShowSpouse: (relationshipId: number) => void;
}

export function FamilyPane({ detail, personName, family, spouseRel, onSelect, onShowSpouse }: FamilyPaneProps) {
  const modern = useIsModernInterface();
  if (!detail || !family)
    return (
      <section className="family-pane" aria-label="Family">
        <p className="pane-empty">
          {modern ? "Choose someone to see their parents, spouse and children." : "Select a person to see their spouse, parents, and children."}
        </p>
      </section>
    );
  const parentNames = family.parents.map((parent) => parent.display_name || "(unnamed)");
  const father = family.parents.find((parent) => parent.sex === "Male") ?? family.parents[0];
  const shown = detail.spouses.find((entry) => entry.relationship_id === spouseRel) ?? detail.spouses[0];
  return (
    <section className="family-pane" aria-label="Family">
      <div className="family-row">
        <span className="family-caption">Parents</span>
        {father ? (
          <button type="button" className="link" title={`Go to parents: ${parentNames.join(" and ")}`} onClick={() => onSelect(father.id)}>
            {parentNames.join(" and ")}
          </button>
        ) : (
          <span className="muted">None recorded</span>
        )}
      </div>
      <div className="family-row">
        <span className="family-caption">Spouse</span>
        {family.spouse ? (
          <button type="button" className="link" onClick={() => onSelect(family.spouse!.id)}>
            {family.spouse.display_name || "(unnamed)"}
            {lifeSpan(family.spouse.birth, family.spouse.death) && <span className="years"> {lifeSpan(family.spouse.birth, family.spouse.death)}</span>}
          </button>
        ) : (
          <span className="muted">None recorded</span>
        )}
        {detail.spouses.length > 1 && (
          <select
            aria-label={modern ? `Spouses of ${personName} · ${detail.spouses.length}` : `⚭ ▾ ${detail.spouses.length}`}
            value={shown?.relationship_id}
            onChange={(event) => onShowSpouse(Number(event.target.value))}
          >
            {detail.spouses.map((entry) => (
              <option key={entry.relationship_id} value={entry.relationship_id}>
                {entry.person.display_name || "(unnamed)"}
              </option>
            ))}
          </select>
        )}
      </div>
      <div className="family-children">
        <span className="family-caption">{modern ? `Children ${family.children.length}` : `Children: ${family.children.length}`}</span>
        {family.children.length === 0 ? (
          <p className="muted">No children recorded for this couple.</p>
        ) : (
          <ul>
            {family.children.map((child) => (
              <li key={child.id}>
                <button type="button" className="link" onClick={() => onSelect(child.id)}>
                  {child.display_name || "(unnamed)"}
                </button>{" "}
                <span className="years">{lifeSpan(child.birth, child.death)}</span>
              </li>
            ))}
          </ul>
        )}
      </div>
    </section>
  );
}
