// The name index at the end of a report and the person headings that feed
// it: every appearance of an unmasked person gets its own anchor ("p-12",
// then "p-12-2", …) so the index can point at each page it appears on.
import { addToGroup } from "./groups";
import { dateSortKey, reportLifeSpan } from "./reportDates";
import { compareText, type ReportPerson } from "./reportDataset";
import type { HeadingBlock, NameIndexBlock, NameIndexEntry } from "./reportDocument";
import type { TextValue } from "./richText";

const NO_SURNAME = "[no surname]";

interface Appearance {
  person: ReportPerson;
  refs: string[];
}

export class NameIndex {
  private readonly seen = new Map<number, Appearance>();

  /** The anchor of this appearance, or null for a masked person. */
  anchor(person: ReportPerson): string | null {
    if (person.masked) return null;
    const known = this.seen.get(person.id);
    const first = `p-${person.id}`;
    if (!known) {
      this.seen.set(person.id, { person, refs: [first] });
      return first;
    }
    const ref = `${first}-${known.refs.length + 1}`;
    known.refs.push(ref);
    return ref;
  }

  /** The index grouped by surname ("[no surname]" last). */
  block(title = "Index of Names"): NameIndexBlock | null {
    if (this.seen.size === 0) return null;
    const groups = new Map<string, { entry: NameIndexEntry; birthKey: number }[]>();
    for (const { person, refs } of this.seen.values()) {
      const heading = person.surname || NO_SURNAME;
      const name = person.surname && person.listName.startsWith(`${person.surname}, `) ? person.listName.slice(person.surname.length + 2) : person.listName;
      const entry = { name, span: reportLifeSpan(person), refs: [...refs], personId: person.id };
      addToGroup(groups, heading, { entry, birthKey: dateSortKey(person.birth) });
    }
    const headings = [...groups.keys()].sort((a, b) => (a === NO_SURNAME ? 1 : b === NO_SURNAME ? -1 : compareText(a, b)));
    return {
      type: "nameIndex",
      title,
      groups: headings.map((heading) => ({
        heading,
        entries: groups
          .get(heading)!
          .sort((a, b) => compareText(a.entry.name, b.entry.name) || a.birthKey - b.birthKey)
          .map(({ entry }) => entry),
      })),
    };
  }
}

export interface PersonHeadingOptions {
  level?: number;
  sub?: TextValue;
  anchors?: boolean;
  pageBreak?: boolean;
}

/** A heading with the person's name, a sub line (else the life span) and the person's anchor. */
export function personHeading(person: ReportPerson, options: PersonHeadingOptions = {}): HeadingBlock {
  const heading: HeadingBlock = {
    type: "heading",
    level: options.level ?? 2,
    text: person.name,
    sub: options.sub ?? reportLifeSpan(person),
    personId: person.id,
  };
  if (options.anchors !== false) heading.id = `p-${person.id}`;
  if (options.pageBreak) heading.pageBreak = true;
  return heading;
}
