// Deleting a person from the People workspace. The back end refuses a plain
// delete of a person with many linked records so that the page can confirm
// first; once the user has confirmed, that one refusal is answered with the
// forced delete. Any other failure (a file error, a poisoned state, a person
// that no longer exists) is reported as it is and never widened into a
// forced delete.
import { deletePerson, forceDeletePerson } from "../../api/commands";
import { errorText } from "../../api/errorText";

const STILL_LINKED = /^person has \d+ linked records\b.*confirm in the UI first$/s;

/** Whether a delete refusal is the back end's "still linked" answer. */
export function isStillLinkedRefusal(text: string): boolean {
  return STILL_LINKED.test(text.trim());
}

export function deleteConfirmation(name: string): string {
  return `Delete ${name}? Linked facts, notes, citations, and media links are removed. Undo with Ctrl+Z.`;
}

/** Deletes a confirmed person; rejects with the error text to show. */
export async function deleteConfirmedPerson(id: number): Promise<void> {
  try {
    await deletePerson({ id });
  } catch (failure) {
    const text = errorText(failure);
    if (!isStillLinkedRefusal(text)) throw text;
    await forceDeletePerson({ id });
  }
}
