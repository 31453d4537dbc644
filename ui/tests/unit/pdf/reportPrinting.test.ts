import { afterEach, describe, expect, it, vi } from "vitest";
import { BUILD_CANCELLED } from "../../../src/pdf/pdfBuilder";
import { printedDocumentOf } from "../../../src/pdf/reportDefinition";
import { buildReport } from "../../../src/reports/reportBuild";
import { reportKind } from "../../../src/reports/reportCatalogue";
import { reportCsv } from "../../../src/reports/reportCsv";
import { kindDefaultOptions } from "../../../src/reports/reportOptions";
import { openReportSession } from "../../../src/pdf/reportSession";
import { fact, snapshotOf } from "../reports/snapshotFixture";

// What the report worker makes of the tree's data (here in the page: the
// same work, without a worker): the encoded document the layout reads and
// the summary the window reads.
const YEAR = 2026;
const data = snapshotOf([
  { id: 1, given: "Ann", surname: "Hale", sex: "Female", facts: [fact("BIRT", "1850"), fact("DEAT", "1930")] },
  { id: 2, given: "John", surname: "Hale", facts: [fact("BIRT", "1820"), fact("DEAT", "1880")] },
  { id: 3, given: "Mary", surname: "Hale", sex: "Female", facts: [fact("BIRT", "2001")] },
]);

const request = (kindId: string, patch: object = {}, rootId: number | null = 1) => ({ kindId, rootId, options: { ...kindDefaultOptions(kindId, YEAR), ...patch }, thisYear: YEAR });

describe("a report made ready for printing", () => {
  it.each([
    ["surname", true],
    ["ahnentafel", false],
    ["kinship", true],
  ])("%s: the encoded document is the builder's, the summary says what the window needs", async (kindId, tableRows) => {
    const session = openReportSession(data, []);
    const made = await session.build(request(kindId));
    const direct = buildReport({ kind: reportKind(kindId)!, data, rootId: 1, options: request(kindId).options, thisYear: YEAR });
    const printed = printedDocumentOf(made.document);
    expect(printed.title).toBe(direct.title);
    expect(printed.blocks).toEqual(JSON.parse(JSON.stringify(direct.blocks)));
    expect(made.summary).toMatchObject({ title: direct.title, hasTableRows: tableRows, hiddenNamesTyped: [] });
    expect(await session.csv()).toBe(reportCsv(direct));
  });

  it("names the hidden persons a typed title mentions, and a message instead of content", async () => {
    const session = openReportSession(data, []);
    const masked = await session.build(request("surname", { title: "The family of Mary Hale", privatizeLiving: true }));
    expect(masked.summary.hiddenNamesTyped).toEqual(["Mary Hale"]);
    const noRoot = await session.build(request("ahnentafel", {}, null));
    expect(noRoot.summary.message).toBeTruthy();
    expect(printedDocumentOf(noRoot.document).message).toBe(noRoot.summary.message);
  });

  it("rejects a build cancelled before it starts with BUILD_CANCELLED", async () => {
    const controller = new AbortController();
    controller.abort();
    await expect(openReportSession(data, []).build(request("surname"), controller.signal)).rejects.toThrow(BUILD_CANCELLED);
  });
});

// A stand-in for the report worker: it answers a build only when told to, so
// a build can be caught while it runs.
class HeldWorker {
  static made: HeldWorker[] = [];
  received: { type: string; id?: number }[] = [];
  terminated = false;
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onerror: ((event: { message: string }) => void) | null = null;
  constructor() {
    HeldWorker.made.push(this);
  }
  postMessage(message: { type: string; id?: number }) {
    this.received.push(message);
  }
  terminate() {
    this.terminated = true;
  }
  answer(id: number) {
    this.onmessage?.({ data: { id, summary: { title: "Done" }, document: new Uint8Array() } });
  }
}

describe("a build replaced while it runs", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    HeldWorker.made = [];
  });

  it("stops its worker at once and builds the next one in a fresh worker that has the tree's data", async () => {
    vi.stubGlobal("Worker", HeldWorker);
    const session = openReportSession(data, []);
    const controller = new AbortController();
    const first = session.build(request("kinship"), controller.signal);
    const running = HeldWorker.made[0]!;
    expect(running.received.map((message) => message.type)).toEqual(["data", "build"]);
    controller.abort();
    await expect(first).rejects.toThrow(BUILD_CANCELLED);
    expect(running.terminated).toBe(true);
    const fresh = HeldWorker.made[1]!;
    const second = session.build(request("kinship"));
    expect(fresh.received.map((message) => message.type)).toEqual(["data", "build"]);
    fresh.answer(fresh.received[1]!.id!);
    expect((await second).summary.title).toBe("Done");
  });
});
