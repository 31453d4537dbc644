// The queries of the research tasks view: the filtered tasks, every task
// (for the categories in use and whether the tree has any), the records the
// tasks point at, and the tags. A local counter reloads them after a change
// made here; the data revision reloads them after changes made elsewhere.
import { useState } from "react";
import { useCommandQuery } from "../api/hooks";
import { distinctTargets, type ResearchTag, type ResearchTask, type ResolvedTarget } from "../records/taskView";

export interface ResearchData {
  tasks: ResearchTask[];
  allTasks: ResearchTask[] | null;
  resolved: ResolvedTarget[];
  tags: ResearchTag[];
  personTags: ResearchTag[];
  loaded: boolean;
  error: string | null;
  reload: () => void;
}

export function useResearchData(
  filter: Record<string, unknown>,
  personId: number | null,
  revision: number,
  full: boolean,
): ResearchData {
  const [local, setLocal] = useState(0);
  const version = revision * 1000 + local;
  const tasks = useCommandQuery<ResearchTask[]>("list_tasks", { filter }, version);
  const all = useCommandQuery<ResearchTask[]>("list_tasks", { filter: {} }, version, full);
  const targets = distinctTargets(tasks.data ?? []);
  const resolved = useCommandQuery<ResolvedTarget[]>("resolve_targets", { targets }, version, targets.length > 0);
  const tags = useCommandQuery<ResearchTag[]>("list_tags", {}, version, full);
  const personTarget = { kind: "person", id: personId ?? 0 };
  const personTags = useCommandQuery<ResearchTag[]>("tags_for", { target: personTarget }, version, full && personId !== null);
  return {
    tasks: tasks.data ?? [],
    allTasks: all.data,
    resolved: resolved.data ?? [],
    tags: tags.data ?? [],
    personTags: personTags.data ?? [],
    loaded: tasks.data !== null,
    error: tasks.error ?? all.error ?? resolved.error ?? tags.error ?? personTags.error,
    reload: () => setLocal((count) => count + 1),
  };
}
