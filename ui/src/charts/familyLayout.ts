// The family view: grandparents, parents, the person with the spouse, and
// the children, in four rows. Boxes are placed by their centre on a column
// pitch so that each couple sits symmetrically over its child.

import type { AncestorNode, PersonSummary } from "../persons/personTypes";
import { pickFatherMother } from "../persons/relationshipLabels";
import type { BoxSizes } from "./layoutSizes";
import { finishLayout, personNode, slotNode, type Layout, type LayoutNode } from "./layoutTypes";

export function familyLayout(
  tree: AncestorNode,
  spouse: PersonSummary | null | undefined,
  children: readonly PersonSummary[],
  showSpouseSlot: boolean,
  sizes: BoxSizes,
): Layout {
  const { w, h, gapY } = sizes;
  const pitch = w + sizes.gapX;
  const rowY = (row: number) => row * (h + gapY);
  const nodes: LayoutNode[] = [];
  const edges: string[] = [];
  const rect = (centre: number, row: number) => ({ x: centre - w / 2, y: rowY(row), w, h });

  // One card for a parent position: the person, or the slot to add one.
  const placeParent = (key: string, role: "father" | "mother", parent: AncestorNode | undefined, forId: number, centre: number, row: number) => {
    if (parent !== undefined) nodes.push(personNode(key, "card", parent.person, rect(centre, row)));
    else nodes.push(slotNode(key, "card", role, forId, role === "father" ? "Male" : "Female", rect(centre, row)));
  };

  // The couple of row `row` standing at left and right over a child at `child`.
  const coupleConnector = (row: number, left: number, right: number, child: number) => {
    const bottom = rowY(row) + h;
    const mid = bottom + gapY / 2;
    edges.push(`M${left},${bottom} V${mid} H${right} V${bottom}`);
    edges.push(`M${child},${mid} V${rowY(row + 1)}`);
  };

  const person = tree.person;
  const withSpouse = Boolean(spouse) || showSpouseSlot;
  const personCentre = withSpouse ? -pitch / 2 : 0;

  const [father, mother] = pickFatherMother(tree.parents);
  placeParent("father", "father", father, person.id, -pitch, 1);
  placeParent("mother", "mother", mother, person.id, pitch, 1);
  coupleConnector(1, -pitch, pitch, personCentre);
  [father, mother].forEach((parent, index) => {
    if (parent === undefined) return;
    const centre = index === 0 ? -pitch : pitch;
    const [grandfather, grandmother] = pickFatherMother(parent.parents);
    placeParent(`g${index}f`, "father", grandfather, parent.person.id, centre - pitch / 2, 0);
    placeParent(`g${index}m`, "mother", grandmother, parent.person.id, centre + pitch / 2, 0);
    coupleConnector(0, centre - pitch / 2, centre + pitch / 2, centre);
  });

  nodes.push(personNode("root", "card", person, rect(personCentre, 2)));
  if (spouse) {
    nodes.push(personNode("spouse", "card", spouse, rect(pitch / 2, 2)));
    edges.push(`M${personCentre + w / 2},${rowY(2) + h / 2} H${pitch / 2 - w / 2}`);
  } else if (showSpouseSlot) {
    nodes.push(slotNode("spouse", "card", "spouse", person.id, "Unknown", rect(pitch / 2, 2)));
  }

  if (children.length > 0) {
    const first = -((children.length - 1) * pitch) / 2;
    const barY = rowY(2) + h + gapY / 2;
    edges.push(`M0,${withSpouse ? rowY(2) + h / 2 : rowY(2) + h} V${barY}`);
    if (children.length > 1) edges.push(`M${first},${barY} H${-first}`);
    children.forEach((child, index) => {
      const centre = first + index * pitch;
      nodes.push(personNode(`c${index}`, "card", child, rect(centre, 3)));
      edges.push(`M${centre},${barY} V${rowY(3)}`);
    });
  }
  return finishLayout(nodes, edges);
}
