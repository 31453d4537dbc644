// Notes as report paragraphs: the note's markup reduced to plain text, each
// blank-line block one "notes" paragraph, and list lines set apart as
// bulleted paragraphs one step further in. A person's notes come grouped by
// category, general notes first and research notes next.
import { addToGroup } from "./groups";
import { notePlainText } from "../records/noteMarkup";
import type { ReportPerson } from "./reportDataset";
import type { NarrativeItem } from "./reportDocument";

const LIST_LINE = /^[*\-•]\s+(.*)$/;

/** The paragraphs of one note, at the given indent. */
export function noteParagraphs(text: string, format: string | null | undefined, indent = 0): NarrativeItem[] {
  const items: NarrativeItem[] = [];
  for (const block of notePlainText(text, format).split(/\n\s*\n/)) {
    let lines: string[] = [];
    const flush = () => {
      if (lines.length > 0) items.push({ kind: "paragraph", text: lines.join("\n"), style: "notes", indent });
      lines = [];
    };
    for (const raw of block.split("\n")) {
      const line = raw.trim();
      if (line === "") continue;
      const listed = LIST_LINE.exec(line);
      if (listed) {
        flush();
        items.push({ kind: "paragraph", text: `•  ${listed[1]}`, style: "notes", indent: indent + 1 });
      } else lines.push(line);
    }
    flush();
  }
  return items;
}

const capitalised = (word: string) => word.charAt(0).toUpperCase() + word.slice(1);

/** The person's notes, grouped by category; each named group starts with its label. */
export function personNotes(person: ReportPerson, includePrivate: boolean, indent = 0): NarrativeItem[] {
  if (person.masked) return [];
  const notes = (person.source.notes ?? []).filter((note) => includePrivate || !note.private);
  const groups = new Map<string, typeof notes>();
  for (const note of notes) {
    const category = (note.category ?? "").trim();
    const key = category.toLowerCase() === "research" ? "research" : category;
    addToGroup(groups, key, note);
  }
  const order = [...groups.keys()].sort((a, b) => rank(a) - rank(b));
  return order.flatMap((category) => {
    const label: NarrativeItem[] =
      category === "" ? [] : [{ kind: "label", text: category === "research" ? "Research notes" : `${capitalised(category)} notes` }];
    return [...label, ...groups.get(category)!.flatMap((note) => noteParagraphs(note.text, note.format, indent))];
  });
}

function rank(category: string): number {
  return category === "" ? 0 : category === "research" ? 1 : 2;
}
