// The fan chart's geometry: each ancestor is a slice of a ring, the father
// taking the first half of the child's angle range and the mother the
// second, so that the father's side is the upper half of the circle.
// Angles are in degrees, clockwise on screen from the positive x axis.

import type { AncestorNode } from "../persons/personTypes";
import { pickFatherMother } from "../persons/relationshipLabels";
import { truncateText } from "../persons/personDisplay";
import { yearOf, yearText } from "../kit/dates";

export const FAN_SIZE = 600;
export const FAN_CENTRE = 300;
const FAN_INNER_RADIUS = 55;
const FAN_RING_WIDTH = 48;
const FAN_RING_GAP = 4;
export const FAN_CENTRE_RADIUS = 49;
const FAN_LABEL_LENGTH = 14;
export const FAN_MIN_GENERATIONS = 2;
export const FAN_MAX_GENERATIONS = 8;
export const FAN_DEFAULT_GENERATIONS = 4;

export interface FanPerson {
  id: number;
  generation: number;
  start: number;
  end: number;
  name: string;
  label: string;
  birth: string | null;
  death: string | null;
}

export function clampFanGenerations(generations: number): number {
  return Math.min(FAN_MAX_GENERATIONS, Math.max(FAN_MIN_GENERATIONS, Math.round(generations)));
}

/** The person and the ancestors drawn for `generations` (which counts the person's own). */
export function fanPeople(tree: AncestorNode, generations: number): FanPerson[] {
  const limit = clampFanGenerations(generations);
  const people: FanPerson[] = [];
  const pending: { node: AncestorNode; generation: number; start: number; end: number }[] = [
    { node: tree, generation: 0, start: -180, end: 180 },
  ];
  while (pending.length > 0) {
    const { node, generation, start, end } = pending.shift()!;
    const name = node.person.display_name || "(unnamed)";
    people.push({
      id: node.person.id,
      generation,
      start,
      end,
      name,
      label: truncateText(name, FAN_LABEL_LENGTH),
      birth: node.person.birth ?? null,
      death: node.person.death ?? null,
    });
    if (generation + 1 >= limit) continue;
    const middle = (start + end) / 2;
    const [father, mother] = pickFatherMother(node.parents);
    if (father) pending.push({ node: father, generation: generation + 1, start, end: middle });
    if (mother) pending.push({ node: mother, generation: generation + 1, start: middle, end });
  }
  return people;
}

/** The inner and outer radius of the ring of a generation ≥ 1. */
export function ringRadii(generation: number): { inner: number; outer: number } {
  const inner = FAN_INNER_RADIUS + (generation - 1) * FAN_RING_WIDTH;
  return { inner, outer: inner + FAN_RING_WIDTH - FAN_RING_GAP };
}

function pointAt(radius: number, degrees: number): string {
  const radians = (degrees * Math.PI) / 180;
  const x = FAN_CENTRE + radius * Math.cos(radians);
  const y = FAN_CENTRE + radius * Math.sin(radians);
  return `${round(x)},${round(y)}`;
}

function round(value: number): number {
  return Math.round(value * 100) / 100;
}

/** The closed path of a ring slice of generation ≥ 1 across [start, end]. */
export function slicePath(generation: number, start: number, end: number): string {
  const { inner, outer } = ringRadii(generation);
  const large = end - start > 180 ? 1 : 0;
  return [
    `M${pointAt(inner, start)}`,
    `A${inner},${inner} 0 ${large} 1 ${pointAt(inner, end)}`,
    `L${pointAt(outer, end)}`,
    `A${outer},${outer} 0 ${large} 0 ${pointAt(outer, start)}`,
    "Z",
  ].join(" ");
}

export function sliceClass(generation: number): string {
  return `fan-slice fan-gen-${Math.min(generation, FAN_MAX_GENERATIONS)}`;
}

/** Where a slice's label goes and how large, or null when the slice is too narrow for one. */
export function sliceLabel(generation: number, start: number, end: number): { x: number; y: number; fontSize: number } | null {
  const { inner, outer } = ringRadii(generation);
  const arc = (inner * (end - start) * Math.PI) / 180;
  if (arc <= 25) return null;
  const radius = (inner + outer) / 2;
  const radians = (((start + end) / 2) * Math.PI) / 180;
  const fontSize = arc > 80 ? 10 : arc > 40 ? 8 : 6;
  return { x: FAN_CENTRE + radius * Math.cos(radians), y: FAN_CENTRE + radius * Math.sin(radians), fontSize };
}

/** The name, and " · 1870 – 1932" (or "?" for an unknown birth year) when a date is known. */
export function sliceTooltip(person: Pick<FanPerson, "name" | "birth" | "death">): string {
  const born = yearOf(person.birth);
  const died = yearOf(person.death);
  if (born === undefined && died === undefined) return person.name;
  return `${person.name} · ${born === undefined ? "?" : yearText(born)}${died !== undefined ? ` – ${yearText(died)}` : ""}`;
}

/** The square around the centre that holds every ring drawn for `generations`. */
export function fanViewBox(generations: number): string {
  const half = FAN_INNER_RADIUS + clampFanGenerations(generations) * FAN_RING_WIDTH + 12;
  return `${FAN_CENTRE - half} ${FAN_CENTRE - half} ${2 * half} ${2 * half}`;
}
