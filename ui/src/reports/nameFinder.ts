// Finding names in free text: an index from the first word of every name
// variant to the variants that start with it, and a walk over the text's
// words that takes the first (longest, labelled first) variant written
// there, allowing only light punctuation between its words.

import { matchWords, type MatchText, type MatchWord } from "./nameText";

export interface NameEntry<T> {
  words: string[];
  label: string | null;
  owner: T;
}

/** The entries of one variant text and label, with every owner that has it. */
export interface NameGroup<T> {
  words: string[];
  label: string | null;
  owners: T[];
}

export interface NameMatch<T> {
  entry: NameGroup<T>;
  words: MatchWord[];
  start: number;
  end: number;
}

const BETWEEN_WORDS = /^[\s,.'*_\-·]*$/u;

export class NameIndex<T> {
  private readonly byFirst = new Map<string, NameGroup<T>[]>();

  constructor(entries: Iterable<NameEntry<T>>) {
    // One group per variant text and label, so that a common name adds owners, not entries to try.
    const groups = new Map<string, NameGroup<T>>();
    const ownersOf = new Map<NameGroup<T>, Set<T>>();
    for (const entry of entries) {
      const first = entry.words[0];
      if (first === undefined) continue;
      const key = `${entry.label ?? ""}\u0000${entry.words.join(" ")}`;
      const group = groups.get(key);
      if (group) {
        const seen = ownersOf.get(group)!;
        if (!seen.has(entry.owner)) group.owners.push(entry.owner);
        seen.add(entry.owner);
        continue;
      }
      const created = { words: entry.words, label: entry.label, owners: [entry.owner] };
      groups.set(key, created);
      ownersOf.set(created, new Set([entry.owner]));
      const list = this.byFirst.get(first) ?? [];
      list.push(created);
      this.byFirst.set(first, list);
    }
    for (const list of this.byFirst.values())
      list.sort((a, b) => b.words.length - a.words.length || Number(b.label !== null) - Number(a.label !== null));
  }

  /** Every match in the text, walking on after each one. */
  find(text: string | MatchText): NameMatch<T>[] {
    const { words, stream } = typeof text === "string" ? matchWords(text) : text;
    const matches: NameMatch<T>[] = [];
    let index = 0;
    while (index < words.length) {
      const entry = (this.byFirst.get(words[index]!.loose) ?? []).find((candidate) => writtenAt(candidate.words, words, index, stream));
      if (entry === undefined) {
        index += 1;
        continue;
      }
      const matched = words.slice(index, index + entry.words.length);
      matches.push({ entry, words: matched, start: matched[0]!.start, end: matched[matched.length - 1]!.end });
      index += entry.words.length;
    }
    return matches;
  }
}

function writtenAt(variant: readonly string[], words: readonly MatchWord[], at: number, stream: string): boolean {
  if (at + variant.length > words.length) return false;
  return variant.every((loose, offset) => {
    const word = words[at + offset]!;
    if (word.loose !== loose) return false;
    if (offset === 0) return true;
    const previous = words[at + offset - 1]!;
    return BETWEEN_WORDS.test(stream.slice(previous.streamEnd, word.streamStart));
  });
}
