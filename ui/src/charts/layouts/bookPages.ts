// The vertical pedigree cut into a book: each page shows a few generations
// above its own root person, and the persons of a page's top row continue
// on later pages. The number of pages is limited; past the limit the
// layout reports how many pages the chart would have needed.

import { MAX_CHART_PAGES } from "../engine/buildChart";
import { chartFont } from "../engine/chartFonts";
import type { ChartGraph } from "../engine/chartGraph";
import type { ChartBox, ChartLayout, ChartText } from "../engine/chartLayout";
import type { ChartOptions } from "../engine/chartOptions";
import { capGenerations } from "./chartSpacing";
import { pedigreeFamily } from "./pedigreeFamily";
import { normalizeLayout } from "./placeRows";
import { largest } from "./manyValues";

interface PageEntry {
  person: number;
  generation: number;
  /** The number of the page this one continues, if any. */
  from: number | null;
}

function generationsPerPage(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? Math.min(8, Math.max(2, Math.round(value))) : 4;
}

export function bookPages(graph: ChartGraph, rootId: number, options: ChartOptions): ChartLayout {
  const perPage = generationsPerPage(options.generationsPerPage);
  const total = capGenerations(options.generations);
  const font = chartFont(options, "label", { italic: true });
  const note = (x: number, y: number, text: string): ChartText => ({ x, y, text, size: font.size, bold: font.bold, italic: font.italic, anchor: "middle", el: "label" });
  const queue: PageEntry[] = [{ person: rootId, generation: 0, from: null }];
  const pageOfPerson = new Map<number, number>();
  const pages: ChartLayout[] = [];
  let overflow: number | undefined;

  for (let index = 0; index < queue.length; index++) {
    if (pages.length === MAX_CHART_PAGES) {
      overflow = queue.length;
      break;
    }
    const entry = queue[index]!;
    const shown = Math.min(perPage - 1, total - entry.generation);
    const pageOptions = index === 0 ? options : { ...options, includeSiblings: false, includeSpouses: false };
    const page = pedigreeFamily(graph, entry.person, { ...pageOptions, generations: shown }, { orientation: "vertical", withDescendants: false });
    const texts = [...page.texts];
    const centre = (box: ChartBox) => box.x + box.w / 2;
    if (entry.from !== null) {
      const root = page.boxes.find((box) => box.root)!;
      root.root = false;
      texts.push(note(centre(root), root.y + root.h + 1.9 * font.size, `Continued from page ${entry.from}`));
    }
    if (entry.generation + shown < total) {
      const top = page.boxes.filter((box) => box.gen === -shown && !box.empty && box.duplicate === undefined && box.personId !== null);
      for (const box of top.filter((candidate) => graph.parents(candidate.personId!).some((parent) => parent !== null))) {
        const reused = options.duplicateAncestors ? undefined : pageOfPerson.get(box.personId!);
        const target = reused ?? queue.push({ person: box.personId!, generation: entry.generation + shown, from: index + 1 });
        if (reused === undefined) pageOfPerson.set(box.personId!, target);
        texts.push(note(centre(box), box.y - 2.1 * font.size, "Continued on"), note(centre(box), box.y - 0.9 * font.size, `page ${target}`));
      }
    }
    const normalized = normalizeLayout(page.boxes, page.lines, texts, page.duplicates);
    pages.push({
      ...normalized,
      boxes: normalized.boxes.map((box) => ({ ...box, key: `p${index}.${box.key}`, page: index })),
      texts: normalized.texts.map((text) => ({ ...text, page: index })),
    });
  }
  return {
    boxes: pages.flatMap((page) => page.boxes),
    lines: [],
    texts: [],
    width: largest(pages.map((page) => page.width), 0),
    height: largest(pages.map((page) => page.height), 0),
    duplicates: [...new Set(pages.flatMap((page) => page.duplicates))],
    pages,
    ...(overflow === undefined ? {} : { pageOverflow: overflow }),
  };
}
