// The source list of the Sources workspace: which sources a typed filter
// keeps, their order when listed by title or by repository, the repository
// groups of the modern list, the rows that list draws, and how the arrow
// keys move through the list.
import type { MasterSource } from "../citations/referenceNote";
import type { SourceGroup } from "./SourcePageHeader";

export type ListMode = "title" | "repository";

const NO_REPOSITORY = "No repository";

/** The repository name of a source, or null when it has none. */
export type RepositoryNameOf = (source: MasterSource) => string | null;

/** Title, author and repository name, joined by blanks, hold the filter text (case-insensitive). */
function sourceMatches(source: MasterSource, repositoryName: string | null, filter: string): boolean {
  const text = filter.toLowerCase();
  return [source.title, source.author ?? "", repositoryName ?? ""].join(" ").toLowerCase().includes(text);
}

/**
 * The sources the filter keeps, in the list's order: the back end's order by
 * title, else by repository name (sources without one last) and then title.
 */
export function shownSources(sources: readonly MasterSource[], repositoryName: RepositoryNameOf, mode: ListMode, filter: string): MasterSource[] {
  const kept = sources.filter((source) => sourceMatches(source, repositoryName(source), filter));
  if (mode === "title") return kept;
  return kept.sort((a, b) => {
    const first = repositoryName(a);
    const second = repositoryName(b);
    if (first !== second) {
      if (first === null) return 1;
      if (second === null) return -1;
      const byRepository = first.localeCompare(second);
      if (byRepository !== 0) return byRepository;
    }
    return a.title.localeCompare(b.title);
  });
}

export interface RepositoryGroup {
  name: string;
  sources: MasterSource[];
}

/** Sources listed by repository, under their repository's name; "No repository" comes last. */
export function repositoryGroups(ordered: readonly MasterSource[], repositoryName: RepositoryNameOf): RepositoryGroup[] {
  const groups: RepositoryGroup[] = [];
  for (const source of ordered) {
    const name = repositoryName(source) ?? NO_REPOSITORY;
    const last = groups[groups.length - 1];
    if (last?.name === name) last.sources.push(source);
    else groups.push({ name, sources: [source] });
  }
  return groups;
}

/** A row of the modern source list: a group heading, a source, the note that nothing matches, or Unlinked. */
export type IndexRow = { kind: "heading"; name: string } | { kind: "source"; source: MasterSource } | { kind: "no-match" } | { kind: "unlinked" };

/** The modern list's rows in order: the sources (under their repositories when listed so), then Unlinked under its heading. */
export function indexRows(shown: readonly MasterSource[], repositoryName: RepositoryNameOf, mode: ListMode, filter: string): IndexRow[] {
  const rows: IndexRow[] =
    mode === "title"
      ? shown.map((source) => ({ kind: "source", source }))
      : repositoryGroups(shown, repositoryName).flatMap((group): IndexRow[] => [{ kind: "heading", name: group.name }, ...group.sources.map((source) => ({ kind: "source" as const, source }))]);
  if (shown.length === 0 && filter !== "") rows.push({ kind: "no-match" });
  rows.push({ kind: "heading", name: "Unlinked" }, { kind: "unlinked" });
  return rows;
}

/** The entry after (or before) the selected one among the sources and then Unlinked, stopping at the ends. */
export function neighbourGroup(shown: readonly MasterSource[], selected: SourceGroup, forward: boolean): SourceGroup {
  const entries: SourceGroup[] = [...shown.map((source) => source.id), "unlinked"];
  const at = entries.indexOf(selected);
  if (at < 0) return entries[0] ?? null;
  return entries[Math.min(Math.max(at + (forward ? 1 : -1), 0), entries.length - 1)] ?? null;
}
