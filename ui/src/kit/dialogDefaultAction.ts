// Enter in a one-line field of a dialog does what the dialog is for, as it
// does in a form: the dialog's default button (its `type="submit"` button)
// is pressed. A form in the dialog submits itself, so only fields outside
// a form are taken here. Enter stays with the field when the field used it
// (a date or place check, a suggestion taken), in a text area (a new line),
// while a combo box's list is open (the list's choice), and the button is
// left alone while it is disabled.

/** Input types that hold one line of text, where Enter has no other use. */
const ONE_LINE = new Set(["text", "search", "url", "email", "tel", "password", "number", "date", "month", "week", "time", "datetime-local"]);

/** The enabled default button that this key press should press, or null. */
export function defaultActionFor(press: KeyboardEvent, dialog: HTMLDialogElement | null): HTMLButtonElement | null {
  if (press.key !== "Enter" || press.defaultPrevented || press.isComposing || !dialog) return null;
  if (press.altKey || press.ctrlKey || press.metaKey || press.shiftKey) return null;
  const field = press.target;
  if (!(field instanceof HTMLInputElement) || !ONE_LINE.has(field.type) || field.form) return null;
  if (field.closest("dialog") !== dialog || field.getAttribute("aria-expanded") === "true") return null;
  const button = Array.from(dialog.querySelectorAll<HTMLButtonElement>("button[type=submit]")).find(
    (candidate) => candidate.closest("dialog") === dialog && !candidate.form,
  );
  return button && !button.disabled ? button : null;
}
