// The "Add ▾" menu of the People workspace: a father or mother while the
// preferred parent set has room for one, a spouse or child of the selected
// person, or a person unrelated to anyone.
import { MenuButton } from "../../kit/MenuButton";
import { canAddParent, preferredParentSet } from "../../people/relationshipLabels";
import type { EditedPerson } from "../person/editedPerson";
import type { RelativeRole } from "./attachRequest";

export function AddRelativeMenu({ person, onAdd, label = "Add ▾" }: { person: EditedPerson | null; onAdd: (role: RelativeRole) => void; label?: string }) {
  const parents = person ? preferredParentSet(person.parents) : [];
  return (
    <MenuButton
      label={label}
      title="Add person"
      items={[
        { label: "Add Father…", disabled: !person || !canAddParent(parents, "father"), run: () => onAdd("father") },
        { label: "Add Mother…", disabled: !person || !canAddParent(parents, "mother"), run: () => onAdd("mother") },
        { label: "Add Spouse…", disabled: !person, run: () => onAdd("spouse") },
        { label: "Add Child…", disabled: !person, run: () => onAdd("child") },
        "separator",
        { label: "Add Unrelated Person…", run: () => onAdd("unrelated") },
      ]}
    />
  );
}
