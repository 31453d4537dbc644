// Finding people on a drawn chart: the persons one can choose as the
// primary person, the boxes each person on the chart has (a person drawn
// twice has two instances), and the page a box is printed on.

import type { ChartLayout, PageSetup } from "../engine/chartLayout";
import type { ChartPerson } from "../engine/chartGraph";
import { chartPageOfBox } from "../engine/paginateChart";

export interface ChartPersonChoice {
  id: number;
  name: string;
  years: string;
}

/** The people a chart may start from: without those shown as "Private" unless private items are included, by name then id. */
export function choosablePeople(persons: readonly ChartPerson[], includePrivate: boolean): ChartPersonChoice[] {
  return persons
    .filter((person) => includePrivate || person.name !== "Private")
    .map((person) => ({ id: person.id, name: person.name, years: person.years }))
    .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : a.id - b.id));
}

/** How a person is offered in a list: the name and, when known, the years in parentheses. */
export function personChoiceLabel(person: ChartPersonChoice): string {
  return person.years === "" ? person.name : `${person.name} (${person.years})`;
}

/** Person id → the keys of their boxes, in drawing order. */
export function boxInstances(layout: Pick<ChartLayout, "boxes">): Map<number, string[]> {
  const instances = new Map<number, string[]>();
  for (const box of layout.boxes) {
    if (box.personId === null) continue;
    const keys = instances.get(box.personId);
    if (keys) keys.push(box.key);
    else instances.set(box.personId, [box.key]);
  }
  return instances;
}

/** The choosable people who have a box on the chart, in the list's order. */
export function peopleOnChart(people: readonly ChartPersonChoice[], instances: ReadonlyMap<number, readonly string[]>): ChartPersonChoice[] {
  return people.filter((person) => instances.has(person.id));
}

/** The page a box is printed on, or null when the chart has no box of that key. */
export function pageOfBoxKey(layout: Pick<ChartLayout, "boxes">, setup: PageSetup, key: string): number | null {
  const box = layout.boxes.find((candidate) => candidate.key === key);
  return box ? chartPageOfBox(box, setup) : null;
}

/** The person whose box a click landed in, from the drawn element's `data-key` and `data-person`. */
export function clickedBox(target: EventTarget | null): { key: string; personId: number } | null {
  const element = target instanceof Element ? target.closest("[data-key]") : null;
  const key = element?.getAttribute("data-key");
  const person = Number(element?.getAttribute("data-person"));
  return key && Number.isFinite(person) ? { key, personId: person } : null;
}
