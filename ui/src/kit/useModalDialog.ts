// The behaviour every modal <dialog> of the page shares: shown modally while
// mounted, Escape (the browser's "cancel") asks the owner to close it rather
// than closing it behind the owner's back, and focus returns on unmount to
// whatever had it before.
import { useEffect, useEffectEvent, useRef, type RefObject } from "react";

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
  const focusFirst = useEffectEvent(() => focusOnOpen?.current?.focus());
  useEffect(() => {
    const element = dialog.current;
    if (!element) return;
    const hadFocus = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    if (typeof element.showModal === "function" && !element.open) element.showModal();
    else element.setAttribute("open", "");
    focusFirst();
    const onCancel = (event: Event) => {
      event.preventDefault();
      latestClose.current();
    };
    element.addEventListener("cancel", onCancel);
    return () => {
      element.removeEventListener("cancel", onCancel);
      if (typeof element.close === "function" && element.open) element.close();
      hadFocus?.focus();
    };
  }, []);

  return { dialog, close };
}
