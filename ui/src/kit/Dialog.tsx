// A modal dialog, open while it is mounted. Escape asks the owner to close
// it (the owner decides); focus goes back to where it was on closing.
import { useEffect, useId, useRef, type ReactNode } from "react";
import { Icon } from "./Icon";
import { useIsModernInterface } from "./interface";

export interface DialogProps {
  title: ReactNode;
  onClose: () => void;
  /** Adds the class "dialog-" followed by the size. */
  size?: string;
  children?: ReactNode;
}

export function Dialog({ title, onClose, size, children }: DialogProps) {
  const modern = useIsModernInterface();
  const dialog = useRef<HTMLDialogElement>(null);
  const close = useRef(onClose);
  close.current = onClose;
  const titleId = useId();

  useEffect(() => {
    const element = dialog.current;
    if (!element) return;
    const hadFocus = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    if (typeof element.showModal === "function" && !element.open) element.showModal();
    else element.setAttribute("open", "");
    const onCancel = (event: Event) => {
      event.preventDefault();
      close.current();
    };
    element.addEventListener("cancel", onCancel);
    return () => {
      element.removeEventListener("cancel", onCancel);
      if (typeof element.close === "function" && element.open) element.close();
      hadFocus?.focus();
    };
  }, []);

  return (
    <dialog
      ref={dialog}
      className={size ? `dialog dialog-${size}` : "dialog"}
      aria-labelledby={titleId}
      onKeyDown={(event) => {
        if (event.key === "Escape") {
          event.preventDefault();
          close.current();
        }
      }}
    >
      <header className="dialog-head">
        <h2 id={titleId}>{title}</h2>
        <button type="button" className="dialog-close" aria-label="Close dialog" title="Close (Escape)" onClick={() => close.current()}>
          {modern ? <Icon name="close" /> : "×"}
        </button>
      </header>
      <div className="dialog-body">{children}</div>
    </dialog>
  );
}
