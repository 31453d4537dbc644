// The ancestors of a person as a tree of slots: known parents, empty boxes
// for unknown ones (a form to fill in), and invisible slots that keep the
// space of missing ancestors so that perfect spacing aligns cousins. The
// depth is capped, so the recursion stays within fifteen levels.

import type { ChartGraph } from "../engine/chartGraph";
import type { ChartOptions } from "../engine/chartOptions";
import { capGenerations } from "./chartSpacing";

export interface Slot {
  id: number | null;
  root?: boolean;
  /** The couple of the box: an id, null for an unknown couple, absent for none. */
  couple?: number | null;
  empty?: boolean;
  invisible?: boolean;
}

export interface AncestorNode {
  slot: Slot;
  gen: number;
  /** Father's side first. */
  parents: AncestorNode[];
}

export function ancestorTree(graph: ChartGraph, root: Slot, generations: number, options: ChartOptions, visited: Set<number>): AncestorNode {
  const depth = capGenerations(generations);
  const grow = (slot: Slot, gen: number): AncestorNode => {
    const node: AncestorNode = { slot, gen, parents: [] };
    if (gen >= depth) return node;
    if (slot.id !== null) {
      if (visited.has(slot.id) && !options.duplicateAncestors) return node;
      visited.add(slot.id);
    }
    const set = slot.id === null ? undefined : graph.preferredSet(slot.id);
    const [father, mother] = [set?.father ?? null, set?.mother ?? null];
    const both = father !== null && mother !== null;
    const couple = both ? { couple: set!.coupleId } : options.includeEmptyBranches ? { couple: null } : {};
    const missing = (): Slot | null => {
      if (options.includeEmptyBranches && !slot.invisible) return { id: null, empty: true, ...couple };
      return options.spacing === "perfect" ? { id: null, invisible: true } : null;
    };
    const known = (id: number | null) => (id === null ? missing() : { id, ...couple });
    const onlyKnown = (father === null) !== (mother === null) && !options.includeEmptyBranches && options.spacing !== "perfect";
    const slots = onlyKnown ? [{ id: (father ?? mother)!, ...couple }] : [known(father), known(mother)];
    for (const parent of slots) if (parent) node.parents.push(grow(parent, gen + 1));
    return node;
  };
  return grow(root, 0);
}
