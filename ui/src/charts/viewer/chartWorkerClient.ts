// The page's side of the chart worker: one worker per open viewer, a
// promise for the snapshot's loading, and builds of which only the answer
// to the latest request is kept, put together from the parts it came in.

import { windowSession } from "../../api/bridge";
import { dateFormatOptions } from "../../kit/dates";
import { joinAnswerParts, type ChartAnswerPart, type ChartBuildAnswer, type ChartBuildRequest, type FromWorker, type ToWorker } from "./chartWork";

export class ChartWorkerClient {
  private readonly worker: Worker;
  private nextId = 1;
  private loading: { resolve: (persons: number) => void; reject: (error: Error) => void } | null = null;
  private readonly builds = new Map<number, { resolve: (answer: ChartBuildAnswer) => void; reject: (error: Error) => void; parts: ChartAnswerPart[] }>();

  constructor() {
    this.worker = new Worker(new URL("./chartWorker.ts", import.meta.url), { type: "module" });
    this.worker.onmessage = (event: MessageEvent<FromWorker>) => this.receive(event.data);
    this.worker.onerror = (event) => this.failAll(new Error(event.message || "the chart worker stopped"));
  }

  /** Reads the tree's snapshot into the worker; the number of persons. */
  async load(): Promise<number> {
    const { token } = await windowSession();
    return new Promise((resolve, reject) => {
      this.loading = { resolve, reject };
      this.send({ type: "load", token, dates: dateFormatOptions() });
    });
  }

  /** Builds a chart; a later build makes this one's answer irrelevant, but it still arrives. */
  build(request: ChartBuildRequest): Promise<ChartBuildAnswer> {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.builds.set(id, { resolve, reject, parts: [] });
      this.send({ type: "build", id, ...request });
    });
  }

  dispose(): void {
    this.worker.terminate();
    this.failAll(new Error("the chart viewer was closed"));
  }

  private send(message: ToWorker): void {
    this.worker.postMessage(message);
  }

  private receive(message: FromWorker): void {
    if (message.type === "loaded") this.loading?.resolve(message.persons);
    else if (message.type === "load-failed") this.loading?.reject(new Error(message.error));
    else if (message.type === "part") {
      const { type: _type, id, ...part } = message;
      this.builds.get(id)?.parts.push(part as ChartAnswerPart);
    } else {
      const pending = this.builds.get(message.id);
      this.builds.delete(message.id);
      if (message.type === "built") {
        const { type: _type, id: _id, ...answer } = message;
        pending?.resolve(joinAnswerParts(answer, pending.parts));
      } else pending?.reject(new Error(message.error));
    }
    if (message.type === "loaded" || message.type === "load-failed") this.loading = null;
  }

  private failAll(error: Error): void {
    this.loading?.reject(error);
    this.loading = null;
    for (const pending of this.builds.values()) pending.reject(error);
    this.builds.clear();
  }
}
