// One answer per argument set, fetched together: the couple facts of each
// spouse and the citations of each cited key. The batch is keyed by the JSON
// of its arguments and the revision; an answer for an older key is dropped.
import { useEffect, useEffectEvent, useState } from "react";
import { errorText } from "../../api/errorText";
import { useKeyedValue } from "../../kit/useKeyedValue";

export interface BatchState<T> {
  results: ReadonlyMap<string, T>;
  error: string | null;
}

const EMPTY = new Map();

export function useBatch<T>(keys: readonly string[], fetch: (key: string) => Promise<T>, revision: number): BatchState<T> {
  const keysText = JSON.stringify(keys);
  const batchKey = `${keysText}|${revision}`;
  const asked = useKeyedValue(keys, keysText);
  const fetchOne = useEffectEvent(fetch);
  const [state, setState] = useState<{ key: string; results: Map<string, T>; error: string | null } | null>(null);
  useEffect(() => {
    if (asked.length === 0) return;
    let current = true;
    Promise.all(asked.map(async (key) => [key, await fetchOne(key)] as const)).then(
      (entries) => current && setState({ key: batchKey, results: new Map(entries), error: null }),
      (failure: unknown) => current && setState({ key: batchKey, results: new Map(), error: errorText(failure) }),
    );
    return () => {
      current = false;
    };
  }, [asked, batchKey]);
  if (!state || state.key !== batchKey) return { results: EMPTY, error: null };
  return { results: state.results, error: state.error };
}
