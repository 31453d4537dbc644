// The historical events of a person's lifetime and lands, for the profile's
// Life section and the person timeline card. One stored switch serves both, so
// turning the events off in one view turns them off in the other.
import { useMemo, useState } from "react";
import { useCommandQuery } from "../../api/hooks";
import { readLocal, writeLocal } from "../../prefs/localStore";
import { lifetimeSpan, type ChronologyFact, type HistoricalEvent } from "../../persons/chronology";
import { concernsLife, lifeAreas } from "../../persons/historicalPlaces";

export const HISTORY_SWITCH_KEY = "quorvel-timeline-history";

export interface LifetimeHistory {
  /** The years looked at; null without a dated birth, christening or baptism, and then no switch is offered. */
  span: { from: number; to: number } | null;
  shown: boolean;
  toggle: () => void;
  /** What to show: nothing while switched off, without a span, or when the read failed. */
  events: HistoricalEvent[];
}

export function useLifetimeHistory(facts: readonly ChronologyFact[], revision: number): LifetimeHistory {
  const [shown, setShown] = useState(() => readLocal(HISTORY_SWITCH_KEY) !== "0");
  const span = lifetimeSpan(facts, new Date().getFullYear());
  const read = useCommandQuery<(HistoricalEvent & { hidden?: boolean })[]>(
    "historical_events_within",
    span ?? { from: 0, to: 0 },
    revision,
    span !== null && shown,
  );
  const hasSpan = span !== null;
  // The lands of the life choose its events: the places of its facts.
  const places = facts.map((fact) => fact.place).join("\n");
  const events = useMemo(() => {
    if (!hasSpan || !shown || read.error) return [];
    const areas = lifeAreas(places.split("\n"));
    return (read.data ?? []).filter((event) => !event.hidden && concernsLife(event.place, areas));
  }, [hasSpan, shown, read.data, read.error, places]);
  const toggle = () => {
    writeLocal(HISTORY_SWITCH_KEY, shown ? "0" : "1");
    setShown(!shown);
  };
  return { span, shown, toggle, events };
}
