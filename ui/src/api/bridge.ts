// The one way the page reaches the back end: `invoke` calls a command,
// `listen` follows an event. The page first opens its window with the server
// and names it by the window token on every request after that.
//
// A command answers 200 with its JSON result (or, for a binary result, the
// bytes), 422 with its error text as a JSON string, 404 for an unknown name.
// An argument that is a byte buffer travels as the request body, the other
// arguments then in the `Quorvel-Args` header.
//
// The calls go through a transport, chosen by the page's origin: in a
// native window (the program's own scheme, "quorvel://localhost/") the same
// requests reach the web view's host, which knows the window by its view
// and evaluates events into the page; in a browser the program's own web
// host, with its window token and event stream; none under the development
// server (there is no back end behind it); and an in-memory one that unit
// tests install (fakeBackend.ts).

/** The page's window, as the server opened it. */
export interface WindowSession {
  label: string;
  token: string;
}

/** Stops following an event. */
export type Unsubscribe = () => void;

/** What carries commands and events between the page and a back end. */
export interface BridgeTransport {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  /** Resolves once the subscription is registered. */
  listen(event: string, handler: (payload: unknown) => void): Promise<Unsubscribe>;
  /** This window's label once the back end has named it. */
  windowLabel(): string | undefined;
}

/** The text `invoke` rejects with when the page runs without a back end. */
export const NO_BACKEND_TEXT =
  "No desktop back end was detected. Run the Quorvel desktop application instead of the browser development server.";

let session: Promise<WindowSession> | undefined;
let sessionLabel: string | undefined;

const TOKEN_KEY = "quorvel-window-token";

// The window this page belongs to: the one named in its address (a window
// the program opened for it), else the one it had before a reload.
function knownToken(): string | null {
  const fromAddress = new URLSearchParams(globalThis.location?.search ?? "").get("window");
  if (fromAddress) return fromAddress;
  try {
    return globalThis.sessionStorage?.getItem(TOKEN_KEY) ?? null;
  } catch {
    return null;
  }
}

function remember(opened: WindowSession): void {
  try {
    globalThis.sessionStorage?.setItem(TOKEN_KEY, opened.token);
  } catch {
    // Without session storage a reload opens a new window instead.
  }
  // The page going away lets the window close unless it comes back.
  globalThis.addEventListener?.("pagehide", () => {
    navigator.sendBeacon?.(`/window/close?window=${encodeURIComponent(opened.token)}`);
  });
}

// The page of a native window never names its window: the host knows it.
async function openNativeWindow(): Promise<WindowSession> {
  const response = await fetch("/window", { method: "POST" });
  if (!response.ok) throw new Error(`The window could not be opened (${response.status})`);
  const opened = (await response.json()) as { label: string };
  sessionLabel = opened.label;
  return { label: opened.label, token: "" };
}

async function openWindow(): Promise<WindowSession> {
  if (isNativeWindow()) return openNativeWindow();
  const token = knownToken();
  const response = await fetch("/window", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(token ? { token } : {}),
  });
  if (!response.ok) throw new Error(`The window could not be opened (${response.status})`);
  const opened = (await response.json()) as WindowSession;
  sessionLabel = opened.label;
  remember(opened);
  return opened;
}

/** Opens this page's window once; every call after waits for it. */
export function windowSession(): Promise<WindowSession> {
  session ??= openWindow();
  return session;
}

// JSON with every character beyond ASCII escaped, so it can travel in a
// header.
function asciiJson(value: unknown): string {
  return JSON.stringify(value).replace(
    /[\u007f-\uffff]/g,
    (c) => "\\u" + c.charCodeAt(0).toString(16).padStart(4, "0"),
  );
}

// The text of a refused call: the JSON string the server sent, or its body.
async function refusal(response: Response): Promise<string> {
  const text = await response.text();
  try {
    const parsed: unknown = JSON.parse(text);
    return typeof parsed === "string" ? parsed : text;
  } catch {
    return text;
  }
}

async function httpInvoke(command: string, args: Record<string, unknown>): Promise<unknown> {
  const { token } = await windowSession();
  // A native window's page has no token: its host knows the window.
  const headers: Record<string, string> = token ? { "Quorvel-Window": token } : {};
  const byteKey = Object.keys(args).find((key) => args[key] instanceof Uint8Array);
  let body: BodyInit;
  if (byteKey === undefined) {
    headers["Content-Type"] = "application/json";
    body = JSON.stringify(args);
  } else {
    const rest = { ...args };
    delete rest[byteKey];
    headers["Content-Type"] = "application/octet-stream";
    headers["Quorvel-Args"] = asciiJson(rest);
    body = args[byteKey] as Uint8Array<ArrayBuffer>;
  }
  const response = await fetch(`/ipc/${encodeURIComponent(command)}`, { method: "POST", headers, body });
  if (!response.ok) throw await refusal(response);
  if (response.headers.get("Content-Type")?.startsWith("application/octet-stream"))
    return new Uint8Array(await response.arrayBuffer());
  return response.json();
}

let events: Promise<EventSource> | undefined;

async function httpListen(event: string, handler: (payload: unknown) => void): Promise<Unsubscribe> {
  events ??= windowSession().then(
    ({ token }) => new EventSource(`/events?window=${encodeURIComponent(token)}`),
  );
  const source = await events;
  // An event without data, or with data that is not JSON, reaches the
  // handler as null rather than as an exception in the event loop.
  const listener = (message: MessageEvent<string>) => {
    let payload: unknown = null;
    try {
      payload = message.data ? JSON.parse(message.data) : null;
    } catch {
      payload = null;
    }
    handler(payload);
  };
  source.addEventListener(event, listener as EventListener);
  return () => source.removeEventListener(event, listener as EventListener);
}

/** The program's own web host: `/window`, `/ipc/…` and `/events`. */
export const httpTransport: BridgeTransport = {
  invoke: httpInvoke,
  listen: httpListen,
  windowLabel: () => sessionLabel,
};

/** True when this page is shown by a native window of the program. */
export function isNativeWindow(): boolean {
  return globalThis.location?.protocol === "quorvel:";
}

type EventHandler = (payload: unknown) => void;
const nativeHandlers = new Map<string, Set<EventHandler>>();

/**
 * The native host's way into the page: it evaluates a call of this with an
 * event's name and payload. Only the host can reach it with an event meant
 * for this window; a handler's exception does not keep the others from it.
 */
function deliverNativeEvent(event: string, payload: unknown): void {
  for (const handler of [...(nativeHandlers.get(event) ?? [])]) {
    try {
      handler(payload ?? null);
    } catch (error) {
      console.error(error);
    }
  }
}

/**
 * Whether a part of the page listens for the event now: the native host
 * asks it for "drag-drop" as files come over the window, and declines the
 * drop where no page would take it.
 */
function listensForNativeEvent(event: string): boolean {
  return (nativeHandlers.get(event)?.size ?? 0) > 0;
}

async function nativeListen(event: string, handler: EventHandler): Promise<Unsubscribe> {
  let handlers = nativeHandlers.get(event);
  if (handlers === undefined) {
    handlers = new Set();
    nativeHandlers.set(event, handlers);
  }
  // Each subscription is its own, even when one handler subscribes twice.
  const own: EventHandler = (payload) => handler(payload);
  handlers.add(own);
  return () => {
    nativeHandlers.get(event)?.delete(own);
  };
}

/**
 * A native window of the program: the requests of the web host's bridge,
 * relative to the program's own scheme, and events evaluated into the page.
 */
export const nativeTransport: BridgeTransport = {
  invoke: httpInvoke,
  listen: nativeListen,
  windowLabel: () => sessionLabel,
};

// A built page is only ever served by the program itself; the development
// server has no back end behind it.
let transport: BridgeTransport | null = import.meta.env.PROD
  ? isNativeWindow()
    ? nativeTransport
    : httpTransport
  : null;

if (isNativeWindow()) {
  Object.assign(globalThis, { __quorvelEvent: deliverNativeEvent, __quorvelListens: listensForNativeEvent });
}

/** True when a back end answers this page's commands. */
export let backendAvailable = transport !== null;

/**
 * Puts another transport in place (the unit tests' in-memory back end), or
 * none, which makes the page behave as it does without a back end.
 */
export function installTransport(next: BridgeTransport | null): void {
  transport = next;
  backendAvailable = next !== null;
}

/**
 * Calls a command with its arguments; resolves with its result and rejects
 * with the command's own error text.
 */
export function invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
  if (transport === null) return Promise.reject(NO_BACKEND_TEXT);
  return transport.invoke(command, args);
}

/**
 * Calls a command only when a back end is present; otherwise resolves to
 * nothing without calling anything. For modules that run before the page
 * knows whether it has a back end, such as the preferences store.
 */
export function invokeIfAvailable(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
  if (transport === null) return Promise.resolve(undefined);
  return transport.invoke(command, args);
}

/**
 * Follows `event` for this window; resolves with the function that stops
 * following it once the subscription is registered. Without a back end
 * nothing is ever delivered.
 */
export function subscribe<T = unknown>(event: string, handler: (payload: T) => void): Promise<Unsubscribe> {
  if (transport === null) return Promise.resolve(() => {});
  return transport.listen(event, handler as (payload: unknown) => void);
}

/**
 * Calls `handler` with the payload of every `event` sent to this window;
 * gives the function that stops listening, which holds even when it is
 * called before the subscription was registered.
 */
export function listen<T = unknown>(event: string, handler: (payload: T) => void): Unsubscribe {
  let stopped = false;
  const registered = subscribe<T>(event, (payload) => {
    if (!stopped) handler(payload);
  });
  return () => {
    stopped = true;
    void registered.then((stop) => stop());
  };
}

/** This window's label: the one the back end gave it, else "main". */
export function currentWindowLabel(): string {
  return transport?.windowLabel() ?? "main";
}
