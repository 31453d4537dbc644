// Every script error and unhandled promise rejection of the page goes to
// the back end as a report; whether anything leaves the machine, and what
// is scrubbed first, the back end decides under the user's consent. The
// page's own handling of the events is left as it is, and a report that
// fails is dropped without a trace, so reporting can never loop.
import { backendAvailable, invoke } from "../api/bridge";

export interface UiErrorReport {
  message: string;
  stack: string | null;
}

/** An error object as its class name and message; anything else as text. */
export function errorReport(value: unknown): UiErrorReport {
  if (value instanceof Error) {
    const className = value.constructor?.name || value.name;
    return { message: `${className}: ${value.message}`, stack: value.stack ?? null };
  }
  return { message: String(value), stack: null };
}

export function reportUiError(value: unknown): void {
  if (!backendAvailable) return;
  try {
    void invoke("report_ui_error", { ...errorReport(value) }).catch(() => {});
  } catch {
    // As above: a report never raises a new error.
  }
}

const installed = new WeakSet<EventTarget>();

/** Listens for the page's errors once; a second call does nothing. */
export function installErrorHook(target: Window = window): void {
  if (installed.has(target)) return;
  installed.add(target);
  target.addEventListener("error", (event: ErrorEvent) => {
    reportUiError(event.error ?? event.message);
  });
  target.addEventListener("unhandledrejection", (event: PromiseRejectionEvent) => {
    reportUiError(event.reason);
  });
}
