// One answer per argument set, fetched together: the couple facts of each
// spouse and the citations of each cited key. The batch is keyed by the JSON
// of its arguments and the revision; an answer for an older key is dropped.
import { useEffect, useState } from "react";
import { errorText } from "../../api/errorText";

export interface BatchState<T> {
  results: ReadonlyMap<string, T>;
  error: string | null;
}

const EMPTY = new Map();

export function useBatch<T>(keys: readonly string[], fetch: (key: string) => Promise<T>, revision: number): BatchState<T> {
  const batchKey = `${JSON.stringify(keys)}|${revision}`;
  const [state, setState] = useState<{ key: string; results: Map<string, T>; error: string | null } | null>(null);
  useEffect(() => {
    if (keys.length === 0) return;
    let current = true;
    Promise.all(keys.map(async (key) => [key, await fetch(key)] as const)).then(
      (entries) => current && setState({ key: batchKey, results: new Map(entries), error: null }),
      (failure: unknown) => current && setState({ key: batchKey, results: new Map(), error: errorText(failure) }),
    );
    return () => {
      current = false;
    };
    // The batch key stands for the keys and the revision.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [batchKey]);
  if (!state || state.key !== batchKey) return { results: EMPTY, error: null };
  return { results: state.results, error: state.error };
}
