// An in-memory back end for unit tests: the test installs it as the bridge's
// transport, answers commands with handlers or fixed values, records every
// call, and sends events to the page as the program would. Nothing in the
// application imports it, so it never reaches a built page.
import { installTransport, type BridgeTransport, type Unsubscribe } from "./bridge";

/** Answers one command: a value, or a function of the arguments. Throwing a
 * text (or returning a rejected promise) is the command's refusal. */
export type FakeHandler = (args: Record<string, unknown>) => unknown;

interface FakeCall {
  command: string;
  args: Record<string, unknown>;
}

export interface FakeBackend {
  /** Every command called so far, in order. */
  readonly calls: FakeCall[];
  /** Sets how `command` answers from now on. */
  handle(command: string, handler: FakeHandler): FakeBackend;
  /** Sets a fixed answer for `command`. */
  answer(command: string, value: unknown): FakeBackend;
  /** The arguments of each call of `command`. */
  callsOf(command: string): Record<string, unknown>[];
  /** Delivers an event to the page's subscribers. */
  emit(event: string, payload?: unknown): void;
  /** How many subscribers `event` has now. */
  listeners(event: string): number;
  /** This window's label; "main" unless given. */
  label: string;
}

/** A promise a test settles by hand, to hold an answer back. */
export interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (reason: unknown) => void;
}

export function deferred<T = unknown>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/**
 * Installs a fresh fake back end; commands without a handler are refused
 * the way the program refuses an unknown command.
 */
export function installFakeBackend(handlers: Record<string, FakeHandler> = {}, label = "main"): FakeBackend {
  const table = new Map(Object.entries(handlers));
  const subscribers = new Map<string, Set<(payload: unknown) => void>>();
  const calls: FakeCall[] = [];

  const backend: FakeBackend = {
    calls,
    label,
    handle(command, handler) {
      table.set(command, handler);
      return backend;
    },
    answer(command, value) {
      table.set(command, () => value);
      return backend;
    },
    callsOf: (command) => calls.filter((call) => call.command === command).map((call) => call.args),
    emit(event, payload = null) {
      for (const handler of [...(subscribers.get(event) ?? [])]) handler(structuredClone(payload));
    },
    listeners: (event) => subscribers.get(event)?.size ?? 0,
  };

  const transport: BridgeTransport = {
    async invoke(command, args) {
      // A copy, as the wire would make: later changes by the caller do not
      // alter what the test sees as sent.
      calls.push({ command, args: structuredClone(args) });
      const handler = table.get(command);
      if (handler === undefined) throw `Command ${command} not found`;
      return structuredClone(await handler(args));
    },
    async listen(event, handler): Promise<Unsubscribe> {
      const set = subscribers.get(event) ?? new Set();
      subscribers.set(event, set);
      set.add(handler);
      return () => set.delete(handler);
    },
    windowLabel: () => backend.label,
  };
  installTransport(transport);
  return backend;
}

/** Back to a page without a back end. */
export function uninstallFakeBackend(): void {
  installTransport(null);
}
