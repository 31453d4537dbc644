// The relationship chart: the line from one person up to the common
// ancestor and down to the other, in two columns under the ancestor (one
// column for a relationship by marriage), with the sentence that names the
// relationship above and, when asked, the degrees and the preparer below.

import { chartBox } from "../engine/boxContent";
import { boxMetrics, chartFont } from "../engine/chartFonts";
import type { ChartGraph } from "../engine/chartGraph";
import type { ChartBox, ChartLayout, ChartLine, ChartText } from "../engine/chartLayout";
import type { ChartOptions } from "../engine/chartOptions";
import { relationshipPath, type KinshipLabel, type RelationshipPath } from "./relationshipPath";
import { boxAt } from "./treeNodes";
import { largest } from "./manyValues";

const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

function sentence(graph: ChartGraph, from: number, to: number, path: RelationshipPath | null): string {
  const [fromName, toName] = [graph.person(from)!.name, graph.person(to)!.name];
  if (!path) return `${toName} is not related to ${fromName}`;
  if (from === to) return `${toName} is the same person as ${fromName}`;
  return `${toName} is the ${path.labels[path.labels.length - 1]} of ${fromName}`;
}

function apexPartner(graph: ChartGraph, path: RelationshipPath): number | null {
  const apex = path.apex!;
  const child = path.persons[apex - 1] ?? path.persons[apex + 1];
  if (child === undefined) return null;
  const set = graph.parentSets(child).find((candidate) => candidate.father === path.persons[apex] || candidate.mother === path.persons[apex]);
  if (!set) return null;
  return set.father === path.persons[apex] ? set.mother : set.father;
}

export function relationshipChart(
  graph: ChartGraph,
  from: number,
  to: number,
  options: ChartOptions,
  preparer: readonly string[],
  kinship: KinshipLabel,
): ChartLayout {
  const metrics = boxMetrics(options);
  const path = relationshipPath(graph, from, to, kinship);
  const name = metrics.nameSize;
  const width = 25 * name;
  const columnGap = 1.2 * name;
  const label = chartFont(options, "label");
  const gap = options.relationshipLabels ? Math.max(2.2 * metrics.detailSize, 1.9 * label.size) : 1.2 * name;
  const top = 2 * name + gap;
  const columns = [0, width + columnGap];

  const labelOf = (index: number) => (options.relationshipLabels && path ? { label: capitalised(path.labels[index]!) } : {});
  let keys = 0;
  // Boxes have one fixed width and carry no marriage line.
  const boxOf = (person: number, index: number, x: number, y: number): ChartBox => {
    const chartPerson = graph.person(person)!;
    const box = chartBox({ person: chartPerson }, options, metrics, width);
    const node = { key: `n${keys++}`, personId: person, box, row: index, c: 0, off: null, sex: chartPerson.sex, empty: false, root: person === to };
    return { ...boxAt(node, x + width / 2, y + box.h / 2), ...labelOf(index) };
  };
  const boxes: ChartBox[] = [];
  const lines: ChartLine[] = [];
  // A column of boxes under a box ending at `above` (joined by lines), or from the top (null).
  const column = (persons: number[], indices: number[], x: number, start: number, above: number | null, joined = true) => {
    let [y, previous] = [start, above];
    persons.forEach((person, position) => {
      const box = boxOf(person, indices[position]!, x, y);
      boxes.push(box);
      if (previous !== null && joined) lines.push({ points: [[x + width / 2, previous], [x + width / 2, y]] });
      [previous, y] = [y + box.h, y + box.h + gap];
    });
  };

  if (!path || path.apex === null) {
    const persons = path?.persons ?? [from, to];
    column(persons, persons.map((_, index) => index), (width + columnGap) / 2, top, null, path !== null);
  } else {
    const apexIndex = path.apex;
    const apex = boxOf(path.persons[apexIndex]!, apexIndex, columns[0]!, top);
    const partnerId = apexPartner(graph, path);
    boxes.push(apex);
    if (partnerId !== null) {
      const partner = boxOf(partnerId, apexIndex, columns[1]!, top);
      const { label: _label, ...unlabelled } = partner;
      const height = Math.max(apex.h, partner.h);
      [apex.h, apex.w, apex.split] = [height, 2 * width + columnGap, width + columnGap / 2];
      boxes.push({ ...unlabelled, h: height, noBorder: true });
      lines.push({ points: [[width + columnGap / 2, top], [width + columnGap / 2, top + height]], dotted: true });
    }
    const below = top + apex.h + gap;
    const fromSide = path.persons.slice(0, apexIndex).reverse();
    const toSide = path.persons.slice(apexIndex + 1);
    const fromIndices = fromSide.map((_, position) => apexIndex - 1 - position);
    const toIndices = toSide.map((_, position) => apexIndex + 1 + position);
    column(fromSide, fromIndices, columns[0]!, below, top + apex.h);
    column(toSide, toIndices, partnerId === null && fromSide.length === 0 ? columns[0]! : columns[1]!, below, top + apex.h);
  }

  const sentenceSize = typeof options.fonts.label?.size === "number" ? label.size : metrics.detailSize + 0.5;
  const texts: ChartText[] = [{ x: 0, y: name, text: sentence(graph, from, to, path), size: sentenceSize, bold: label.bold, anchor: "start", el: "label" }];
  let bottom = largest(boxes.map((box) => box.y + box.h), top);
  const detail = { size: metrics.detailSize, bold: metrics.detailBold, anchor: "start" as const, el: "detail" as const };
  if (options.civilCanon && path && path.apex !== null) {
    bottom += gap + name;
    texts.push({ ...detail, x: 0, y: bottom, text: `Civil: ${path.civil}    Canon: ${path.canon}` });
  }
  if (options.includePreparer && preparer.length > 0) {
    bottom += 2 * name;
    preparer.forEach((line, index) => {
      texts.push({ ...detail, x: 0, y: bottom, text: index === 0 ? `Prepared by: ${line}` : line });
      if (index < preparer.length - 1) bottom += 1.3 * metrics.detailSize;
    });
  }
  const right = largest(boxes.map((box) => box.x + box.w), 2 * width + columnGap);
  return { boxes, lines, texts, width: right, height: bottom + 0.3 * metrics.detailSize, duplicates: [] };
}
