// The book worker: it reads the tree's data for one open book composer
// itself, with the window's token (a copy handed over by the window would
// hold the window up for seconds on a large tree), and does the composing
// that reads the whole tree (see bookWork.ts). A plan
// waits a turn before it starts and between its long steps, and stops
// there when a newer plan or a cancel has come meanwhile.
import type { AnchorPages } from "../pdf/pdfDefinition";
import type { Book } from "./book";
import type { BookAssets } from "./bookDocument";
import { BookWork } from "./bookWork";
import type { DateFormatOptions } from "../kit/dates";
import { readReportData, workerCalls } from "../pdf/reportDataReading";
import type { ResearchTask } from "../records/taskView";

export type BookWorkerRequest =
  | { type: "load"; token: string; parts: string[]; tasks: readonly ResearchTask[]; dates: DateFormatOptions }
  | { type: "plan"; id: number; key: number; book: Book; now: number }
  | { type: "define"; id: number; key: number; assets: BookAssets | null; pageNumbers?: AnchorPages }
  | { type: "cancel"; id: number };

const STOPPED = "stopped for a newer composition";

// Plans may come before the tree's data is read: they wait for it.
let loaded: (made: Promise<BookWork>) => void = () => {};
const work = new Promise<BookWork>((resolve) => (loaded = resolve));
let ready: BookWork | null = null;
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
    ready = await work;
    await pause();
    reply({ key, plan: await ready.plan(book, new Date(now), pause) });
  } catch (error) {
    reply({ key, error: reason(error) });
  }
}

self.onmessage = (event: MessageEvent<BookWorkerRequest>) => {
  const message = event.data;
  switch (message.type) {
    case "load": {
      const { token, parts, tasks, dates } = message;
      loaded(readReportData(parts, workerCalls(token)).then((data) => new BookWork({ data, tasks, dates })));
      return;
    }
    case "plan":
      latest = message.id;
      void plan(message.id, message.key, message.book, message.now);
      return;
    case "define":
      try {
        if (!ready || latest !== message.id) throw new Error(STOPPED);
        const made = ready.define(message.assets, message.pageNumbers);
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
