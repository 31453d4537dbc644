// The words of the Edit Person and Edit Relationship dialogs: whose record
// it is and the tab captions with their counts.
import { nameEntryText, type EditableName } from "../nameEntry";

export type EditedRecord = { kind: "person" | "relationship"; id: number };

/** A name as loaded, null while loading. */
type LoadedName = { names: readonly EditableName[] } | null;

function shownName(person: LoadedName): string {
  if (person === null) return "…";
  return nameEntryText(person.names) || "(unnamed)";
}

/** The person's name, or "<person 1> and <person 2>" with a missing partner shown as such. */
export function recordSubject(kind: EditedRecord["kind"], first: LoadedName, second: LoadedName | "none"): string {
  if (kind === "person") return shownName(first);
  return `${shownName(first)} and ${second === "none" ? "[No Spouse Entered]" : shownName(second)}`;
}

/** "Facts 12"; the count left out while unknown or 0. */
export function tabCaption(text: string, count: number | null | undefined): string {
  return count ? `${text} ${count}` : text;
}
