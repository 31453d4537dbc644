// What the Sources workspace knows and does, whichever layout shows it: the
// lists it reads, the chosen group and citation (with their defaults), the
// filters, the open dialog, and the edits it makes directly. Every list is
// read again after an edit made here, without waiting for the shell.
import { useEffect, useState } from "react";
import { invoke } from "../api/bridge";
import { linkCitation, unlinkCitation, type LinkTarget } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import type { UsageRow } from "../records/recordWords";
import { filterCitations } from "./citationFilter";
import type { SectionCitation } from "./CitationsSection";
import type { MasterSource, Repository } from "../citations/referenceNote";
import { shownSources, type ListMode } from "./sourceGroups";
import type { SourceGroup } from "./SourcePageHeader";

export interface WorkspaceCitation extends SectionCitation {
  master_source_id?: number | null;
  template_id?: string | null;
}

export interface SourcesUsageRow extends UsageRow {
  person_sort_name?: string | null;
}

export interface SourcesSelection {
  group: SourceGroup;
  citation: number | null;
}

export type OpenDialog =
  | { kind: "new-citation" }
  | { kind: "edit-citation"; citation: WorkspaceCitation }
  | { kind: "source"; source: MasterSource | null }
  | { kind: "delete"; citation: WorkspaceCitation; attachedTo: number }
  | { kind: "link" };

export interface SourcesWorkspaceStart {
  initialSourceId: number | null;
  initialCitationId: number | null;
  /** A record whose evidence to start from, when no source is given. */
  startRecord: { kind: string; id: number } | null;
  revision: number;
  onChanged?: () => void;
}

/** The record's first citation and its source, unless the user has chosen something meanwhile. */
export function startingSelection(current: SourcesSelection, recordCitations: readonly WorkspaceCitation[]): SourcesSelection {
  const first = recordCitations[0];
  if (!first || current.group !== null || current.citation !== null) return current;
  return { group: first.master_source_id ?? "unlinked", citation: first.id };
}

export function useSourcesWorkspace({ initialSourceId, initialCitationId, startRecord, revision, onChanged }: SourcesWorkspaceStart) {
  const [selection, setSelection] = useState<SourcesSelection>({ group: initialSourceId, citation: initialCitationId });
  const [citationFilter, setCitationFilter] = useState("");
  const [sourceFilter, setSourceFilter] = useState("");
  const [mode, setMode] = useState<ListMode>("title");
  const [dialog, setDialog] = useState<OpenDialog | null>(null);
  const sources = useCommandQuery<MasterSource[]>("list_master_sources", {}, revision);
  const repositories = useCommandQuery<Repository[]>("list_repositories", {}, revision);
  const templates = useCommandQuery<unknown[]>("list_source_templates", {}, revision);
  const unlinked = useCommandQuery<WorkspaceCitation[]>("unlinked_citations", {}, revision);
  const action = useCommandAction();
  const { run } = action;

  // The record's citations are asked for once, when the workspace opens on it.
  const startKind = initialSourceId === null ? (startRecord?.kind ?? null) : null;
  const startId = startRecord?.id ?? 0;
  useEffect(() => {
    if (startKind === null) return;
    void run(async () => {
      const rows = (await invoke("target_citations", { target: { kind: startKind, id: startId } })) as WorkspaceCitation[];
      setSelection((current) => startingSelection(current, rows));
    });
  }, [startKind, startId, run]);

  const sourceList = sources.data ?? [];
  const repositoryOf = (entry: MasterSource | null) => repositories.data?.find((each) => each.id === entry?.repository_id) ?? null;
  const repositoryName = (entry: MasterSource) => repositoryOf(entry)?.name ?? null;
  const shown = shownSources(sourceList, repositoryName, mode, sourceFilter);
  const group: SourceGroup = selection.group ?? shown[0]?.id ?? sourceList[0]?.id ?? null;
  const source = typeof group === "number" ? (sourceList.find((entry) => entry.id === group) ?? null) : null;
  const ofSource = useCommandQuery<WorkspaceCitation[]>("source_citations", { sourceId: typeof group === "number" ? group : 0 }, revision, typeof group === "number");
  const citations = (group === "unlinked" ? unlinked.data : ofSource.data) ?? [];
  const citation = citations.find((entry) => entry.id === selection.citation) ?? filterCitations(citations, citationFilter)[0] ?? null;
  const usage = useCommandQuery<SourcesUsageRow[]>("citation_usage", { id: citation?.id ?? 0 }, revision, citation !== null);
  const citationSource = (entry: WorkspaceCitation) => sourceList.find((each) => each.id === entry.master_source_id) ?? null;

  // The lists are read again at once, not only when the shell's revision comes round.
  const changed = () => {
    sources.refresh();
    unlinked.refresh();
    ofSource.refresh();
    usage.refresh();
    onChanged?.();
  };
  const edit = async (step: () => Promise<unknown>) => {
    const saved = (await run(step)) !== undefined;
    if (saved) changed();
    return saved;
  };
  const usageTarget = (row: UsageRow) => ({ kind: row.kind, id: row.id }) as LinkTarget;

  return {
    revision,
    sources,
    sourceList,
    shown,
    mode,
    setMode,
    sourceFilter,
    setSourceFilter,
    repositoryOf,
    repositoryName,
    group,
    source,
    citations,
    citation,
    citationSource,
    citationFilter,
    setCitationFilter,
    usage,
    unlinkedCount: unlinked.data?.length ?? 0,
    dialog,
    setDialog,
    action,
    changed,
    edit,
    /** The first error of the lists, else of the last action. */
    error: sources.error ?? repositories.error ?? templates.error ?? unlinked.error ?? ofSource.error ?? usage.error ?? action.error,
    selectGroup: (next: SourceGroup) => {
      setSelection({ group: next, citation: null });
      setCitationFilter("");
    },
    selectCitation: (id: number | null) => setSelection({ group, citation: id }),
    /** The citation moved to another source: that source is shown, so it stays in view. */
    citationMoved: (sourceId: number, citationId: number) => setSelection({ group: sourceId, citation: citationId }),
    citationSaved: (id: number) => {
      setDialog(null);
      setCitationFilter("");
      setSelection({ group, citation: id });
      changed();
    },
    sourceSaved: (id: number) => {
      setDialog(null);
      setSelection({ group: id || null, citation: null });
      changed();
    },
    // A pasted citation supports nothing yet, so it is listed among the unlinked ones.
    pasted: (id: number) => {
      setCitationFilter("");
      setSelection({ group: "unlinked", citation: id });
      changed();
    },
    askDelete: (entry: WorkspaceCitation) => setDialog({ kind: "delete", citation: entry, attachedTo: entry.link_count ?? usage.data?.length ?? 0 }),
    deleted: () => setSelection((current) => ({ group: current.group ?? group, citation: null })),
    rate: (row: UsageRow, level: number) => citation && void edit(() => linkCitation({ id: citation.id, target: usageTarget(row), certainty: level })),
    unlink: (row: UsageRow) => citation && void edit(() => unlinkCitation({ id: citation.id, target: usageTarget(row) })),
  };
}

export type SourcesWorkspaceState = ReturnType<typeof useSourcesWorkspace>;
