// The two hooks every screen loads and changes data with. A query keeps one
// read command's answer current; an action runs changes and keeps their
// failure for the error banner. Both drop answers that arrive for a load
// that was superseded or a component that has gone.
import { useCallback, useEffect, useRef, useState } from "react";
import { invoke } from "./bridge";
import { errorText } from "./errorText";

export interface QueryState<T> {
  /** The last result, or null. */
  data: T | null;
  error: string | null;
  loading: boolean;
  /** Loads again with the same command and arguments. */
  refresh: () => void;
}

interface Loaded<T> {
  key: string;
  data: T | null;
}

/**
 * Loads `command` with `args` and loads again whenever the command, the
 * arguments' JSON text, `revision`, `enabled` or its own refresh counter
 * changes. Arguments rebuilt with equal members in the same order are the
 * same query. Pass the window's tree revision to follow the tree.
 */
export function useCommandQuery<T = unknown>(
  command: string,
  args: Record<string, unknown> = {},
  revision = 0,
  enabled = true,
): QueryState<T> {
  const argsText = JSON.stringify(args);
  const key = command + argsText;
  const [loaded, setLoaded] = useState<Loaded<T>>({ key, data: null });
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(enabled);
  const [refreshCount, setRefreshCount] = useState(0);

  useEffect(() => {
    let current = true;
    // Another key starts from nothing; a reload of the same key keeps the
    // old data on show until the new answer is in.
    setLoaded((previous) => (previous.key === key ? previous : { key, data: null }));
    setError(null);
    if (!enabled) {
      setLoaded({ key, data: null });
      setLoading(false);
      return;
    }
    setLoading(true);
    invoke(command, JSON.parse(argsText) as Record<string, unknown>).then(
      (result) => {
        if (!current) return;
        setLoaded({ key, data: result as T });
        setLoading(false);
      },
      (failure: unknown) => {
        if (!current) return;
        setError(errorText(failure));
        setLoading(false);
      },
    );
    return () => {
      current = false;
    };
  }, [command, argsText, key, revision, refreshCount, enabled]);

  const refresh = useCallback(() => setRefreshCount((count) => count + 1), []);
  // The data of another key is never shown, not even for the one render
  // before the effect above has run.
  const data = enabled && loaded.key === key ? loaded.data : null;
  return { data, error, loading: enabled && loading, refresh };
}

export interface ActionState {
  /**
   * Runs a change and answers its result, or nothing when it failed or the
   * component went away meanwhile. The failure itself is kept in `error`.
   */
  run: <R>(task: Promise<R> | (() => Promise<R>)) => Promise<R | undefined>;
  error: string | null;
  busy: boolean;
  clearError: () => void;
}

/** Runs changes; `onSuccess` is called after each one that succeeded. */
export function useCommandAction(onSuccess?: (result: unknown) => void): ActionState {
  const generation = useRef(0);
  const success = useRef(onSuccess);
  success.current = onSuccess;
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    generation.current += 1;
    return () => {
      generation.current += 1;
    };
  }, []);

  const run = useCallback(async <R,>(task: Promise<R> | (() => Promise<R>)): Promise<R | undefined> => {
    const started = generation.current;
    setBusy(true);
    setError(null);
    try {
      const result = await (typeof task === "function" ? task() : task);
      if (generation.current !== started) return undefined;
      success.current?.(result);
      return result;
    } catch (failure) {
      if (generation.current === started) setError(errorText(failure));
      return undefined;
    } finally {
      if (generation.current === started) setBusy(false);
    }
  }, []);

  const clearError = useCallback(() => setError(null), []);
  return { run, error, busy, clearError };
}
