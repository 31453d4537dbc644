// A typed text as a search should use it: trimmed, and only once the user
// has stopped typing for a moment, so each key does not ask the back end.
import { useEffect, useState } from "react";

/** The pause after the last key before a search asks. */
const SEARCH_DELAY_MS = 160;

export function useSettledText(text: string, delayMs = SEARCH_DELAY_MS): string {
  const [settled, setSettled] = useState(() => text.trim());
  useEffect(() => {
    const timer = setTimeout(() => setSettled(text.trim()), delayMs);
    return () => clearTimeout(timer);
  }, [text, delayMs]);
  return settled;
}
