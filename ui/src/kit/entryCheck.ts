// The check both entry fields run when the user leaves them: blank text is
// committed as empty without asking anyone; otherwise the back end's answer
// decides what is committed, and a failed call commits the text as typed.
// A request number makes the answer of a check that was overtaken (by
// typing, cancelling or a newer check) or whose field has gone count for
// nothing.
import { useCallback, useEffect, useRef, useState } from "react";
import type { EntryStatusValue } from "./EntryStatus";

/** What a check found: an error to show, or the text to commit. */
export type CheckOutcome = { error: string } | { text: string; status: EntryStatusValue };

export interface EntryCheck {
  status: EntryStatusValue;
  setStatus: (status: EntryStatusValue) => void;
  checking: boolean;
  /** Checks `text` with `ask`, given the trimmed text. */
  run: (text: string, ask: (trimmed: string) => Promise<CheckOutcome> | CheckOutcome) => Promise<void>;
  /** Commits a text the field chose itself (a picked suggestion). */
  commit: (text: string) => void;
  /** Moves the request number on and clears the checking mark. */
  stop: () => void;
}

export function useEntryCheck(value: string, onChange: (text: string) => void, onCommit?: (text: string) => void): EntryCheck {
  const [status, setStatus] = useState<EntryStatusValue>({});
  const [checking, setChecking] = useState(false);
  const latest = useRef(0);
  const mounted = useRef(true);
  const lastCommitted = useRef<string | undefined>(undefined);
  const shown = useRef(value);
  shown.current = value;

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // A change from outside (not the field's own last commit) clears what
  // the last check said.
  useEffect(() => {
    if (value !== lastCommitted.current) setStatus({});
  }, [value]);

  const commit = useCallback(
    (text: string) => {
      lastCommitted.current = text;
      onCommit?.(text);
    },
    [onCommit],
  );

  const stop = useCallback(() => {
    latest.current += 1;
    setChecking(false);
  }, []);

  const run = async (text: string, ask: (trimmed: string) => Promise<CheckOutcome> | CheckOutcome) => {
    const number = ++latest.current;
    const current = () => mounted.current && number === latest.current;
    const trimmed = text.trim();
    if (trimmed === "") {
      setStatus({});
      setChecking(false);
      if (text !== "") onChange("");
      commit("");
      return;
    }
    setChecking(true);
    let outcome: CheckOutcome;
    try {
      outcome = await ask(trimmed);
    } catch {
      if (!current()) return;
      setChecking(false);
      setStatus({});
      commit(trimmed);
      return;
    }
    if (!current()) return;
    setChecking(false);
    const stillShowing = shown.current === text;
    if ("error" in outcome) {
      if (stillShowing) setStatus({ error: outcome.error });
      return;
    }
    if (stillShowing) {
      lastCommitted.current = outcome.text;
      if (outcome.text !== text) onChange(outcome.text);
      setStatus(outcome.status);
    }
    commit(outcome.text);
  };

  return { status, setStatus, checking, run, commit, stop };
}
