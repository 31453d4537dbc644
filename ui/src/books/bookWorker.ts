// The book worker: it holds the tree's data for one open book composer and
// does the composing that reads the whole tree (see bookWork.ts). A plan
// waits a turn before it starts and between its long steps, and stops
// there when a newer plan or a cancel has come meanwhile.
import type { AnchorPages } from "../pdf/pdfDefinition";
import type { Book } from "./book";
import type { BookAssets } from "./bookDocument";
import { BookWork, type BookSource } from "./bookWork";

export type BookWorkerRequest =
  | { type: "data"; source: BookSource }
  | { type: "plan"; id: number; key: number; book: Book; now: number }
  | { type: "define"; id: number; key: number; assets: BookAssets | null; pageNumbers?: AnchorPages }
  | { type: "cancel"; id: number };

const STOPPED = "stopped for a newer composition";

let work: BookWork | null = null;
let latest = 0;

const reply = (message: unknown, transfer: Transferable[] = []) => (self as unknown as Worker).postMessage(message, transfer);
const reason = (error: unknown) => (error instanceof Error ? error.message : String(error));

const pauseFor = (id: number) => async () => {
  await new Promise((resolve) => setTimeout(resolve, 0));
  if (latest !== id) throw new Error(STOPPED);
};

async function plan(id: number, key: number, book: Book, now: number): Promise<void> {
  try {
    const pause = pauseFor(id);
    await pause();
    if (!work) throw new Error("The book has no data.");
    reply({ key, plan: await work.plan(book, new Date(now), pause) });
  } catch (error) {
    reply({ key, error: reason(error) });
  }
}

self.onmessage = (event: MessageEvent<BookWorkerRequest>) => {
  const message = event.data;
  switch (message.type) {
    case "data":
      work = new BookWork(message.source);
      return;
    case "plan":
      latest = message.id;
      void plan(message.id, message.key, message.book, message.now);
      return;
    case "define":
      try {
        if (!work || latest !== message.id) throw new Error(STOPPED);
        const made = work.define(message.assets, message.pageNumbers);
        reply({ key: message.key, definition: made }, [made.definition.buffer]);
      } catch (error) {
        reply({ key: message.key, error: reason(error) });
      }
      return;
    case "cancel":
      if (latest === message.id) latest = 0;
      return;
  }
};
