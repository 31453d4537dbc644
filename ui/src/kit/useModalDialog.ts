// The behaviour every modal <dialog> of the page shares: shown modally while
// mounted, Escape (the browser's "cancel") asks the owner to close it rather
// than closing it behind the owner's back, Tab goes round inside it, and
// focus returns on unmount to whatever had it before. The keyboard starts in
// the dialog's first field, so typing goes where the dialog asks for it and
// Enter never lands on the close button.
import { useEffect, useEffectEvent, useRef, type RefObject } from "react";
import { wrapTab } from "./focusWrap";

export interface ModalDialog {
  dialog: RefObject<HTMLDialogElement | null>;
  /** Always calls the newest `onClose` the owner rendered with. */
  close: () => void;
}

export function useModalDialog(onClose: () => void, focusOnOpen?: RefObject<HTMLElement | null>): ModalDialog {
  const dialog = useRef<HTMLDialogElement>(null);
  const latestClose = useRef(onClose);
  latestClose.current = onClose;
  const close = useRef(() => latestClose.current()).current;

  // The dialog opens once per mount; the focus target is a ref read then.
  const focusFirst = useEffectEvent((element: HTMLDialogElement) => (focusOnOpen?.current ?? firstField(element))?.focus());
  useEffect(() => {
    const element = dialog.current;
    if (!element) return;
    const hadFocus = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    if (typeof element.showModal === "function" && !element.open) element.showModal();
    else element.setAttribute("open", "");
    focusFirst(element);
    const onCancel = (event: Event) => {
      event.preventDefault();
      latestClose.current();
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (wrapTab(event, element)) event.preventDefault();
    };
    element.addEventListener("cancel", onCancel);
    element.addEventListener("keydown", onKeyDown);
    return () => {
      element.removeEventListener("cancel", onCancel);
      element.removeEventListener("keydown", onKeyDown);
      if (typeof element.close === "function" && element.open) element.close();
      hadFocus?.focus();
    };
  }, []);

  return { dialog, close };
}

/**
 * Where the keyboard starts: the first field to type into (a choice such as
 * a row of radio buttons often comes first, and the text after it is what
 * the dialog asks for), else the first field of any kind.
 */
function firstField(dialog: HTMLDialogElement): HTMLElement | null {
  const fields = Array.from(dialog.querySelectorAll<HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement>("input:not([type=hidden]), select, textarea")).filter(
    (field) => !field.disabled && !field.closest("[hidden]"),
  );
  const typed = fields.find((field) => field instanceof HTMLTextAreaElement || (field instanceof HTMLInputElement && !NOT_TYPED.has(field.type)));
  return typed ?? fields[0] ?? null;
}

const NOT_TYPED = new Set(["radio", "checkbox", "button", "submit", "reset", "file", "range", "color", "image"]);
