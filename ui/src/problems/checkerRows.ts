// What the "Check for Problems" dialog shows of the analysis: one row per
// problem with the person's list name and life, the counts per severity,
// the status line, the filters and the research task a problem becomes.
// Kept apart from the component so each rule can be checked on its own.
import { getPreference } from "../prefs/store";
import { prepareReportDataset } from "../reports/reportDataset";
import type { ReportSnapshot } from "../reports/reportSnapshot";
import { analyseProblems, CATEGORIES, SEVERITIES, type Problem, type ProblemCategory, type ProblemLimits, type Severity } from "../reports/problemAnalysis";

export interface CheckerRow extends Problem {
  personId: number;
  /** The list name. */
  person: string;
  life: string;
}

export interface CheckerResult {
  personCount: number;
  rows: CheckerRow[];
  counts: Record<Severity, number>;
}

export function checkerLimits(): ProblemLimits {
  return {
    maxAge: getPreference("warnings.maxAge"),
    minParentAge: getPreference("warnings.minParentAge"),
    maxMotherAge: getPreference("warnings.maxMotherAge"),
    maxFatherAge: getPreference("warnings.maxFatherAge"),
    minMarriageAge: getPreference("warnings.minMarriageAge"),
  };
}

/** Every problem of the tree, errors first, then warnings, then notes. */
export function checkTree(snapshot: ReportSnapshot, limits: ProblemLimits, year?: number): CheckerResult {
  const dataset = prepareReportDataset(snapshot, null, { includePrivate: true, privatizeLiving: false }, year);
  const analysed = analyseProblems(dataset, limits, { personErrors: true, dateErrors: true, preferredOnly: false });
  const rows = analysed.flatMap(({ person, problems }) => {
    const life = [person.birth ? `b. ${person.birth}` : "", person.death ? `d. ${person.death}` : ""].filter(Boolean).join(" – ");
    return problems.map((problem) => ({ ...problem, personId: person.id, person: person.listName, life }));
  });
  rows.sort((a, b) => SEVERITIES.indexOf(a.severity) - SEVERITIES.indexOf(b.severity));
  const counts = { error: 0, warning: 0, note: 0 };
  for (const row of rows) counts[row.severity] += 1;
  return { personCount: analysed.length, rows, counts };
}

const WORDS: Record<Severity, [string, string]> = { error: ["error", "errors"], warning: ["warning", "warnings"], note: ["note", "notes"] };
export const SEVERITY_LABELS: Record<Severity, string> = { error: "Error", warning: "Warning", note: "Note" };
export const SEVERITY_PLURALS: Record<Severity, string> = { error: "Errors", warning: "Warnings", note: "Notes" };

const grouped = (n: number) => n.toLocaleString("en-US");

/** "Checked 3 people and found 1 error and 2 notes." with the filter's share when it hides rows. */
export function checkerStatus(result: CheckerResult, shown: number): string {
  const parts = SEVERITIES.filter((severity) => result.counts[severity] > 0).map(
    (severity) => `${grouped(result.counts[severity])} ${WORDS[severity][result.counts[severity] === 1 ? 0 : 1]}`,
  );
  const summary = parts.length === 0 ? "no problems" : parts.length === 1 ? parts[0] : `${parts.slice(0, -1).join(", ")} and ${parts.at(-1)}`;
  const persons = `${grouped(result.personCount)} ${result.personCount === 1 ? "person" : "people"}`;
  const total = result.rows.length;
  const share = shown < total ? ` Showing ${grouped(shown)} of ${grouped(total)}.` : "";
  return `Checked ${persons} and found ${summary}.${share}`;
}

export interface CheckerFilter {
  severities: Record<Severity, boolean>;
  category: ProblemCategory | "all";
  find: string;
}

export const ALL_PROBLEMS: CheckerFilter = { severities: { error: true, warning: true, note: true }, category: "all", find: "" };

/** Every blank-separated word must occur in the person, text and involved. */
export function filterRows(rows: readonly CheckerRow[], filter: CheckerFilter): CheckerRow[] {
  const words = filter.find.toLowerCase().split(/\s+/).filter(Boolean);
  return rows.filter((row) => {
    if (!filter.severities[row.severity]) return false;
    if (filter.category !== "all" && row.category !== filter.category) return false;
    const haystack = `${row.person} ${row.text} ${row.involved}`.toLowerCase();
    return words.every((word) => haystack.includes(word));
  });
}

/** The problems of each category among the severities shown. */
export function categoryCounts(rows: readonly CheckerRow[], severities: Record<Severity, boolean>): Record<ProblemCategory, number> {
  const counts = Object.fromEntries(CATEGORIES.map((category) => [category, 0])) as Record<ProblemCategory, number>;
  for (const row of rows) if (severities[row.severity]) counts[row.category] += 1;
  return counts;
}

/** The text of the research task a problem becomes. */
export function taskText(problem: Problem): string {
  return problem.involved ? `${problem.text} (${problem.involved})` : problem.text;
}

export const TASK_PRIORITY: Record<Severity, number> = { error: 2, warning: 1, note: 0 };

export type TaskState = "completed" | "added";

/** The state of the task each (person, task text) pair already has; an open task wins over completed ones. */
export function existingTasks(tasks: readonly { text: string; target: { kind: string; id: number } | null; complete: boolean }[]): Map<string, TaskState> {
  const states = new Map<string, TaskState>();
  for (const task of tasks) {
    if (task.target?.kind !== "person") continue;
    const key = taskKey(task.target.id, task.text.trim());
    if (!task.complete) states.set(key, "added");
    else if (!states.has(key)) states.set(key, "completed");
  }
  return states;
}

export function taskKey(personId: number, text: string): string {
  return JSON.stringify([personId, text]);
}
