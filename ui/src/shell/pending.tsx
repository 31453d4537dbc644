// Stand-ins for the kit's dialog and error banner, in the form the shell
// calls them, until the kit's own take their place.
import { useEffect, useRef, type ReactNode } from "react";

export function ErrorBanner({ error, onDismiss, children }: { error: string | null; onDismiss?: () => void; children?: ReactNode }) {
  if (error)
    return (
      <div className="error" role="alert">
        <span>{error}</span>
        {onDismiss && (
          <button type="button" aria-label="Dismiss message" title="Dismiss" onClick={onDismiss}>
            ×
          </button>
        )}
      </div>
    );
  if (children) return <p className="hint" role="status">{children}</p>;
  return null;
}

export function Dialog({ title, onClose, size, children }: { title: string; onClose: () => void; size?: string; children: ReactNode }) {
  const ref = useRef<HTMLDialogElement>(null);
  useEffect(() => {
    const dialog = ref.current;
    const before = document.activeElement;
    if (dialog && !dialog.open) dialog.showModal?.() ?? dialog.setAttribute("open", "");
    return () => {
      dialog?.close?.();
      if (before instanceof HTMLElement && before.isConnected) before.focus();
    };
  }, []);
  return (
    <dialog
      ref={ref}
      className={size ? `dialog dialog-${size}` : "dialog"}
      aria-label={title}
      onCancel={(event) => {
        event.preventDefault();
        onClose();
      }}
    >
      <header className="dialog-head">
        <h2>{title}</h2>
        <button type="button" aria-label="Close dialog" title="Close (Escape)" onClick={onClose}>
          ×
        </button>
      </header>
      <div className="dialog-body">{children}</div>
    </dialog>
  );
}
