// The numbering of a profile's source footnotes: one number per citation,
// given the first time the page cites it, so a citation used on the person
// and on two facts is footnote 1 at all three places.
import type { Chronology, ChronologyFact } from "../../persons/chronology";

export interface FootnoteCitation {
  id: number;
}

interface Footnote<C extends FootnoteCitation> {
  n: number;
  citation: C;
  /** The chronology key (or "person") that cited it first. */
  firstKey: string;
}

export interface FootnoteTable<C extends FootnoteCitation> {
  notes: Footnote<C>[];
  byKey: Map<string, number[]>;
}

/** The keys whose citations are numbered, in page order: the person, then each cited fact. */
export function footnoteKeys(personCitations: number, chronology: Chronology): string[] {
  const keys = personCitations > 0 ? ["person"] : [];
  const cited = (fact: ChronologyFact) => (fact.citation_count ?? 0) > 0;
  for (const entry of chronology.dated) if (entry.kind === "fact" && cited(entry.fact)) keys.push(entry.key);
  for (const entry of chronology.undated) if (cited(entry.fact)) keys.push(entry.key);
  return keys;
}

export function numberFootnotes<C extends FootnoteCitation>(keys: readonly string[], citations: ReadonlyMap<string, readonly C[]>): FootnoteTable<C> {
  const notes: Footnote<C>[] = [];
  const numbers = new Map<number, number>();
  const byKey = new Map<string, number[]>();
  for (const key of keys) {
    const listed: number[] = [];
    for (const citation of citations.get(key) ?? []) {
      let n = numbers.get(citation.id);
      if (n === undefined) {
        n = notes.length + 1;
        numbers.set(citation.id, n);
        notes.push({ n, citation, firstKey: key });
      }
      if (!listed.includes(n)) listed.push(n);
    }
    byKey.set(key, listed);
  }
  return { notes, byKey };
}
