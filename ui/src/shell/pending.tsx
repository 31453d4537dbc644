// Small stand-ins for the shared front-end pieces the shell is built on (the
// preferences store, the theme, the error hook, the kit's dialog and error
// banner). They keep the shell's calls in their final
// form; each is replaced by the shared piece when that lands.
import { useEffect, useRef, useSyncExternalStore, type ReactNode } from "react";
import { invoke } from "../api/bridge";

// --- preferences -----------------------------------------------------------

const DEFAULTS: Record<string, unknown> = {
  "general.theme": "system",
  "general.interface": "modern",
  "general.interfaceDensity": "comfortable",
  "general.defaultWorkspace": "last",
};

let stored: Record<string, unknown> = {};
let version = 0;
const listeners = new Set<() => void>();
const announce = () => {
  version += 1;
  listeners.forEach((listener) => listener());
};

export function getPreference(key: string): unknown {
  return stored[key] ?? DEFAULTS[key];
}

export async function loadUserPreferences(): Promise<void> {
  const values = (await invoke("user_preferences")) as Record<string, unknown> | null;
  stored = { ...(values ?? {}) };
  announce();
}

export async function setPreferences(changes: Record<string, unknown>): Promise<void> {
  await invoke("set_user_preferences", { values: changes });
  stored = { ...stored, ...changes };
  announce();
}

export function loadTreePreferences(): Promise<void> {
  return Promise.resolve();
}

export function clearTreePreferences(): void {}

export function usePreferencesVersion(): number {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => version,
  );
}

export function applyTheme(theme: string): void {
  const dark = theme === "dark" || theme === "slate" || theme === "contrast-dark" ||
    (theme === "system" && globalThis.matchMedia?.("(prefers-color-scheme: dark)").matches === true);
  document.documentElement.dataset.theme = dark ? "dark" : "light";
  const variant = { sepia: "sepia", slate: "slate", contrast: "contrast", "contrast-dark": "contrast" }[theme];
  if (variant) document.documentElement.dataset.themeVariant = variant;
  else delete document.documentElement.dataset.themeVariant;
}

export function installErrorHook(): void {}

// --- kit -------------------------------------------------------------------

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
