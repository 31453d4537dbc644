// The Data Errors Report: the problem analysis the checker dialog runs,
// with the report's switches and the fixed limits, as a summary of counts
// and the problems of each person. Masked persons are left out: their
// details are withheld, so every check on them would report a gap that is
// not in the tree.
import { analyseProblems, CATEGORIES, REPORT_LIMITS, type Severity } from "./problemAnalysis";
import type { ReportBlock, TableRow } from "./reportDocument";
import { bandTable, type ColumnSpec } from "./reportTables";
import { muted, type GLYPHS } from "./richText";
import type { BuildInput, BuiltContent } from "./reportBuilder";

const SEVERITY_GLYPHS: Record<Severity, keyof typeof GLYPHS> = { error: "square", warning: "triangle", note: "circle" };

const NO_PROBLEMS = "No problems found";

export function buildDataErrorsReport(input: BuildInput): BuiltContent {
  const { dataset, kindId, options } = input;
  const analysed = analyseProblems(dataset, REPORT_LIMITS, options).filter(({ person }) => !person.masked);
  const total = analysed.reduce((sum, { problems }) => sum + problems.length, 0);
  if (total === 0) return { blocks: [{ type: "narrative", items: [{ kind: "paragraph", text: [muted(`${NO_PROBLEMS}.`)] }] }] };

  const counts = CATEGORIES.map((category) => analysed.reduce((sum, { problems }) => sum + problems.filter((problem) => problem.category === category).length, 0));
  const summary = {
    ...bandTable(
      kindId,
      { divider: false },
      [...CATEGORIES, "Total"].map((label): ColumnSpec => [label, "1fr", true]),
      [{ cells: [...counts, total].map(String) }],
    ),
    zebra: false,
  };
  const legend: ReportBlock = {
    type: "table",
    showHeader: false,
    columns: [{ label: "" }, { label: "" }, { label: "" }],
    rows: [
      {
        muted: true,
        cells: [
          { glyph: "square", text: "Error" },
          { glyph: "triangle", text: "Warning" },
          { glyph: "circle", text: "Note" },
        ],
      },
    ],
  };

  const listed = analysed.filter(({ problems }) => problems.length > 0 || options.includeClean);
  const rows: TableRow[] = listed.flatMap(({ person, problems }): TableRow[] => {
    const group: TableRow = { group: true, personId: person.id, cells: [person.birth ? { text: person.listName, sub: `·  b. ${person.birth}` } : person.listName] };
    if (problems.length === 0) return [group, { muted: true, personId: person.id, cells: [NO_PROBLEMS, "", ""] }];
    return [
      group,
      ...problems.map((problem) => ({
        personId: person.id,
        cells: [{ glyph: SEVERITY_GLYPHS[problem.severity], text: problem.category }, problem.text, problem.involved],
      })),
    ];
  });
  const specs: ColumnSpec[] = [
    ["Category", "18%"],
    ["Problem", "52%"],
    ["Fact / date involved", "30%"],
  ];
  return {
    blocks: [
      { type: "sectionBar", text: "Summary", count: String(total) },
      summary,
      legend,
      { type: "sectionBar", text: "Problems by person", count: String(listed.length) },
      bandTable(kindId, options, specs, rows, "solid"),
    ],
  };
}
