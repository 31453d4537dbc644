// The part of `get_person`'s answer the People workspace reads, and the
// family it shows of it: the preferred parents, the shown spouse and the
// children of that couple or of no couple at all.
import { shownSpouseAndChildren } from "../../charts/treeViewState";
import type { FactBrief } from "../../persons/personDisplay";
import type { ParentEntry, PersonSummary } from "../../persons/personTypes";
import { preferredParentSet } from "../../persons/relationshipLabels";

export interface WorkspaceDetail {
  id: number;
  sex: string;
  names: { given: string; surname: string; preferred: boolean }[];
  facts: (FactBrief & { date_raw?: string; date?: unknown })[];
  parents: ParentEntry[];
  spouses: { person: PersonSummary; relationship_id: number }[];
  children: { person: PersonSummary; relationship_id: number }[];
}

export function detailName(detail: WorkspaceDetail): string {
  const name = detail.names.find((entry) => entry.preferred) ?? detail.names[0];
  return (name ? [name.given, name.surname].filter((part) => part?.trim()).join(" ") : "") || "(unnamed)";
}

/** The facts as the vital summary reads them: the stored date text. */
export function briefFacts(detail: WorkspaceDetail): FactBrief[] {
  return detail.facts.map((fact) => ({ tag: fact.tag, date: fact.date_raw ?? null, place: fact.place ?? null, preferred: fact.preferred }));
}

export interface ShownFamily {
  parents: PersonSummary[];
  spouse: PersonSummary | null;
  children: PersonSummary[];
}

export function shownFamily(detail: WorkspaceDetail, spouseRel: number | null): ShownFamily {
  const parents = preferredParentSet(detail.parents).map((entry) => entry.person);
  return { parents, ...shownSpouseAndChildren(detail, spouseRel) };
}

/** Up to three children listed; more: the first two, then " and {n} more". */
export function childrenLine(children: readonly PersonSummary[]): string {
  const names = children.map((child) => child.display_name || "(unnamed)");
  if (names.length <= 3) return names.join(", ");
  return `${names.slice(0, 2).join(", ")} and ${names.length - 2} more`;
}
