// The Family View Report: the primary person's preferred couple on one
// page — both partners' parents, the partners with their lives and the
// marriage, each partner's other partners and the couple's children.
import { dateAndPlace, reportLifeSpan } from "./reportDates";
import { factDateDisplay, preferredFact, type ReportPerson } from "./reportDataset";
import type { ReportBlock, TableRow } from "./reportDocument";
import { familiesOf } from "./reportFamilies";
import { coupleNames, partnerIn, preferredCouple, preferredParents } from "./reportKin";
import { columns, dateCell } from "./reportTables";
import { bold, type ReportCell } from "./richText";
import type { BuildInput, BuiltContent } from "./reportBuilder";

const nameCell = (person: ReportPerson | null): ReportCell => {
  if (!person) return "";
  const span = reportLifeSpan(person);
  return span ? { text: [bold(person.name, person.id)], sub: span } : { text: [bold(person.name, person.id)] };
};

function partnerCell(person: ReportPerson | null): ReportCell {
  if (!person) return "";
  if (person.masked) return { text: [bold(person.name, person.id)] };
  const lines = (["BIRT", "DEAT"] as const)
    .map((tag) => {
      const fact = preferredFact(person.facts, tag);
      const text = dateAndPlace(factDateDisplay(fact), fact?.place);
      return text ? `${tag === "BIRT" ? "b." : "d."} ${text}` : "";
    })
    .filter((line) => line !== "");
  return lines.length > 0 ? { text: [bold(person.name, person.id)], sub: lines.join("\n") } : { text: [bold(person.name, person.id)] };
}

const SEX_LETTER: Record<string, string> = { Male: "M", Female: "F" };

export function buildFamilyViewReport(input: BuildInput): BuiltContent {
  const { dataset, rootId } = input;
  const root = dataset.people.get(rootId!)!;
  const pair = preferredCouple(dataset, root);
  const partners = [pair.first, pair.second];
  const blocks: ReportBlock[] = [];

  const parents = partners.map((partner) => (partner.person ? preferredParents(dataset, partner.person) : { father: null, mother: null }));
  if (parents.some((pairOfParents) => pairOfParents.father || pairOfParents.mother)) {
    blocks.push({
      type: "table",
      heading: "Parents",
      columns: columns(partners.map((partner) => [`${partner.role}'s parents`, "50%"])),
      rows: [
        { cells: parents.map((pairOfParents) => nameCell(pairOfParents.father)) },
        { cells: parents.map((pairOfParents) => nameCell(pairOfParents.mother)) },
      ],
    });
  }

  const rows: TableRow[] = [{ cells: partners.map((partner) => partnerCell(partner.person)) }];
  const masked = partners.some((partner) => partner.person?.masked);
  const marriage = pair.couple && !masked ? preferredFact(pair.couple.facts, "MARR") : undefined;
  const married = dateAndPlace(factDateDisplay(marriage), marriage?.place);
  if (married) rows.push({ cells: [{ text: "Married", sub: married }], group: true });
  blocks.push({ type: "table", heading: "Family", columns: columns(partners.map((partner) => [partner.role, "50%"])), rows });

  for (const partner of partners) {
    const person = partner.person;
    if (!person) continue;
    const others = dataset
      .couplesOf(person.id)
      .filter((couple) => couple.id !== pair.couple?.id)
      .map((couple) => partnerIn(dataset, couple, person))
      .filter((other): other is ReportPerson => other !== null && !other.hidden);
    if (others.length === 0) continue;
    blocks.push({ type: "sectionBar", text: `Other partners of ${person.name}` });
    blocks.push({
      type: "labelGrid",
      compact: true,
      labelWidth: 25,
      rows: others.map((other) => ({ label: partner.role === "Partner" ? "Partner" : partner.role === "Husband" ? "Wife" : "Husband", value: [other.name, ...(reportLifeSpan(other) ? [` ${reportLifeSpan(other)}`] : [])], personId: other.id })),
    });
  }

  const children = pair.couple ? familiesOf(dataset, root).find((family) => family.couple?.id === pair.couple!.id)?.children ?? [] : [];
  if (children.length > 0) {
    blocks.push({ type: "sectionBar", text: "Children", count: String(children.length) });
    blocks.push({
      type: "table",
      header: "band",
      columns: columns([
        ["Name", "30%"],
        ["Sex", "6%"],
        ["Born", "20%"],
        ["Died", "20%"],
        ["Spouse", "1fr"],
      ]),
      rows: children.map((child) => {
        const birth = child.masked ? undefined : preferredFact(child.facts, "BIRT");
        const death = child.masked ? undefined : preferredFact(child.facts, "DEAT");
        const spouses = familiesOf(dataset, child)
          .map((family) => family.partner)
          .filter((spouse): spouse is ReportPerson => spouse !== null && !spouse.hidden)
          .map((spouse) => spouse.name);
        return {
          cells: [
            { text: [bold(child.name, child.id)] },
            child.masked ? "" : SEX_LETTER[child.sex] ?? "",
            dateCell(factDateDisplay(birth), birth?.place),
            dateCell(factDateDisplay(death), death?.place),
            spouses.join("\n"),
          ],
          personId: child.id,
        };
      }),
    });
  }
  return { blocks, subtitle: coupleNames(pair) };
}
