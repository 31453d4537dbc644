// The "Add ▾" menu of the People workspace: a father or mother while the
// preferred parent set has room for one, a spouse or child of the selected
// person, or a person unrelated to anyone. A tree that cannot be edited
// offers every item disabled.
import { MenuButton } from "../../kit/MenuButton";
import { canAddParent, preferredParentSet } from "../../persons/relationshipLabels";
import type { EditedPerson } from "../person/editedPerson";
import type { RelativeRole } from "./attachRequest";

export function AddRelativeMenu(props: { person: EditedPerson | null; onAdd: (role: RelativeRole) => void; label?: string; readOnly?: boolean }) {
  const { person, onAdd, label = "Add ▾", readOnly = false } = props;
  const parents = person ? preferredParentSet(person.parents) : [];
  const noPerson = readOnly || !person;
  return (
    <MenuButton
      label={label}
      title="Add person"
      items={[
        { label: "Add Father…", disabled: noPerson || !canAddParent(parents, "father"), run: () => onAdd("father") },
        { label: "Add Mother…", disabled: noPerson || !canAddParent(parents, "mother"), run: () => onAdd("mother") },
        { label: "Add Spouse…", disabled: noPerson, run: () => onAdd("spouse") },
        { label: "Add Child…", disabled: noPerson, run: () => onAdd("child") },
        "separator",
        { label: "Add Unrelated Person…", disabled: readOnly, run: () => onAdd("unrelated") },
      ]}
    />
  );
}
