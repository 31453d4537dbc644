// The window's side of the book worker: the worker reads the tree's data
// with the supplement parts the book needs itself (the window's token and
// the task list sent once), then each composition sends the
// book, gets back what to load, sends the loaded pictures and gets back the
// document definition as bytes for the layout worker. A composition
// cancelled by a newer one rejects with BUILD_CANCELLED at once; the worker
// stops it at its next pause. Where there is no worker the same work runs
// in the page, giving the page back between its steps.
import { windowSession } from "../api/bridge";
import { dateFormatOptions } from "../kit/dates";
import { BUILD_CANCELLED, type AnchorPages } from "../pdf/pdfBuilder";
import type { ReportData } from "../reports/reportSnapshot";
import type { ResearchTask } from "../records/taskView";
import type { Book } from "./book";
import type { BookAssets } from "./bookDocument";
import { BookWork, type BookPlan, type BookSource, type EncodedBookDefinition } from "./bookWork";
import type { BookWorkerRequest } from "./bookWorker";

export interface BookSession {
  /** Starts a composition of the book; what the window has to load for it. */
  plan: (book: Book, now: Date, signal?: AbortSignal) => Promise<BookPlan>;
  /** The started composition's definition: with the loaded pictures first, then (null) with the pages of the first layout. */
  define: (assets: BookAssets | null, pageNumbers?: AnchorPages, signal?: AbortSignal) => Promise<EncodedBookDefinition>;
  close: () => void;
}

interface Reply {
  key: number;
  plan?: BookPlan;
  definition?: EncodedBookDefinition;
  error?: string;
}

const cancelled = () => new Error(BUILD_CANCELLED);

function pageSession(source: BookSource): BookSession {
  const work = new BookWork(source);
  return {
    plan: (book, now, signal) =>
      work.plan(book, now, async () => {
        await new Promise((resolve) => setTimeout(resolve, 0));
        if (signal?.aborted) throw cancelled();
      }),
    define: async (assets, pageNumbers, signal) => {
      if (signal?.aborted) throw cancelled();
      return work.define(assets, pageNumbers);
    },
    close: () => {},
  };
}

/** A session on the tree's data: the window's copy (`data`) serves only where there is no worker. */
export function openBookSession(data: ReportData, tasks: readonly ResearchTask[], parts: readonly string[]): BookSession {
  if (typeof Worker === "undefined") return pageSession({ data, tasks });
  const worker = new Worker(new URL("./bookWorker.ts", import.meta.url), { type: "module" });
  const waiting = new Map<number, { resolve: (reply: Reply) => void; reject: (error: Error) => void }>();
  let nextId = 1;
  let planned = 0;
  let failure: Error | null = null;
  const post = (message: BookWorkerRequest) => worker.postMessage(message);

  worker.onmessage = (event: MessageEvent<Reply>) => {
    const entry = waiting.get(event.data.key);
    if (!entry) return;
    waiting.delete(event.data.key);
    if (event.data.error !== undefined) entry.reject(new Error(event.data.error));
    else entry.resolve(event.data);
  };
  const fail = (error: Error) => {
    failure = error;
    for (const entry of waiting.values()) entry.reject(error);
    waiting.clear();
  };
  worker.onerror = (event) => fail(new Error(event.message || "The book composer stopped."));
  const dates = dateFormatOptions();
  windowSession().then(
    ({ token }) => post({ type: "load", token, parts: [...parts], tasks, dates }),
    (error: unknown) => fail(error instanceof Error ? error : new Error(String(error))),
  );

  // A plan and its definitions share the plan's id; each request waits under a key of its own.
  let nextKey = 1;
  const ask = (message: Extract<BookWorkerRequest, { key: number }>, signal?: AbortSignal) =>
    new Promise<Reply>((resolve, reject) => {
      if (failure) return reject(failure);
      if (signal?.aborted) return reject(cancelled());
      const key = message.key;
      const onAbort = () => {
        post({ type: "cancel", id: message.id });
        waiting.get(key)?.reject(cancelled());
        waiting.delete(key);
      };
      signal?.addEventListener("abort", onAbort, { once: true });
      waiting.set(key, {
        resolve: (reply) => (signal?.removeEventListener("abort", onAbort), resolve(reply)),
        reject: (error) => (signal?.removeEventListener("abort", onAbort), reject(error)),
      });
      post(message);
    });

  return {
    plan: async (book, now, signal) => {
      planned = nextId++;
      return (await ask({ type: "plan", id: planned, key: nextKey++, book, now: now.getTime() }, signal)).plan!;
    },
    define: async (assets, pageNumbers, signal) =>
      (await ask({ type: "define", id: planned, key: nextKey++, assets, ...(pageNumbers ? { pageNumbers } : {}) }, signal)).definition!,
    close: () => {
      worker.terminate();
      for (const entry of waiting.values()) entry.reject(cancelled());
      waiting.clear();
    },
  };
}
