// The records a new citation can be added to from the profile: the person
// as a whole, then each fact of the chronology, labelled so that two facts
// that read alike still differ.
import type { Chronology } from "../../persons/chronology";

export interface CitationChoice {
  label: string;
  target: { kind: "person" | "fact"; id: number };
}

export function citationChoices(personId: number, chronology: Chronology): CitationChoice[] {
  const choices: CitationChoice[] = [{ label: "The person as a whole (Name)", target: { kind: "person", id: personId } }];
  const used = new Map<string, number>();
  const facts = [...chronology.dated.flatMap((entry) => (entry.kind === "fact" ? [entry] : [])), ...chronology.undated];
  for (const { fact, spouse, alternate } of facts) {
    const name = fact.name || fact.tag;
    const withPartner = spouse !== undefined ? `${name} with ${spouse?.display_name || "unnamed partner"}` : name;
    const base = [withPartner, fact.date?.display ?? "", alternate ? "alternate" : ""].filter(Boolean).join(" · ");
    const seen = (used.get(base) ?? 0) + 1;
    used.set(base, seen);
    choices.push({ label: seen > 1 ? `${base} (${seen})` : base, target: { kind: "fact", id: fact.id } });
  }
  return choices;
}
