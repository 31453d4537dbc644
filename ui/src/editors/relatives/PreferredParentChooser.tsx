// The choice of a person's preferred parent set, by the parents' names. The
// family link table and the People family pane both show it; choosing a set
// is one undoable step.
import { invoke } from "../../api/bridge";
import { Icon } from "../../kit/Icon";
import type { EditedRelative } from "../person/editedPerson";
import { parentSetName, parentSets } from "./familyLinks";

export interface PreferredParentChooserProps {
  person: { id: number; parents: readonly EditedRelative[] };
  modern?: boolean;
  disabled?: boolean;
  /** Runs the change the way the caller reports its errors and refreshes. */
  run: (call: Promise<unknown>) => void;
}

const PAIR_RULE = "Preferred parents must be set as pair.";

export function PreferredParentChooser({ person, modern, disabled, run }: PreferredParentChooserProps) {
  const sets = parentSets(person.parents);
  if (sets.length === 0) return null;
  const preferredSet = sets.find((set) => set.preferred);
  return (
    <label className="preferred-parents" title={modern ? PAIR_RULE : undefined}>
      {modern ? (
        <>
          <Icon name="star" /> Preferred parents{" "}
        </>
      ) : (
        `${PAIR_RULE} `
      )}
      <select
        aria-label="Preferred parent set"
        value={preferredSet?.id ?? ""}
        disabled={disabled}
        onChange={(event) =>
          run(invoke("update_child_link", { childId: person.id, relationshipId: Number(event.target.value), fatherNature: null, motherNature: null, childOrder: null, preferred: true }))
        }
      >
        {!preferredSet && (
          <option value="" disabled>
            Choose preferred parents…
          </option>
        )}
        {sets.map((set) => (
          <option key={set.id} value={set.id}>
            {parentSetName(set.parents, "") + (set.parents.length === 1 ? " and [No Spouse Entered]" : "")}
          </option>
        ))}
      </select>
    </label>
  );
}
