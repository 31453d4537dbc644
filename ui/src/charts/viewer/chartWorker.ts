// The chart viewer's worker: it reads the report snapshot over the bridge
// with the page's window token, turns it into the people graph of the
// privacy flags asked for (the last one kept), and builds charts from it.

import { buildChart } from "../engine/buildChart";
import { buildChartGraph, type ChartGraph, type ChartSnapshot } from "../engine/chartGraph";
import { layoutChart } from "../layouts/layoutChart";
import type { DateFormatOptions } from "../../kit/dates";
import { answerInParts, privacyKey, type FromWorker, type ToWorker } from "./chartWork";
import { choosablePeople } from "./personLocator";
import { workerCalls } from "../../pdf/reportDataReading";

let snapshot: ChartSnapshot | null = null;
let dates: DateFormatOptions | null = null;
let graph: { key: string; graph: ChartGraph } | null = null;

const answer = (message: FromWorker) => postMessage(message);

const readSnapshot = async (token: string) => (await workerCalls(token)("report_snapshot", {})) as ChartSnapshot;

function graphFor(key: string, includePrivate: boolean, privatizeLiving: boolean): ChartGraph {
  if (graph?.key !== key) graph = { key, graph: buildChartGraph(snapshot!, { includePrivate, privatizeLiving }, undefined, dates!) };
  return graph.graph;
}

self.onmessage = async (event: MessageEvent<ToWorker>) => {
  const message = event.data;
  if (message.type === "load") {
    [snapshot, dates, graph] = [null, message.dates, null];
    try {
      snapshot = await readSnapshot(message.token);
      answer({ type: "loaded", persons: snapshot.people.length });
    } catch (failure) {
      answer({ type: "load-failed", error: failure instanceof Error ? failure.message : String(failure) });
    }
    return;
  }
  try {
    if (!snapshot) throw new Error("the tree is not loaded");
    const { includePrivate, privatizeLiving } = message.options;
    const key = privacyKey(message.options);
    const people = graphFor(key, includePrivate, privatizeLiving);
    const list = message.peopleFor === key ? null : choosablePeople(people.persons(), includePrivate);
    let rootId = message.rootId;
    if (rootId === null) rootId = (list ?? choosablePeople(people.persons(), includePrivate))[0]?.id ?? null;
    if (rootId === null && people.persons().length > 0 && includePrivate) rootId = people.persons()[0]!.id;
    const result = buildChart(message.kind, people, rootId, message.options, { preparer: message.preparer, layout: layoutChart });
    const onChart = new Set(result.layout.boxes.flatMap((box) => (box.personId === null ? [] : [box.personId])));
    const unmasked = [...onChart].filter((id) => people.person(id)?.masked === false);
    const { parts, rest } = answerInParts({ result, rootId, unmasked, ...(list ? { people: { privacy: key, list } } : {}) });
    for (const part of parts) answer({ type: "part", id: message.id, ...part });
    answer({ type: "built", id: message.id, ...rest });
  } catch (failure) {
    answer({ type: "build-failed", id: message.id, error: failure instanceof Error ? failure.message : String(failure) });
  }
};
