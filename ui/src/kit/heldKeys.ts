// The keys typed while a dialog is on its way. A person who opens a dialog
// from the keyboard types what it asks for at once; until the dialog's
// field is there, the keys are taken from the page (so none runs a
// shortcut or lands in a field under the dialog) and the text they make is
// kept, then typed into the field the dialog starts in. Enter is dropped:
// nothing half-drawn may be submitted. Escape gives up the dialog.

export interface KeyHold {
  /**
   * Types the held text into the focused element when it is a field of the
   * top dialog to type into, or drops it; the keys reach the page again.
   */
  handOver: () => void;
  /** Drops the held text; the keys reach the page again. */
  release: () => void;
}

/** Input types whose value is the text typed into them. */
const TYPED_INPUTS = new Set(["text", "search", "url", "email", "tel", "password"]);

function typedField(element: Element | null): HTMLInputElement | HTMLTextAreaElement | null {
  if (element instanceof HTMLTextAreaElement) return element;
  if (element instanceof HTMLInputElement && TYPED_INPUTS.has(element.type)) return element;
  return null;
}

function withModifier(press: KeyboardEvent): boolean {
  return press.ctrlKey || press.metaKey || press.altKey;
}

/**
 * Puts `text` in where the field's selection is and tells the field's owner
 * as typing would: the value set past the owner's own setter (React keeps
 * its own copy there), then an `input` event.
 */
function typeInto(field: HTMLInputElement | HTMLTextAreaElement, text: string) {
  const { value } = field;
  const start = field.selectionStart ?? value.length;
  const end = field.selectionEnd ?? value.length;
  const setValue = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), "value")?.set;
  setValue?.call(field, value.slice(0, start) + text + value.slice(end));
  if (field.selectionStart !== null) field.setSelectionRange(start + text.length, start + text.length);
  field.dispatchEvent(new Event("input", { bubbles: true }));
}

/** Takes every key press of the window from now on, until the hand-over or the release. */
export function holdKeys(onEscape: () => void): KeyHold {
  let text = "";
  // First in the window's capture phase: no page handler sees the key.
  const onKey = (press: KeyboardEvent) => {
    press.preventDefault();
    press.stopImmediatePropagation();
    if (press.key === "Escape") return onEscape();
    if (press.isComposing || withModifier(press)) return;
    if (press.key === "Backspace") text = text.slice(0, -1);
    // One character (a letter beyond the basic plane is two code units).
    else if ([...press.key].length === 1) text += press.key;
  };
  window.addEventListener("keydown", onKey, true);
  const release = () => {
    text = "";
    window.removeEventListener("keydown", onKey, true);
  };
  const handOver = () => {
    const held = text;
    release();
    const field = typedField(document.activeElement);
    const dialogs = document.querySelectorAll("dialog[open]");
    const top = dialogs[dialogs.length - 1];
    if (held && field && top && field.closest("dialog") === top && !field.readOnly && !field.disabled) typeInto(field, held);
  };
  return { handOver, release };
}
