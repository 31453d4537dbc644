// Small stand-ins for the shared front-end pieces the shell is built on (the
// bridge's event subscriptions and data hooks, the preferences store, the
// kit's dialog and error banner). They keep the shell's calls in their final
// form; each is replaced by the shared piece when that lands.
import { useCallback, useEffect, useRef, useState, useSyncExternalStore, type ReactNode } from "react";
import { invoke, listen, windowSession } from "../api/bridge";

export type Unsubscribe = () => void;

export const backendAvailable = true;

let label = "main";
void windowSession().then(
  (session) => (label = session.label),
  () => {},
);

export function currentWindowLabel(): string {
  return label;
}

function subscribe<T>(event: string, handler: (payload: T) => void): Promise<Unsubscribe> {
  return Promise.resolve(listen<T>(event, handler));
}

export function listenTreeChanged(callback: () => void): Promise<Unsubscribe> {
  return subscribe<{ windows?: string[] } | null>("tree-changed", (payload) => {
    const windows = payload?.windows;
    if (!Array.isArray(windows) || windows.includes(currentWindowLabel())) callback();
  });
}

export function listenWindowsChanged(callback: () => void): Promise<Unsubscribe> {
  return subscribe("windows-changed", () => callback());
}

export function listenMenuCommand(callback: (id: string) => void): Promise<Unsubscribe> {
  return subscribe<{ window?: string; id?: string } | null>("menu-command", (payload) => {
    if (payload && payload.window === currentWindowLabel() && typeof payload.id === "string") callback(payload.id);
  });
}

export function listenOpenError(callback: () => void): Promise<Unsubscribe> {
  return subscribe("open-error", () => callback());
}

function errorText(error: unknown): string {
  return typeof error === "string" ? error : error instanceof Error ? error.message : String(error);
}

export interface QueryState<T> {
  data: T | null;
  error: string | null;
  loading: boolean;
  refresh: () => void;
}

export function useCommandQuery<T>(command: string, args: Record<string, unknown> = {}, revision = 0, enabled = true): QueryState<T> {
  const argText = JSON.stringify(args);
  const key = command + argText;
  const [state, setState] = useState<{ data: T | null; error: string | null; loading: boolean }>({
    data: null,
    error: null,
    loading: false,
  });
  const [counter, setCounter] = useState(0);
  const lastKey = useRef<string | null>(null);
  useEffect(() => {
    let current = true;
    const keyChanged = lastKey.current !== key;
    lastKey.current = key;
    if (!enabled) {
      setState({ data: null, error: null, loading: false });
      return;
    }
    setState((old) => ({ data: keyChanged ? null : old.data, error: null, loading: true }));
    invoke(command, JSON.parse(argText) as Record<string, unknown>).then(
      (data) => current && setState({ data: data as T, error: null, loading: false }),
      (error: unknown) => current && setState((old) => ({ data: old.data, error: errorText(error), loading: false })),
    );
    return () => {
      current = false;
    };
  }, [key, command, argText, revision, counter, enabled]);
  const refresh = useCallback(() => setCounter((n) => n + 1), []);
  return { ...state, refresh };
}

export interface ActionState {
  run: <T>(task: () => Promise<T>) => Promise<T | undefined>;
  error: string | null;
  busy: boolean;
  clearError: () => void;
}

export function useCommandAction(onSuccess?: () => void): ActionState {
  const generation = useRef(0);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const success = useRef(onSuccess);
  success.current = onSuccess;
  useEffect(() => {
    const mine = ++generation.current;
    return () => {
      if (generation.current === mine) generation.current += 1;
    };
  }, []);
  const run = useCallback(async <T,>(task: () => Promise<T>): Promise<T | undefined> => {
    const mine = generation.current;
    setBusy(true);
    setError(null);
    try {
      const result = await task();
      if (generation.current !== mine) return undefined;
      success.current?.();
      return result;
    } catch (failure) {
      if (generation.current === mine) setError(errorText(failure));
      return undefined;
    } finally {
      if (generation.current === mine) setBusy(false);
    }
  }, []);
  const clearError = useCallback(() => setError(null), []);
  return { run, error, busy, clearError };
}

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
