// A dialog opened while its code is still coming. Its frame is drawn with
// the command, so the keyboard leaves the page at once; the keys typed
// meanwhile are held and typed into the dialog's first field once it is
// drawn there, as if they had come a moment later.
import { Suspense, useEffect, useEffectEvent, useLayoutEffect, useRef, type ReactNode, type RefObject } from "react";
import { Dialog } from "./Dialog";
import { holdKeys, type KeyHold } from "./heldKeys";

export interface LoadingDialogProps {
  /** The title of the dialog that is coming, when it is known before its code. */
  title?: string;
  onClose: () => void;
  /** The dialog, which suspends until its code is in. */
  children: ReactNode;
}

function Frame({ title, onClose }: { title?: string; onClose: () => void }) {
  const busy = useRef<HTMLParagraphElement>(null);
  return (
    <Dialog title={title ?? "Please wait"} onClose={onClose} focusOnOpen={busy}>
      <p ref={busy} tabIndex={-1} role="status" aria-busy="true" className="dialog-loading">
        Loading…
      </p>
    </Dialog>
  );
}

function HandOver({ hold }: { hold: RefObject<KeyHold | null> }) {
  // Its effect runs after those of the dialog drawn before it, which put the
  // focus in the dialog's first field. The text goes in a moment later, as
  // an event of its own: React draws no change during its own commit, and
  // would put the controlled field's old value back meanwhile.
  useEffect(() => queueMicrotask(() => hold.current?.handOver()), [hold]);
  return null;
}

export function LoadingDialog({ title, onClose, children }: LoadingDialogProps) {
  const hold = useRef<KeyHold | null>(null);
  const close = useEffectEvent(() => onClose());
  // At the commit that draws the frame, before any later key press.
  useLayoutEffect(() => {
    const held = holdKeys(close);
    hold.current = held;
    return () => {
      held.release();
      hold.current = null;
    };
  }, []);
  return (
    <Suspense fallback={<Frame title={title} onClose={onClose} />}>
      {children}
      <HandOver hold={hold} />
    </Suspense>
  );
}
