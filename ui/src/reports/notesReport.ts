// The Notes Report: every note the report may show, gathered under the
// person, couple or record it belongs to — persons in the standard order,
// then couples and other records by label, then the notes of sources,
// citations, repositories and media.
import { addToGroup } from "./groups";
import { factDateDisplay, type ReportDataset, compareText } from "./reportDataset";
import type { NarrativeItem, ReportBlock } from "./reportDocument";
import { personHeading } from "./reportNameIndex";
import { noteParagraphs } from "./reportNotes";
import { dividerOn } from "./reportOptions";
import { ReportRecordLabels, visibleMedia } from "./reportRecordLabel";
import type { SnapshotFactView, SupplementNote } from "./reportSnapshot";
import type { BuildInput, BuiltContent } from "./reportBuilder";

const capitalised = (word: string) => word.charAt(0).toUpperCase() + word.slice(1);

function noteLabel(category: string, fallback: string): string {
  const value = category.trim();
  if (value.toLowerCase() === "research") return "Research note";
  return value ? `${capitalised(value)} note` : fallback;
}

const RECORD_NOTE_KINDS: Record<string, string> = {
  master_source: "Source",
  citation: "Source citation",
  repository: "Repository",
  media_item: "Media",
};

interface Owner {
  kind: "person" | "relationship";
  id: number;
  fact: SnapshotFactView | null;
}

function factOwners(dataset: ReportDataset): Map<number, Owner> {
  const owners = new Map<number, Owner>();
  for (const person of dataset.people.values()) for (const fact of person.facts) owners.set(fact.id, { kind: "person", id: person.id, fact });
  for (const couple of dataset.couples) for (const fact of couple.facts) owners.set(fact.id, { kind: "relationship", id: couple.id, fact });
  return owners;
}

function noteItems(note: SupplementNote, label: string): NarrativeItem[] {
  return [{ kind: "label", text: label }, ...noteParagraphs(note.text, note.format)];
}

export function buildNotesReport(input: BuildInput): BuiltContent {
  const { data, dataset, kindId, options } = input;
  const labels = new ReportRecordLabels(dataset, { sources: data.sources ?? [], media: data.media ?? [] });
  const owners = factOwners(dataset);
  const persons = new Map<number, NarrativeItem[]>();
  const couples = new Map<string, NarrativeItem[]>();
  const others = new Map<string, NarrativeItem[]>();
  const add = <K,>(groups: Map<K, NarrativeItem[]>, key: K, items: NarrativeItem[]) => addToGroup(groups, key, ...items);

  for (const note of (data.notes ?? []).filter((candidate) => dataset.includePrivate || !candidate.private)) {
    const { kind: targetKind, id } = note.target;
    const owner: Owner | undefined = targetKind === "fact" ? owners.get(id) : targetKind === "person" || targetKind === "relationship" ? { kind: targetKind, id, fact: null } : undefined;
    if (!owner) {
      const label = labels.label(note.target, true);
      if (label !== null) add(others, label, noteItems(note, noteLabel(note.category, "Note")));
      continue;
    }
    const ownerLabel = labels.label({ kind: owner.kind, id: owner.id }, true);
    if (ownerLabel === null) continue;
    const factPart = owner.fact ? ` — ${[owner.fact.name, factDateDisplay(owner.fact)].filter((part) => part !== "").join(" ")}` : "";
    const fallback = owner.fact ? "Fact note" : owner.kind === "person" ? "Person note" : "Relationship note";
    const items = noteItems(note, noteLabel(note.category, fallback) + factPart);
    if (owner.kind === "person") add(persons, owner.id, items);
    else add(couples, ownerLabel, items);
  }

  const blocks: ReportBlock[] = [];
  for (const person of dataset.ordered) {
    const items = persons.get(person.id);
    if (!items) continue;
    const heading = personHeading(person);
    if (dividerOn(kindId, options)) heading.rule = true;
    blocks.push(heading, { type: "narrative", items });
  }
  const byLabel = (groups: Map<string, NarrativeItem[]>) => [...groups.keys()].sort((a, b) => compareText(a, b));
  for (const label of byLabel(couples)) blocks.push({ type: "heading", level: 2, text: label }, { type: "narrative", items: couples.get(label)! });
  for (const label of byLabel(others)) blocks.push({ type: "heading", level: 2, text: label }, { type: "narrative", items: others.get(label)! });

  const shownMedia = new Set(visibleMedia(labels, data.media ?? [], dataset, options.privatizeLiving).map((item) => item.id));
  for (const note of data.record_notes ?? []) {
    const noun = RECORD_NOTE_KINDS[note.target_kind];
    if (!noun || (!dataset.includePrivate && (note.private || note.record_private))) continue;
    if (note.target_kind === "media_item" && !shownMedia.has(note.target_id)) continue;
    blocks.push({ type: "heading", level: 2, text: `${noun}: ${note.label}` }, { type: "narrative", items: noteParagraphs(note.text, "plain") });
  }
  return { blocks };
}
