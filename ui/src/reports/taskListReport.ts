// The Task List: the research tasks of the tree, most pressing first, kept
// to tasks whose record the report may show, optionally grouped by
// category or by the record they are for.
import { addToGroup } from "./groups";
import { formatDate } from "../kit/dates";
import { TASK_PRIORITIES } from "../records/recordWords";
import type { ResearchTask } from "../records/taskView";
import type { TableRow } from "./reportDocument";
import { ReportRecordLabels } from "./reportRecordLabel";
import { bandTable, groupRow, type ColumnSpec } from "./reportTables";
import type { ReportCell } from "./richText";
import type { BuildInput, BuiltContent } from "./reportBuilder";

const MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"];
const GENERAL_TASK = "General task";
const NO_CATEGORY = "No category";

/** A YYYY-MM-DD due date in the date display; other texts as they are. */
function dueDateDisplay(isoDate: string | null): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(isoDate ?? "");
  if (!match) return isoDate ?? "";
  return formatDate(`${Number(match[3])} ${MONTHS[Number(match[2]) - 1]} ${match[1]}`);
}

const capitalisedKind = (kind: string) => kind.replaceAll("_", " ").replace(/^./, (first) => first.toUpperCase());
const categoryText = (task: ResearchTask) => (task.category > 0 ? `Category ${task.category}` : "");

function priorityCell(priority: number): ReportCell {
  const label = TASK_PRIORITIES[Math.min(TASK_PRIORITIES.length - 1, Math.max(0, priority))]!;
  return priority >= 2 ? { glyph: "triangle", text: label } : label;
}

const naturalCollator = new Intl.Collator("en", { numeric: true });

function groupsOf(tasks: { task: ResearchTask; linked: string }[], by: "category" | "person") {
  const groups = new Map<string, typeof tasks>();
  for (const entry of tasks) {
    const key = by === "category" ? categoryText(entry.task) || NO_CATEGORY : entry.linked;
    addToGroup(groups, key, entry);
  }
  const last = by === "category" ? NO_CATEGORY : GENERAL_TASK;
  const keys = [...groups.keys()].sort((a, b) => Number(a === last) - Number(b === last) || naturalCollator.compare(a, b));
  return keys.map((key) => ({ heading: key, items: groups.get(key)! }));
}

export function buildTaskList(input: BuildInput): BuiltContent {
  const { data, dataset, kindId, options, tasks } = input;
  const labels = new ReportRecordLabels(dataset, { sources: data.sources ?? [], media: data.media ?? [] });
  const kept = tasks
    .filter((task) => options.completed || !task.complete)
    .map((task) => ({ task, label: task.target ? labels.label(task.target) : GENERAL_TASK }))
    .filter((entry): entry is { task: ResearchTask; label: string } => entry.label !== null)
    .map(({ task, label }) => ({ task, linked: label || `${capitalisedKind(task.target!.kind)} #${task.target!.id}` }))
    .sort(
      (a, b) =>
        b.task.priority - a.task.priority ||
        Number(!a.task.due_date) - Number(!b.task.due_date) ||
        (a.task.due_date ?? "").localeCompare(b.task.due_date ?? "") ||
        a.task.id - b.task.id,
    );
  const showLinked = options.taskFor && options.taskGroup !== "person";
  const row = ({ task, linked }: { task: ResearchTask; linked: string }): TableRow => {
    const cells: ReportCell[] = [{ glyph: task.complete ? "boxChecked" : "box" }, task.text, categoryText(task), priorityCell(task.priority)];
    if (options.dueDate) cells.push(dueDateDisplay(task.due_date));
    if (showLinked) cells.push(linked);
    return task.complete ? { cells, muted: true } : { cells };
  };
  const rows =
    options.taskGroup === "none"
      ? kept.map(row)
      : groupsOf(kept, options.taskGroup).flatMap((group) => [groupRow(group.heading, group.items.length), ...group.items.map(row)]);
  const specs: ColumnSpec[] = [
    ["", "14pt"],
    ["Task", "3fr"],
    ["Category", "1fr"],
    ["Priority", "0.9fr"],
  ];
  if (options.dueDate) specs.push(["Due", "0.9fr"]);
  if (showLinked) specs.push(["Linked to", "1.6fr"]);
  return { blocks: [bandTable(kindId, options, specs, rows, "solid")] };
}
