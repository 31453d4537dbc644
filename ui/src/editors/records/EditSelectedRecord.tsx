// What the shell's Edit Person and Edit Relationship commands open for the
// selected person: the person, or the couple on show (the first of the
// person's couples when none is named or it is not theirs).
import { useCommandQuery } from "../../api/hooks";
import { Dialog } from "../../kit/Dialog";
import { ErrorBanner } from "../../kit/ErrorBanner";
import type { EditedPerson } from "../person/editedPerson";
import { EditRecordDialog, type EditRecordDialogProps } from "./EditRecordDialog";

const NO_COUPLE = "This person has no spouse or partner yet. Add one first, then edit the relationship.";

export interface EditSelectedRecordProps extends Omit<EditRecordDialogProps, "record"> {
  kind: "person" | "relationship";
  personId: number;
  /** The couple on show, when a screen names one. */
  relationshipId?: number | null;
}

export function EditSelectedRecord({ kind, personId, relationshipId = null, ...rest }: EditSelectedRecordProps) {
  const person = useCommandQuery<EditedPerson>("get_person", { id: personId }, rest.revision, kind === "relationship");
  if (kind === "person") return <EditRecordDialog record={{ kind, id: personId }} {...rest} />;
  const spouses = person.data?.spouses ?? [];
  const coupleId = (spouses.find((spouse) => spouse.relationship_id === relationshipId) ?? spouses[0])?.relationship_id ?? null;
  if (coupleId !== null) return <EditRecordDialog record={{ kind, id: coupleId }} {...rest} />;
  return (
    <Dialog title="Edit Relationship" onClose={rest.onClose}>
      <ErrorBanner error={person.error ?? (person.data ? NO_COUPLE : null)} />
      <div className="dialog-actions">
        <button type="button" onClick={rest.onClose}>
          Close
        </button>
      </div>
    </Dialog>
  );
}
