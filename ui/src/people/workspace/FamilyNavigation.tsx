// The family of the current person as a row of ways to move: the children
// of the shown couple on the left, the person in the middle, the shown
// spouse and the parents on the right. Going to a relative makes them the
// current person; showing another spouse only changes the couple on show.
import { MenuButton, type MenuButtonItem } from "../../kit/MenuButton";
import { canAddParent, parentRole, parentsMaleFirst, preferredParentSet } from "../../persons/relationshipLabels";
import type { PersonSummary } from "../../persons/personTypes";
import { shownFamily, type WorkspaceDetail } from "./personDetail";

export type NavigationAdd = "father" | "mother" | "spouse" | "child";

export interface FamilyNavigationProps {
  detail: WorkspaceDetail;
  name: string;
  spouseRel: number | null;
  readOnly: boolean;
  onSelect: (id: number) => void;
  onShowSpouse: (relationshipId: number) => void;
  onAdd: (role: NavigationAdd) => void;
  onSpouseOrder: () => void;
}

const nameOf = (person: PersonSummary) => person.display_name || "(unnamed)";

export function FamilyNavigation(props: FamilyNavigationProps) {
  const { detail, readOnly, onSelect, onAdd } = props;
  const family = shownFamily(detail, props.spouseRel);
  const shown = detail.spouses.find((entry) => entry.relationship_id === props.spouseRel) ?? detail.spouses[0];
  const parents = parentsMaleFirst(preferredParentSet(detail.parents));
  const addItem = (label: string, role: NavigationAdd): MenuButtonItem => ({ label, disabled: readOnly, run: () => onAdd(role) });

  const childItems: MenuButtonItem[] = family.children.map((child) => ({ label: nameOf(child), run: () => onSelect(child.id) }));
  if (childItems.length > 0) childItems.push("separator");
  childItems.push(addItem("Add Child…", "child"));

  const spouseItems: MenuButtonItem[] = detail.spouses.map((entry) =>
    entry === shown
      ? { label: `Go to ${nameOf(entry.person)}`, run: () => onSelect(entry.person.id) }
      : { label: `Show ${nameOf(entry.person)}`, run: () => props.onShowSpouse(entry.relationship_id) },
  );
  if (spouseItems.length > 0) spouseItems.push("separator");
  spouseItems.push(addItem("Add Spouse…", "spouse"), {
    label: "Set Spouse Order…",
    disabled: readOnly || detail.spouses.length < 2,
    run: props.onSpouseOrder,
  });

  const addParent = (role: "father" | "mother", text: string) =>
    !readOnly &&
    canAddParent(parents, role) && (
      <button type="button" className="family-nav-add" onClick={() => onAdd(role)}>
        {text}
      </button>
    );

  return (
    <nav className="family-nav" aria-label="Family of the current person">
      <MenuButton
        label={family.children.length > 0 ? `Children (${family.children.length}) ▾` : "Add Child… ▾"}
        items={childItems}
      />
      <strong className="family-nav-current">{props.name}</strong>
      <MenuButton
        label={
          shown ? (
            <>
              <span className="family-nav-name">{nameOf(shown.person)}</span> ▾
            </>
          ) : (
            "Add Spouse… ▾"
          )
        }
        items={spouseItems}
      />
      <span className="family-nav-parents">
        {addParent("father", "Add Father…")}
        {parents.map((entry) => (
          <button
            key={entry.person.id}
            type="button"
            title={`Go to ${nameOf(entry.person)} (${parentRole(entry.person.sex)})`}
            onClick={() => onSelect(entry.person.id)}
          >
            {nameOf(entry.person)}
          </button>
        ))}
        {addParent("mother", "Add Mother…")}
      </span>
    </nav>
  );
}
