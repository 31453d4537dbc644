// The Parentage Report: every person with the parents the report may show
// and the nature of each parent link, non-biological links in bold.
import type { ReportPerson } from "./reportDataset";
import type { TableRow } from "./reportDocument";
import { bandTable, type ColumnSpec } from "./reportTables";
import { bold, type Run } from "./richText";
import type { BuildInput, BuiltContent } from "./reportBuilder";

const BIOLOGICAL = new Set(["birth", "natural"]);

/** "Biological" for birth links, else the link type capitalised. */
function parentLinkType(nature: string): string {
  const value = nature.trim().toLowerCase();
  if (value === "" || BIOLOGICAL.has(value)) return "Biological";
  return value.charAt(0).toUpperCase() + value.slice(1);
}

function orderedParents(input: BuildInput, person: ReportPerson): { parent: ReportPerson; nature: string }[] {
  const sets = [...new Set(person.parents.map((link) => link.rel))];
  return person.parents
    .map((link) => ({ link, parent: input.dataset.people.get(link.id)! }))
    .filter(({ parent }) => !parent.hidden)
    .sort((a, b) => sets.indexOf(a.link.rel) - sets.indexOf(b.link.rel) || Number(a.parent.sex === "Female") - Number(b.parent.sex === "Female"))
    .map(({ link, parent }) => ({ parent, nature: link.nature }));
}

export function buildParentageReport(input: BuildInput): BuiltContent {
  const { dataset, kindId, options } = input;
  const rows = dataset.ordered.map((person): TableRow => {
    const parents = orderedParents(input, person);
    const types: Run[] = parents.flatMap(({ nature }, index) => {
      const type = parentLinkType(nature);
      const run = type === "Biological" ? type : bold(type);
      return index === 0 ? [run] : ["\n", run];
    });
    return { personId: person.id, cells: [person.listName, parents.map(({ parent }) => parent.listName).join("\n"), { text: types }] };
  });
  const specs: ColumnSpec[] = [
    ["Name", "38%"],
    ["Parents", "38%"],
    ["Relationship", "1fr"],
  ];
  return { blocks: [bandTable(kindId, options, specs, rows)] };
}
