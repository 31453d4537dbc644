// Input suggestions from values the tree already holds: a moment after the
// last keystroke the back end is asked for values starting with the typed
// text; a late answer for an older text is dropped.
import { useEffect, useState } from "react";
import { backendAvailable } from "../api/bridge";
import { fastfieldValues } from "../api/commands";

const SUGGESTION_DELAY_MS = 180;
const SUGGESTION_LIMIT = 12;

/** Splits a name being typed into the part kept and the word suggested for. */
export function nameSuggestionField(text: string): { field: "surname" | "given"; head: string; word: string } {
  const blank = text.lastIndexOf(" ");
  if (blank < 0) return { field: "given", head: "", word: text };
  return { field: "surname", head: text.slice(0, blank + 1), word: text.slice(blank + 1) };
}

export function useFieldSuggestions(field: string, typed: string, enabled: boolean, tag?: string | null): string[] {
  const [suggestions, setSuggestions] = useState<string[]>([]);
  const prefix = typed.trim();
  useEffect(() => {
    setSuggestions([]);
    if (!enabled || !prefix || !backendAvailable) return;
    let current = true;
    const timer = setTimeout(() => {
      fastfieldValues({ field, prefix, tag: tag ?? null, limit: SUGGESTION_LIMIT }).then(
        (answer) => {
          if (current && Array.isArray(answer)) setSuggestions((answer as string[]).filter((value) => value !== typed));
        },
        () => {},
      );
    }, SUGGESTION_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [field, prefix, typed, enabled, tag]);
  return suggestions;
}
