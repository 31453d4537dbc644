// The program's own question before a person is deleted, shared by the
// People workspace and the person profile so both ask in the same words.
import { Dialog } from "../../kit/Dialog";
import { deleteConfirmation } from "./deletePerson";

export function DeletePersonDialog({ name, onCancel, onConfirm }: { name: string; onCancel: () => void; onConfirm: () => void }) {
  return (
    <Dialog title="Delete Person" onClose={onCancel}>
      <p>{deleteConfirmation(name)}</p>
      <div className="dialog-actions">
        <button type="button" onClick={onCancel}>
          Cancel
        </button>
        <button type="button" onClick={onConfirm}>
          Delete
        </button>
      </div>
    </Dialog>
  );
}
