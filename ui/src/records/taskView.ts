// What the research tasks view asks and shows: the filter it sends, the
// category choices, the label of a task's record, its due text and the tag
// lines. Kept apart from the component so each rule is seen on its own.

// A type, not an interface, so that it passes as a JSON value.
export type RecordRef = {
  kind: string;
  id: number;
};

export interface ResearchTask {
  id: number;
  text: string;
  target: RecordRef | null;
  priority: number;
  due_date: string | null;
  complete: boolean;
  category: number;
}

export interface ResolvedTarget {
  target: RecordRef;
  label: string;
  person_id: number | null;
  source_id: number | null;
  workspace: string | null;
  exists: boolean;
}

export interface ResearchTag {
  id: number;
  name: string;
  color: number | null;
  emphasize: boolean;
  is_system: boolean;
}

export const RECORD_KINDS: readonly { kind: string; words: string; caption: string }[] = [
  { kind: "person", words: "people", caption: "Person" },
  { kind: "relationship", words: "relationships", caption: "Relationship" },
  { kind: "fact", words: "facts", caption: "Fact" },
  { kind: "master_source", words: "sources", caption: "Source" },
  { kind: "citation", words: "source citations", caption: "Source citation" },
  { kind: "repository", words: "repositories", caption: "Repository" },
  { kind: "media_item", words: "media items", caption: "Media item" },
  { kind: "place", words: "places", caption: "Place" },
];

export function kindCaption(kind: string): string {
  return RECORD_KINDS.find((entry) => entry.kind === kind)?.caption ?? "Record";
}

export type TaskScope = "all" | "tree" | "person" | `kind:${string}`;
export type TaskStatus = "open" | "completed" | "any";

export interface TaskFilterChoice {
  scope: TaskScope;
  status: TaskStatus;
  /** Empty, or a priority number as text. */
  priority: string;
  /** Empty, or a category number as text. */
  category: string;
}

/** The `filter` of `list_tasks`; the person scope without a person lists all. */
export function taskFilter(choice: TaskFilterChoice, personId: number | null): Record<string, unknown> {
  const filter: Record<string, unknown> = {};
  if (choice.scope === "tree") filter.untargeted = true;
  else if (choice.scope === "person" && personId !== null) filter.target = { kind: "person", id: personId };
  else if (choice.scope.startsWith("kind:")) filter.target_kind = choice.scope.slice("kind:".length);
  if (choice.status === "open") filter.complete = false;
  else if (choice.status === "completed") filter.complete = true;
  if (choice.priority !== "") filter.priority = Number(choice.priority);
  if (choice.category !== "") filter.category = Number(choice.category);
  return filter;
}

/** Every category in use plus the chosen one, without 0, in number order. */
export function categoryChoices(all: readonly ResearchTask[], chosen: string): number[] {
  const numbers = new Set(all.map((task) => task.category));
  if (chosen !== "") numbers.add(Number(chosen));
  numbers.delete(0);
  return [...numbers].filter(Number.isFinite).sort((a, b) => a - b);
}

export function textFiltered(tasks: readonly ResearchTask[], text: string): ResearchTask[] {
  const wanted = text.toLowerCase();
  return tasks.filter((task) => task.text.toLowerCase().includes(wanted));
}

export const refKey = (ref: RecordRef) => `${ref.kind}:${ref.id}`;

/** The targets of the tasks, each once, in order of first occurrence. */
export function distinctTargets(tasks: readonly ResearchTask[]): RecordRef[] {
  const seen = new Map<string, RecordRef>();
  for (const task of tasks) if (task.target && !seen.has(refKey(task.target))) seen.set(refKey(task.target), task.target);
  return [...seen.values()];
}

export interface TargetLabel {
  text: string;
  exists: boolean;
  resolved: ResolvedTarget | null;
}

/** The linked-record label of a task (see the view for when it is a button). */
export function targetLabel(
  target: RecordRef | null,
  resolved: ResolvedTarget | undefined,
  current: { id: number | null; name: string | null },
  modern: boolean,
  personName?: string | null,
): TargetLabel {
  // A tree-wide task links no record, so there is none that could be deleted.
  if (!target) return { text: modern ? "General" : "General task", exists: true, resolved: null };
  const exists = resolved?.exists ?? true;
  if (target.kind === "person") {
    if (current.id === target.id && current.name?.trim()) return { text: current.name, exists, resolved: resolved ?? null };
    const text = resolved?.label || personName || `Person #${target.id}`;
    return { text, exists, resolved: resolved ?? null };
  }
  if (!resolved) return { text: `${kindCaption(target.kind)} #${target.id}`, exists: true, resolved: null };
  const prefixed = resolved.exists && target.kind !== "fact" && target.kind !== "relationship";
  return { text: prefixed ? `${kindCaption(target.kind)}: ${resolved.label}` : resolved.label, exists: resolved.exists, resolved };
}

/** Today's local date as YYYY-MM-DD. */
export function localToday(now = new Date()): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

export interface DueText {
  text: string;
  overdue: boolean;
}

export function dueText(task: Pick<ResearchTask, "due_date" | "complete">, today: string, locale?: string): DueText {
  if (!task.due_date) return { text: "No due date", overdue: false };
  const [year, month, day] = task.due_date.split("-").map(Number);
  const date = new Date(year!, (month ?? 1) - 1, day ?? 1);
  const text = Number.isNaN(date.getTime())
    ? task.due_date
    : new Intl.DateTimeFormat(locale, { day: "numeric", month: "short", year: "numeric" }).format(date);
  return { text, overdue: !task.complete && task.due_date < today };
}

export function tagDotClass(color: number | null): string {
  return `m-tag__dot m-tag__dot--${Math.abs(color ?? 0) % 5}`;
}
