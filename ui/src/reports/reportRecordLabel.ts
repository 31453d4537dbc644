// What a report may call a record of any kind (a person, couple, fact,
// source, citation, media item, repository or place), or nothing when the
// report's privacy or scope keeps the record out. Lists of links and
// attachments use it so a hidden person never shows through a record
// linked to them. Labels are worked out once per record and inclusion rule.
import { dateAndPlace } from "./reportDates";
import { factDateDisplay, type ReportDataset } from "./reportDataset";
import type { MediaRow, RecordTarget, SnapshotCouple, SnapshotFactView, SourceRow } from "./reportSnapshot";

export interface RecordSupplement {
  sources?: readonly SourceRow[];
  media?: readonly MediaRow[];
}

export class ReportRecordLabels {
  private readonly cache = new Map<string, string | null>();
  private readonly facts = new Map<number, { fact: SnapshotFactView; owner: RecordTarget }>();
  private readonly sources: Map<number, SourceRow>;
  private readonly media: Map<number, MediaRow>;
  private readonly couples: Map<number, SnapshotCouple>;
  private readonly citations = new Map<number, { title: string; targets: RecordTarget[] }>();

  constructor(
    private readonly dataset: ReportDataset,
    supplement: RecordSupplement = {},
  ) {
    for (const person of dataset.people.values())
      for (const fact of person.facts) this.facts.set(fact.id, { fact, owner: { kind: "person", id: person.id } });
    for (const couple of dataset.couples)
      for (const fact of couple.facts) this.facts.set(fact.id, { fact, owner: { kind: "relationship", id: couple.id } });
    this.couples = new Map(dataset.couples.map((couple) => [couple.id, couple]));
    this.sources = new Map((supplement.sources ?? []).map((source) => [source.id, source]));
    this.media = new Map((supplement.media ?? []).map((item) => [item.id, item]));
    for (const source of supplement.sources ?? []) {
      for (const link of source.links) {
        if (link.citation_id === null || link.citation_id === undefined) continue;
        const citation = this.citations.get(link.citation_id) ?? { title: source.title, targets: [] };
        citation.targets.push({ kind: link.kind, id: link.id });
        this.citations.set(link.citation_id, citation);
      }
    }
  }

  /** The record's label, or null when the report keeps it out; `included` also asks that it be in the report's scope. */
  label(target: RecordTarget, included = false): string | null {
    const key = `${target.kind}:${target.id}:${included}`;
    if (!this.cache.has(key)) this.cache.set(key, this.compute(target, included));
    return this.cache.get(key)!;
  }

  /** Every link shown and one of them within the scope. */
  linksQualify(links: readonly RecordTarget[]): boolean {
    return links.length > 0 && links.every((link) => this.label(link) !== null) && links.some((link) => this.label(link, true) !== null);
  }

  private compute(target: RecordTarget, included: boolean): string | null {
    const { dataset } = this;
    switch (target.kind) {
      case "person": {
        const person = dataset.people.get(target.id);
        if (!person || person.masked || (included && !dataset.included(person.id))) return null;
        return person.name;
      }
      case "relationship": {
        const couple = this.couples.get(target.id);
        if (!couple || couple.person1_id === null || couple.person2_id === null) return null;
        const partners = [couple.person1_id, couple.person2_id].map((id) => dataset.people.get(id));
        if (partners.some((partner) => !partner || partner.masked)) return null;
        if (included && !partners.some((partner) => dataset.included(partner!.id))) return null;
        return partners.map((partner) => partner!.name).join(" & ");
      }
      case "fact": {
        const entry = this.facts.get(target.id);
        const owner = entry && this.label(entry.owner, included);
        if (!entry || !owner) return null;
        const when = dateAndPlace(factDateDisplay(entry.fact), entry.fact.place);
        return `${owner} — ${entry.fact.name}${when ? `: ${when}` : ""}`;
      }
      case "citation": {
        const citation = this.citations.get(target.id);
        return citation && this.linksQualify(citation.targets) ? citation.title : null;
      }
      case "master_source": {
        const source = this.sources.get(target.id);
        if (!source) return null;
        if (source.links.length === 0) return dataset.scoped ? null : source.title;
        return this.linksQualify(source.links) ? source.title : null;
      }
      case "media_item": {
        const item = this.media.get(target.id);
        if (!item || (item.private && !dataset.includePrivate)) return null;
        const links = item.links.filter((link) => dataset.includePrivate || !link.private);
        const name = (item.caption ?? "").trim() || item.file_name;
        if (links.length === 0) return dataset.scoped ? null : name;
        return this.linksQualify(links) ? name : null;
      }
      case "repository":
        return dataset.scoped ? null : `Repository #${target.id}`;
      case "place":
        return dataset.scoped ? null : `Place #${target.id}`;
      default:
        return null;
    }
  }
}

/**
 * The media a report may show: allowed by privacy, with every link shown and
 * one in scope, or without links only for a whole tree with nobody masked
 * for being alive.
 */
export function visibleMedia<M extends MediaRow>(labels: ReportRecordLabels, media: readonly M[], dataset: ReportDataset, privatizeLiving: boolean): M[] {
  return media.filter((item) => {
    if (item.private && !dataset.includePrivate) return false;
    const links = item.links.filter((link) => dataset.includePrivate || !link.private);
    if (links.length === 0) return !dataset.scoped && !privatizeLiving;
    return labels.linksQualify(links);
  });
}
