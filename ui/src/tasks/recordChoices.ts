// The records a task can be linked to from the task editor: which kinds
// are offered, how each kind's records are asked for and labelled, and the
// local filter for kinds the back end does not search.
import { getPerson, listMasterSources, listMedia, listPersons, listPlaces, listRepositories } from "../api/commands";
import { formatDate } from "../kit/dates";
import { kindCaption, type RecordRef } from "../records/taskView";

export interface RecordChoice {
  ref: RecordRef;
  label: string;
}

export interface ChooserKind {
  kind: string;
  option: string;
  /** Facts and relationships are those of the current person. */
  needsPerson: boolean;
  /** Persons are searched by the back end; the others are filtered here. */
  searchable: boolean;
}

export const CHOOSER_KINDS: readonly ChooserKind[] = [
  { kind: "person", option: "A person…", needsPerson: false, searchable: true },
  { kind: "fact", option: "A fact of the current person…", needsPerson: true, searchable: false },
  { kind: "relationship", option: "A relationship of the current person…", needsPerson: true, searchable: false },
  { kind: "master_source", option: "A source…", needsPerson: false, searchable: true },
  { kind: "repository", option: "A repository…", needsPerson: false, searchable: true },
  { kind: "media_item", option: "A media item…", needsPerson: false, searchable: true },
  { kind: "place", option: "A place…", needsPerson: false, searchable: true },
];

export function choosePrompt(kind: string): string {
  return `Choose a ${kindCaption(kind).toLowerCase()}…`;
}

interface Named {
  id: number;
  display_name?: string | null;
  name?: string | null;
  title?: string | null;
  caption?: string | null;
  file_name?: string | null;
}

interface PersonForChooser {
  facts?: { id: number; name: string; date_raw?: string | null; place?: string | null }[];
  spouses?: { relationship_id: number; person: { display_name?: string | null } }[];
}

const list = (answer: unknown) => (Array.isArray(answer) ? (answer as Named[]) : []);

/** The records of `kind`, labelled as the chooser lists them. */
export async function loadRecordChoices(
  kind: string,
  search: string,
  person: { id: number; name: string | null } | null,
): Promise<RecordChoice[]> {
  const of = (id: number, label: string): RecordChoice => ({ ref: { kind, id }, label });
  switch (kind) {
    case "person":
      return list(await listPersons({ query: search.trim(), limit: 50 })).map((row) => of(row.id, row.display_name || "Unnamed person"));
    case "fact":
    case "relationship": {
      if (!person) return [];
      const detail = (await getPerson({ id: person.id })) as PersonForChooser;
      if (kind === "fact")
        return (detail.facts ?? []).map((fact) =>
          of(fact.id, [fact.name, fact.date_raw ? formatDate(fact.date_raw) : "", fact.place ?? ""].filter((part) => part !== "").join(", ")),
        );
      return (detail.spouses ?? []).map((spouse) =>
        of(spouse.relationship_id, `${person.name || "This person"} & ${spouse.person.display_name || "unnamed partner"}`),
      );
    }
    case "master_source":
      return list(await listMasterSources()).map((row) => of(row.id, row.title || "Untitled source"));
    case "repository":
      return list(await listRepositories()).map((row) => of(row.id, row.name || "Unnamed repository"));
    case "media_item":
      return list(await listMedia()).map((row) => of(row.id, row.caption || row.file_name || "Untitled media item"));
    case "place":
      return list(await listPlaces({ limit: 10000 })).map((row) => of(row.id, row.name || row.display_name || "Unnamed place"));
    default:
      return [];
  }
}

/** The local filter for every kind but persons, which the back end searches. */
export function filterChoices(choices: readonly RecordChoice[], kind: string, search: string): RecordChoice[] {
  const wanted = search.trim().toLowerCase();
  if (kind === "person" || wanted === "") return [...choices];
  return choices.filter((choice) => choice.label.toLowerCase().includes(wanted));
}
