// The Place Usage Report: every place the report's facts name, with the
// events held there or, in short form, who was there how often. Couple
// facts count only where both partners may be shown.
import { addToGroup } from "./groups";
import { dateSortKey } from "./reportDates";
import { factDateDisplay, type ReportDataset, compareText } from "./reportDataset";
import type { TableRow } from "./reportDocument";
import type { SnapshotFactView } from "./reportSnapshot";
import { bandTable, type ColumnSpec } from "./reportTables";
import type { BuildInput, BuiltContent } from "./reportBuilder";

interface PlaceUse {
  place: string;
  owner: string;
  /** The person or couple, so one owner counts once in the short form. */
  ownerKey: string;
  fact: SnapshotFactView;
}

function placeUses(dataset: ReportDataset): PlaceUse[] {
  const owners: { key: string; name: string; facts: readonly SnapshotFactView[] }[] = dataset.ordered
    .filter((person) => !person.masked)
    .map((person) => ({ key: `person:${person.id}`, name: person.name, facts: person.facts }));
  for (const couple of dataset.couples) {
    const partners = [couple.person1_id, couple.person2_id].map((id) => (id === null ? undefined : dataset.people.get(id)));
    if (partners.some((partner) => !partner || partner.masked) || !partners.some((partner) => dataset.included(partner!.id))) continue;
    owners.push({ key: `couple:${couple.id}`, name: partners.map((partner) => partner!.name).join(" and "), facts: couple.facts });
  }
  return owners.flatMap((owner) =>
    owner.facts.flatMap((fact) => {
      const place = (fact.place ?? "").trim();
      return place ? [{ place, owner: owner.name, ownerKey: owner.key, fact }] : [];
    }),
  );
}

const countryFirst = (place: string) =>
  place
    .split(",")
    .map((part) => part.trim())
    .reverse()
    .join(", ");

export function buildPlaceUsageReport(input: BuildInput): BuiltContent {
  const { dataset, kindId, options } = input;
  const byPlace = new Map<string, PlaceUse[]>();
  for (const use of placeUses(dataset)) addToGroup(byPlace, use.place, use);
  const sortKey = options.sortByCountry ? countryFirst : (place: string) => place;
  const places = [...byPlace.keys()].sort((a, b) => compareText(sortKey(a), sortKey(b)) || compareText(a, b));
  const rows: TableRow[] = places.flatMap((place) => {
    const uses = byPlace.get(place)!;
    const heading: TableRow = { cells: [place], group: true };
    if (options.showFacts) {
      const ordered = [...uses].sort(
        (a, b) => dateSortKey(a.fact.date_raw) - dateSortKey(b.fact.date_raw) || compareText(a.owner, b.owner) || a.fact.id - b.fact.id,
      );
      return [heading, ...ordered.map((use) => ({ cells: [factDateDisplay(use.fact), use.fact.name, use.owner, (use.fact.description ?? "").trim()] }))];
    }
    const counts = new Map<string, { owner: string; events: number }>();
    for (const use of uses) counts.set(use.ownerKey, { owner: use.owner, events: (counts.get(use.ownerKey)?.events ?? 0) + 1 });
    const owners = [...counts.values()].sort((a, b) => compareText(a.owner, b.owner));
    return [heading, ...owners.map((entry) => ({ cells: [entry.owner, String(entry.events)] }))];
  });
  const specs: ColumnSpec[] = options.showFacts
    ? [
        ["Date", "17%"],
        ["Event", "15%"],
        ["Person / couple", "40%"],
        ["Description", "28%"],
      ]
    : [
        ["Person / couple", "80%"],
        ["Events", "20%", true],
      ];
  return { blocks: [bandTable(kindId, options, specs, rows)] };
}
