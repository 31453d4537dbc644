// The one way the page reaches the back end: `invoke` calls a command,
// `listen` follows an event. The page first opens its window with the server
// and names it by the window token on every request after that.
//
// A command answers 200 with its JSON result (or, for a binary result, the
// bytes), 422 with its error text as a JSON string, 404 for an unknown name.
// An argument that is a byte buffer travels as the request body, the other
// arguments then in the `Quorvel-Args` header.

/** The page's window, as the server opened it. */
export interface WindowSession {
  label: string;
  token: string;
}

let session: Promise<WindowSession> | undefined;

/** Opens this page's window once; every call after waits for it. */
export function windowSession(): Promise<WindowSession> {
  session ??= fetch("/window", { method: "POST" }).then(async (response) => {
    if (!response.ok) throw new Error(`The window could not be opened (${response.status})`);
    return (await response.json()) as WindowSession;
  });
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

/**
 * Calls a command with its arguments; resolves with its result and rejects
 * with the command's own error text.
 */
export async function invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const { token } = await windowSession();
  const headers: Record<string, string> = { "Quorvel-Window": token };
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

/**
 * Calls `handler` with the payload of every `event` sent to this window;
 * gives the function that stops listening.
 */
export function listen<T = unknown>(event: string, handler: (payload: T) => void): () => void {
  events ??= windowSession().then(
    ({ token }) => new EventSource(`/events?window=${encodeURIComponent(token)}`),
  );
  const listener = (message: MessageEvent<string>) => handler(JSON.parse(message.data) as T);
  const source = events;
  void source.then((s) => s.addEventListener(event, listener as EventListener));
  return () => void source.then((s) => s.removeEventListener(event, listener as EventListener));
}
