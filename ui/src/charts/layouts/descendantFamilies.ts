// The descendants of a person as nested family groups: the person with the
// spouses the policy shows, and under each member the children descending
// from that couple. A person reached twice is expanded only once; the walk
// keeps its own stack of unfinished families, so no depth of descendants
// can exhaust the call stack.

import type { ChartGraph } from "../engine/chartGraph";
import { pushAll } from "./manyValues";

interface Member {
  id: number;
  couple: number | null;
}

interface ChildGroup {
  /** The index of the member the children descend from. */
  from: number;
  kids: FamilyGroup[];
}

export interface FamilyGroup {
  row: number;
  members: Member[];
  groups: ChildGroup[];
  /** Further families shown beside this one. */
  extras: FamilyGroup[];
  /** Children drawn as a vertical list. */
  stacked: boolean;
}

export interface FamilyPolicy {
  allow(id: number, row: number): boolean;
  spouses(id: number, row: number): boolean;
  /** Show a spouse's other families. */
  extras: boolean;
  stackedRow: number | null;
}

interface PendingChild {
  id: number;
  row: number;
  into: FamilyGroup[];
}

interface Frame {
  pending: PendingChild[];
  /** How many pending children are done. */
  done: number;
  /** The spouse members this family used first, for their other families. */
  newSpouses: Member[];
  person: number;
  family: FamilyGroup;
}

export function leafFamily(id: number, row: number): FamilyGroup {
  return { row, members: [{ id, couple: null }], groups: [], extras: [], stacked: false };
}

export function descendantFamilies(graph: ChartGraph, person: number, row: number, policy: FamilyPolicy, used: Set<number>): FamilyGroup {
  const open = (id: number, at: number): Frame => {
    used.add(id);
    const shown = policy.spouses(id, at) ? graph.spouses(id).filter((spouse) => policy.allow(spouse.personId, at)) : [];
    const members: Member[] = [{ id, couple: shown[0]?.coupleId ?? null }, ...shown.map((spouse) => ({ id: spouse.personId, couple: spouse.coupleId }))];
    const newSpouses = members.slice(1).filter((member) => !used.has(member.id));
    for (const member of newSpouses) used.add(member.id);
    const listed = new Set(shown.flatMap((spouse) => graph.childrenOf(spouse.coupleId)));
    const allowed = (children: number[]) => children.filter((child) => policy.allow(child, at + 1));
    const groups = [
      { from: 0, kids: [] as FamilyGroup[], ids: allowed(graph.children(id).filter((child) => !listed.has(child))) },
      ...shown.map((spouse, index) => ({ from: index + 1, kids: [] as FamilyGroup[], ids: allowed(graph.childrenOf(spouse.coupleId)) })),
    ]
      .filter((group) => group.ids.length > 0)
      .map((group) => ({ ...group, pending: group.ids.map((child) => ({ id: child, row: at + 1, into: group.kids })) }));
    const family: FamilyGroup = { row: at, members, groups: groups.map(({ from, kids }) => ({ from, kids })), extras: [], stacked: at === policy.stackedRow };
    return { pending: groups.flatMap((group) => group.pending), done: 0, newSpouses: policy.extras ? newSpouses : [], person: id, family };
  };

  const extraFamilies = (frame: Frame): Frame[] =>
    frame.newSpouses.flatMap((spouse) =>
      graph
        .spouses(spouse.id)
        .filter((partner) => partner.personId !== frame.person && !used.has(partner.personId) && policy.allow(partner.personId, frame.family.row))
        .map((partner): Frame => {
          used.add(partner.personId);
          const kids: FamilyGroup[] = [];
          const ids = graph.childrenOf(partner.coupleId).filter((child) => policy.allow(child, frame.family.row + 1));
          const members = [
            { id: spouse.id, couple: partner.coupleId },
            { id: partner.personId, couple: partner.coupleId },
          ];
          const family: FamilyGroup = { row: frame.family.row, members, groups: ids.length > 0 ? [{ from: 1, kids }] : [], extras: [], stacked: frame.family.row === policy.stackedRow };
          frame.family.extras.push(family);
          return { pending: ids.map((id) => ({ id, row: frame.family.row + 1, into: kids })), done: 0, newSpouses: [], person: spouse.id, family };
        }),
    );

  const root = open(person, row);
  const stack: Frame[] = [root];
  while (stack.length > 0) {
    const frame = stack[stack.length - 1]!;
    const child = frame.pending[frame.done++];
    if (!child) {
      stack.pop();
      pushAll(stack, extraFamilies(frame).reverse());
      continue;
    }
    if (used.has(child.id) || frame.family.stacked) {
      used.add(child.id);
      child.into.push(leafFamily(child.id, child.row));
      continue;
    }
    const opened = open(child.id, child.row);
    child.into.push(opened.family);
    stack.push(opened);
  }
  return root.family;
}
