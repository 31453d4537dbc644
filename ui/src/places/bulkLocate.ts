// Locating every unmapped place in one run: each place in list order is
// looked up, taken when the match is sure enough and kept for review
// otherwise. The run stops on a network failure or a busy geocoder, or
// when the user stops it. What it took is saved at the end as one step
// ("Locate N places"), so one undo takes the run back and the window
// reloads its lists once, not after every place; a summary says what it did.
import { useCallback, useEffect, useRef, useState } from "react";
import { locatePlaces, type Place } from "../api/commands";
import { hasCoordinates } from "../geo/coordinates";
import { LocationSearchError } from "../geo/geocoder";
import { autoLocationState, type AutoLocationState } from "../geo/locationMatch";
import { isCancelled, locatedPlace, locatePlace, NETWORK_TEXT, searchErrorText, searchesOnline, type PlaceRecord } from "../geo/locationSearch";
import { treeKnowledge } from "../geo/placeContext";
import { markLookedUp, recordAutoState, releaseLookup, SCREEN_FOLLOWS_MS, wasLookedUp } from "./autoLocation";
import { formatCount } from "../kit/counts";
import { coalesced } from "../kit/coalesced";

export interface BulkCounts {
  located: number;
  noMatch: number;
  approximate: number;
  possible: number;
  /** Why the run stopped early: the failure's text, or "user". */
  stopped: string | null;
  online: boolean;
}

const ONLINE_PAUSE_MS = 1000;

export function unmappedPlaces(places: readonly PlaceRecord[]): PlaceRecord[] {
  return places.filter((place) => !hasCoordinates(place) && !wasLookedUp(place.id));
}

export function locateButtonText(count: number): string {
  return `Locate ${formatCount(count)} unmapped ${count === 1 ? "place" : "places"}`;
}

export function bulkSummary(counts: BulkCounts): string {
  const sentences = [`Located ${counts.located} ${counts.located === 1 ? "place" : "places"} automatically.`];
  if (counts.noMatch > 0) sentences.push(`${counts.noMatch} had no match.`);
  const them = (n: number) => (n === 1 ? "it was" : "they were");
  if (counts.approximate > 0)
    sentences.push(`${counts.approximate} ${counts.approximate === 1 ? "has" : "have"} only an approximate area to review; ${them(counts.approximate)} not saved.`);
  if (counts.possible > 0)
    sentences.push(`${counts.possible} ${counts.possible === 1 ? "has a possible match" : "have possible matches"} to review; ${them(counts.possible)} not saved.`);
  if (counts.stopped !== null) sentences.push(counts.stopped === "user" ? "Stopped before the end." : counts.stopped);
  if (counts.located > 0) sentences.push("Select a place to check or change its pin.");
  if ((counts.noMatch > 0 || counts.approximate > 0) && !counts.online)
    sentences.push(
      "The built-in index works offline and does not hold every small or historical place. Next: select a place and choose “Search online for this place”, or turn on “Also search online with Photon” under Find coordinates.",
    );
  return sentences.join(" ");
}

/** The failures that end the whole run rather than one place's lookup. */
function endsRun(failure: unknown): boolean {
  return failure instanceof LocationSearchError && (failure.kind === "network" || failure.kind === "busy");
}

const pause = (ms: number, signal: AbortSignal) =>
  new Promise<void>((resolve) => {
    const timer = setTimeout(resolve, ms);
    signal.addEventListener("abort", () => { clearTimeout(timer); resolve(); }, { once: true });
  });

export async function locateAll(
  places: readonly PlaceRecord[],
  signal: AbortSignal,
  onProgress: (position: number, total: number) => void,
  tree: readonly PlaceRecord[] = places,
): Promise<BulkCounts> {
  const online = searchesOnline();
  const knowledge = await treeKnowledge(tree);
  const counts: BulkCounts = { located: 0, noMatch: 0, approximate: 0, possible: 0, stopped: null, online };
  const found: { place: PlaceRecord; state: AutoLocationState }[] = [];
  for (const [index, place] of places.entries()) {
    if (signal.aborted) break;
    if (index > 0 && online) await pause(ONLINE_PAUSE_MS, signal);
    if (signal.aborted) break;
    markLookedUp(place.id);
    onProgress(index + 1, places.length);
    try {
      const result = await locatePlace(place, knowledge, signal);
      const state = autoLocationState(result, online);
      if (!result) counts.noMatch += 1;
      else if (!result.saveable) {
        if (result.approximate) counts.approximate += 1;
        else counts.possible += 1;
        recordAutoState(place.id, { ...state, review: !result.approximate });
        continue;
      } else {
        found.push({ place, state });
        continue;
      }
      recordAutoState(place.id, state);
    } catch (failure) {
      if (isCancelled(failure, signal)) {
        releaseLookup(place.id);
        break;
      }
      if (endsRun(failure)) {
        releaseLookup(place.id);
        counts.stopped = failure instanceof LocationSearchError && failure.kind === "network" ? NETWORK_TEXT : searchErrorText(failure);
        break;
      }
      recordAutoState(place.id, { ...autoLocationState(null, online), error: searchErrorText(failure) });
    }
  }
  if (signal.aborted && counts.stopped === null) counts.stopped = "user";
  if (found.length > 0) {
    try {
      await locatePlaces({ places: found.map(({ place, state }) => locatedPlace(place, state.best!)) as unknown as Place[] });
      counts.located = found.length;
      for (const { place, state } of found) recordAutoState(place.id, { ...state, saved: true });
    } catch (failure) {
      // Nothing of the run was saved: its places may be looked up again.
      for (const { place } of found) releaseLookup(place.id);
      counts.stopped = searchErrorText(failure);
    }
  }
  return counts;
}

export interface BulkRun {
  progress: { position: number; total: number } | null;
  summary: string | null;
  /** Locates `places`; `tree` is every place of the tree, for what it says about them. */
  start: (places: readonly PlaceRecord[], tree?: readonly PlaceRecord[]) => void;
  stop: () => void;
}

/** The bulk run as workspace state; closing the workspace cancels it. */
export function useBulkLocate(onChanged: () => void): BulkRun {
  const [progress, setProgress] = useState<{ position: number; total: number } | null>(null);
  // The run reports every place; the line shows the latest a few times a second.
  const latest = useRef<{ position: number; total: number } | null>(null);
  const showLatest = useRef(coalesced(() => latest.current && setProgress(latest.current), SCREEN_FOLLOWS_MS));
  const [summary, setSummary] = useState<string | null>(null);
  const controller = useRef<AbortController | null>(null);
  const changed = useRef(onChanged);
  changed.current = onChanged;
  useEffect(() => () => controller.current?.abort(), []);

  const start = useCallback((places: readonly PlaceRecord[], tree: readonly PlaceRecord[] = places) => {
    controller.current?.abort();
    const run = new AbortController();
    controller.current = run;
    setSummary(null);
    const report = (position: number, total: number) => {
      latest.current = { position, total };
      showLatest.current();
    };
    void locateAll(places, run.signal, report, tree).then((counts) => {
      if (controller.current !== run) return;
      controller.current = null;
      latest.current = null;
      setProgress(null);
      setSummary(bulkSummary(counts));
      if (counts.located > 0) changed.current();
    });
  }, []);
  const stop = useCallback(() => controller.current?.abort(), []);
  return { progress, summary, start, stop };
}
