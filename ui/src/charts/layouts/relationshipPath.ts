// How two persons are related: the shortest blood line through a common
// ancestor, or else the shortest chain of spouses, parents and children,
// each person on it labelled by the relation to the first person.

import type { ChartGraph } from "../engine/chartGraph";

interface KinshipPath {
  up: number;
  down: number;
  sex: string;
  half: boolean;
  side: "paternal" | "maternal" | null;
}

/** The kinship label of a path, such as "brother" or "2nd cousin 1x removed". */
export type KinshipLabel = (path: KinshipPath) => string;

export interface RelationshipPath {
  persons: number[];
  labels: string[];
  /** The index of the common ancestor on a blood path, null for a path by marriage. */
  apex: number | null;
  civil: number | null;
  canon: number | null;
}

interface Reached {
  distance: number;
  /** The child the ancestor was reached from. */
  child: number | null;
}

function ancestorsOf(graph: ChartGraph, person: number): Map<number, Reached> {
  const reached = new Map<number, Reached>([[person, { distance: 0, child: null }]]);
  const queue = [person];
  for (let index = 0; index < queue.length; index++) {
    const id = queue[index]!;
    for (const set of graph.parentSets(id))
      for (const parent of [set.father, set.mother])
        if (parent !== null && !reached.has(parent)) {
          reached.set(parent, { distance: reached.get(id)!.distance + 1, child: id });
          queue.push(parent);
        }
  }
  return reached;
}

function lineUp(ancestors: Map<number, Reached>, apex: number): number[] {
  const line = [apex];
  for (let child = ancestors.get(apex)!.child; child !== null; child = ancestors.get(child)!.child) line.push(child);
  return line.reverse();
}

function coupleWith(graph: ChartGraph, child: number, parent: number): number | undefined {
  return graph.parentSets(child).find((set) => set.father === parent || set.mother === parent)?.coupleId;
}

interface BloodLine {
  persons: number[];
  apex: number;
}

function bloodLine(graph: ChartGraph, from: number, to: number, fromAncestors = ancestorsOf(graph, from)): BloodLine | null {
  const toAncestors = ancestorsOf(graph, to);
  let best: { id: number; up: number; down: number } | null = null;
  for (const [id, reached] of fromAncestors) {
    const other = toAncestors.get(id);
    if (!other) continue;
    const candidate = { id, up: reached.distance, down: other.distance };
    if (!best || candidate.up + candidate.down < best.up + best.down || (candidate.up + candidate.down === best.up + best.down && candidate.up < best.up))
      best = candidate;
  }
  if (!best) return null;
  const upward = lineUp(fromAncestors, best.id);
  const downward = lineUp(toAncestors, best.id).reverse();
  return { persons: [...upward, ...downward.slice(1)], apex: best.up };
}

function bloodLabel(graph: ChartGraph, line: BloodLine, index: number, kinship: KinshipLabel): string {
  const { persons, apex } = line;
  const before = persons[apex - 1];
  const after = persons[apex + 1];
  const half =
    index > apex && apex > 0 && before !== undefined && after !== undefined && coupleWith(graph, before, persons[apex]!) !== coupleWith(graph, after, persons[apex]!);
  const sex = graph.person(persons[index]!)?.sex ?? "Unknown";
  return kinship({ up: Math.min(index, apex), down: Math.max(0, index - apex), sex, half, side: null });
}

const STEP_WORDS: Record<"spouse" | "parent" | "child", [string, string, string]> = {
  spouse: ["husband", "wife", "spouse"],
  parent: ["father", "mother", "parent"],
  child: ["son", "daughter", "child"],
};

function stepWord(step: keyof typeof STEP_WORDS, sex: string): string {
  const [male, female, other] = STEP_WORDS[step];
  return sex === "Male" ? male : sex === "Female" ? female : other;
}

function familyChain(graph: ChartGraph, from: number, to: number): { persons: number[]; steps: (keyof typeof STEP_WORDS)[] } | null {
  const reached = new Map<number, { previous: number | null; step: keyof typeof STEP_WORDS | null }>([[from, { previous: null, step: null }]]);
  const queue = [from];
  for (let index = 0; index < queue.length && !reached.has(to); index++) {
    const id = queue[index]!;
    const next: [number, keyof typeof STEP_WORDS][] = [
      ...graph.spouses(id).map((spouse): [number, "spouse"] => [spouse.personId, "spouse"]),
      ...graph.parentSets(id).flatMap((set) => [set.father, set.mother].flatMap((parent): [number, "parent"][] => (parent === null ? [] : [[parent, "parent"]]))),
      ...graph.children(id).map((child): [number, "child"] => [child, "child"]),
    ];
    for (const [person, step] of next)
      if (!reached.has(person)) {
        reached.set(person, { previous: id, step });
        queue.push(person);
      }
  }
  if (!reached.has(to)) return null;
  const persons: number[] = [];
  const steps: (keyof typeof STEP_WORDS)[] = [];
  for (let at: number | null = to; at !== null; at = reached.get(at)!.previous) {
    persons.unshift(at);
    const step = reached.get(at)!.step;
    if (step) steps.unshift(step);
  }
  return { persons, steps };
}

/** The path from one person to another, or null when they are not related. */
export function relationshipPath(graph: ChartGraph, from: number, to: number, kinship: KinshipLabel): RelationshipPath | null {
  const fromAncestors = ancestorsOf(graph, from);
  const blood = bloodLine(graph, from, to, fromAncestors);
  if (blood) {
    const up = blood.apex;
    const down = blood.persons.length - 1 - up;
    const labels = blood.persons.map((_, index) => bloodLabel(graph, blood, index, kinship));
    return { persons: blood.persons, labels, apex: up, civil: up + down, canon: Math.max(up, down) };
  }
  const chain = familyChain(graph, from, to);
  if (!chain) return null;
  const labels = ["self"];
  chain.persons.slice(1).forEach((person, index) => {
    const line = bloodLine(graph, from, person, fromAncestors);
    const sex = graph.person(person)?.sex ?? "Unknown";
    if (line) labels.push(bloodLabel(graph, line, line.persons.length - 1, kinship));
    else labels.push(index === 0 ? stepWord(chain.steps[index]!, sex) : `${stepWord(chain.steps[index]!, sex)} of ${labels[labels.length - 1]}`);
  });
  return { persons: chain.persons, labels, apex: null, civil: null, canon: null };
}
