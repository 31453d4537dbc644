// A modal dialog, open while it is mounted. Escape asks the owner to close
// it (the owner decides); focus goes back to where it was on closing. Enter
// in a one-line field presses the dialog's `type="submit"` button.
import { useId, type ReactNode, type RefObject } from "react";
import { defaultActionFor } from "./dialogDefaultAction";
import { Icon } from "./Icon";
import { useIsModernInterface } from "./interface";
import { useModalDialog } from "./useModalDialog";

export interface DialogProps {
  title: ReactNode;
  onClose: () => void;
  /** Adds the class "dialog-" followed by the size. */
  size?: string;
  children?: ReactNode;
  /** Where the keyboard starts, when not the first field. */
  focusOnOpen?: RefObject<HTMLElement | null>;
}

export function Dialog({ title, onClose, size, children, focusOnOpen }: DialogProps) {
  const modern = useIsModernInterface();
  const { dialog, close } = useModalDialog(onClose, focusOnOpen);
  const titleId = useId();

  return (
    <dialog
      ref={dialog}
      className={size ? `dialog dialog-${size}` : "dialog"}
      aria-labelledby={titleId}
      onKeyDown={(event) => {
        if (event.key === "Escape") {
          // A dialog opened from this one is inside it in the page's tree:
          // its Escape closes it alone, not the dialog under it as well.
          event.preventDefault();
          event.stopPropagation();
          close();
          return;
        }
        const action = defaultActionFor(event.nativeEvent, dialog.current);
        if (action) {
          event.preventDefault();
          action.click();
        }
      }}
    >
      <header className="dialog-head">
        <h2 id={titleId}>{title}</h2>
        <button type="button" className="dialog-close" aria-label="Close dialog" title="Close (Escape)" onClick={() => close()}>
          {modern ? <Icon name="close" /> : "×"}
        </button>
      </header>
      <div className="dialog-body">{children}</div>
    </dialog>
  );
}
