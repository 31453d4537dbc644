// The queue of suspected misspellings the Spell Check dialog walks through:
// words ignored in this dialog leave it, learned words too, and a change
// rewrites the rest of the same text so that later positions stay right.

export interface Misspelling {
  field: string;
  id: number;
  text: string;
  start: number;
  end: number;
  word: string;
  found_in: string;
  person_id?: number | null;
}

export const SPELL_AREAS = [
  { value: "facts", label: "Fact descriptions" },
  { value: "notes", label: "Notes" },
  { value: "media", label: "Media" },
  { value: "tasks", label: "Tasks" },
  { value: "sources", label: "Sources" },
] as const;

/** A scan's answer without the words ignored in this dialog. */
export function withoutIgnored(found: readonly Misspelling[], ignored: ReadonlySet<string>): Misspelling[] {
  return found.filter((entry) => !ignored.has(entry.word));
}

/** After Ignore or Learn: every queued occurrence of the word goes. */
export function droppingWord(queue: readonly Misspelling[], word: string): Misspelling[] {
  return queue.filter((entry) => entry.word !== word);
}

/**
 * After the current word was changed: the rest of the queue, where the same
 * text of the same record reads as changed and positions after the word move
 * by the change in length.
 */
export function afterChange(queue: readonly Misspelling[], changedText: string, replacement: string): Misspelling[] {
  const [current, ...rest] = queue;
  if (current === undefined) return [];
  const shift = replacement.length - (current.end - current.start);
  return rest.map((entry) => {
    if (entry.field !== current.field || entry.id !== current.id) return entry;
    const moves = entry.start >= current.end;
    return { ...entry, text: changedText, start: moves ? entry.start + shift : entry.start, end: moves ? entry.end + shift : entry.end };
  });
}

/** What the "Replace with" field starts with. */
export function initialReplacement(word: string, suggestions: readonly string[]): string {
  return suggestions[0] ?? word;
}

export function correctionsMessage(count: number): string {
  return `Corrected ${count.toLocaleString()} spelling${count === 1 ? "" : "s"}.`;
}

/** A dictionary's name in the system's language, else its tag. */
export function languageName(tag: string, names: { of: (code: string) => string | undefined } | null): string {
  const code = tag.replace(/_/g, "-");
  try {
    return names?.of(code) ?? tag;
  } catch {
    return tag;
  }
}
