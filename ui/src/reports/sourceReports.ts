// The source reports: the Bibliography, alphabetical or by source category,
// and the Source Usage Report with what each source is cited for. Both list
// only the sources the report may show, and only the links it may show.
import { addToGroup } from "./groups";
import { dateSortKey } from "./reportDates";
import { factDateDisplay, type ReportDataset, compareText } from "./reportDataset";
import type { NarrativeItem, ReportBlock, TableRow } from "./reportDocument";
import { ReportRecordLabels } from "./reportRecordLabel";
import type { RecordLink, SnapshotFactView, SourceRow } from "./reportSnapshot";
import { bandTable, type ColumnSpec } from "./reportTables";
import { italic, muted, plainText, type Run } from "./richText";
import type { BuildInput, BuiltContent } from "./reportBuilder";

const CATEGORY_NAMES: Record<string, string> = {
  "vital-records": "Vital Records",
  census: "Census Records",
  newspapers: "Newspapers",
  compiled: "Compiled Sources",
  church: "Church Records",
  military: "Military Records",
  immigration: "Immigration and Travel Records",
  legal: "Court, Land and Probate Records",
  genetic: "DNA Tests",
  cemetery: "Cemetery Records",
  digital: "Digital Images and Databases",
  custom: "Custom Templates",
};
const OTHER_SOURCES = "Other Sources";

function sourceCategoryName(category: string | null | undefined): string {
  const value = (category ?? "").trim();
  if (value === "") return OTHER_SOURCES;
  return (
    CATEGORY_NAMES[value] ??
    value
      .split(/[-_\s]+/)
      .filter((word) => word !== "")
      .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
      .join(" ")
  );
}

/** The bibliography text with *starred* parts, else the title where it occurs, in italics. */
function bibliographyText(source: Pick<SourceRow, "title" | "bibliography">): Run[] {
  const text = (source.bibliography ?? "").trim() || source.title.trim();
  if (text.includes("*")) return text.split("*").flatMap((part, index): Run[] => (part === "" ? [] : [index % 2 === 1 ? italic(part) : part]));
  const title = source.title.trim();
  const at = title === "" ? -1 : text.indexOf(title);
  if (at < 0) return [text];
  return [text.slice(0, at), italic(title), text.slice(at + title.length)].filter((run) => (typeof run === "string" ? run !== "" : true));
}

function visibleSources(input: BuildInput): { labels: ReportRecordLabels; sources: SourceRow[] } {
  const { data, dataset } = input;
  const labels = new ReportRecordLabels(dataset, { sources: data.sources ?? [], media: data.media ?? [] });
  const sources = (data.sources ?? []).filter((source) => labels.label({ kind: "master_source", id: source.id }) !== null);
  return { labels, sources };
}

const sortText = (runs: readonly Run[]) =>
  plainText(runs)
    .replace(/^[^\p{L}\p{N}]+/u, "")
    .toLowerCase();

export function buildBibliography(input: BuildInput): BuiltContent {
  const entries = visibleSources(input)
    .sources.map((source) => ({ source, text: bibliographyText(source) }))
    .sort((a, b) => compareText(sortText(a.text), sortText(b.text)) || a.source.id - b.source.id);
  const narrative = (list: typeof entries): ReportBlock => ({
    type: "narrative",
    style: "notes",
    items: list.map((entry): NarrativeItem => ({ kind: "paragraph", text: entry.text, style: "notes", indent: 22, hanging: true })),
  });
  if (input.options.bibliographyStyle === "alphabetical") return { blocks: [narrative(entries)] };
  const groups = new Map<string, typeof entries>();
  for (const entry of entries) {
    const name = sourceCategoryName(entry.source.category);
    addToGroup(groups, name, entry);
  }
  const names = [...groups.keys()].sort((a, b) => Number(a === OTHER_SOURCES) - Number(b === OTHER_SOURCES) || compareText(a, b));
  return {
    blocks: names.flatMap((name): ReportBlock[] => [{ type: "sectionBar", text: name, count: String(groups.get(name)!.length) }, narrative(groups.get(name)!)]),
  };
}

interface Owner {
  name: string;
  fact: SnapshotFactView | null;
}

// Who the links of a source name: a fact's person or couple, or the person or couple itself.
class LinkOwners {
  private readonly couples = new Map<number, string>();
  private readonly facts = new Map<number, Owner>();

  constructor(private readonly dataset: ReportDataset) {
    for (const couple of dataset.couples) {
      const partners = [couple.person1_id, couple.person2_id].map((id) => (id === null ? undefined : dataset.people.get(id)));
      this.couples.set(couple.id, partners.flatMap((partner) => (partner ? [partner.name] : [])).join(" and "));
      for (const fact of couple.facts) this.facts.set(fact.id, { name: this.couples.get(couple.id)!, fact });
    }
    for (const person of dataset.people.values()) for (const fact of person.facts) this.facts.set(fact.id, { name: person.name, fact });
  }

  of(link: RecordLink): Owner | null {
    if (link.kind === "person") {
      const person = this.dataset.people.get(link.id);
      return person ? { name: person.name, fact: null } : null;
    }
    if (link.kind === "relationship") {
      const name = this.couples.get(link.id);
      return name === undefined ? null : { name, fact: null };
    }
    return link.kind === "fact" ? (this.facts.get(link.id) ?? null) : null;
  }
}

export function buildSourceUsage(input: BuildInput): BuiltContent {
  const { dataset, kindId, options } = input;
  const { labels, sources } = visibleSources(input);
  const owners = new LinkOwners(dataset);
  const ordered = [...sources].sort((a, b) => compareText(a.title, b.title) || a.id - b.id);
  const specs: ColumnSpec[] = [
    ["Person", "28%"],
    ["Fact", "14%"],
    ["Date", "16%"],
    ["Citation detail", "42%"],
  ];
  const blocks = ordered.flatMap((source, index): ReportBlock[] => {
    const uses = source.links
      .filter((link) => labels.label(link) !== null)
      .map((link) => ({ link, owner: owners.of(link) }))
      .filter((use): use is { link: RecordLink; owner: Owner } => use.owner !== null)
      .sort((a, b) => compareText(a.owner.name, b.owner.name) || dateSortKey(a.owner.fact?.date_raw) - dateSortKey(b.owner.fact?.date_raw));
    const items: NarrativeItem[] = [{ kind: "entry", number: `${index + 1}.`, text: bibliographyText(source) }];
    const repository = (source.repository ?? "").trim();
    if (repository) items.push({ kind: "paragraph", text: [muted("Repository"), "  ", repository] });
    items.push(uses.length > 0 ? { kind: "label", text: "Used by" } : { kind: "paragraph", text: [italic("Not cited", { muted: true })] });
    const narrative: ReportBlock = { type: "narrative", items };
    if (uses.length === 0) return [narrative];
    const rows = uses.map(({ link, owner }): TableRow => {
      const factName = owner.fact ? owner.fact.name : link.kind === "relationship" ? "Relationship" : "";
      return { cells: [owner.name, factName, factDateDisplay(owner.fact ?? undefined), (link.page ?? "").trim()] };
    });
    return [narrative, { ...bandTable(kindId, options, specs, rows), divider: "solid", zebra: false }];
  });
  return { blocks };
}
