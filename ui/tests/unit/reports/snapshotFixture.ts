// A small tree in the form `report_snapshot` answers, written compactly:
// persons with a name, sex and facts, couples with their children.
import type { ReportSnapshot, SnapshotCouple, SnapshotFactView, SnapshotPerson } from "../../../src/reports/reportSnapshot";

let nextFactId = 1;

export function fact(tag: string, date: string | null, more: Partial<SnapshotFactView> = {}): SnapshotFactView {
  const names: Record<string, string> = { BIRT: "Birth", DEAT: "Death", BURI: "Burial", MARR: "Marriage", DIV: "Divorce", RESI: "Residence", REFN: "Reference" };
  return {
    id: nextFactId++,
    tag,
    name: names[tag] ?? tag,
    date: date === null ? null : { display: date },
    date_raw: date,
    place: null,
    description: null,
    preferred: false,
    private: false,
    ...more,
  };
}

export interface PersonFixture {
  id: number;
  given?: string;
  surname?: string;
  prefix?: string;
  sex?: string;
  facts?: SnapshotFactView[];
  private?: boolean;
}

export interface CoupleFixture {
  id: number;
  partners: [number | null, number | null];
  children?: number[];
  facts?: SnapshotFactView[];
  nature?: string;
  private?: boolean;
  childNature?: string;
}

const summary = (id: number, people: PersonFixture[]) => ({ id, sex: people.find((person) => person.id === id)?.sex ?? "Unknown" });

export function snapshotOf(people: PersonFixture[], couples: CoupleFixture[] = []): ReportSnapshot {
  const rows: SnapshotPerson[] = people.map((fixture) => ({
    id: fixture.id,
    sex: fixture.sex ?? "Male",
    private: fixture.private ?? false,
    names: [{ given: fixture.given ?? "", surname: fixture.surname ?? "", prefix: fixture.prefix ?? null, preferred: true }],
    facts: fixture.facts ?? [],
    parents: [],
    spouses: [],
    children: [],
    auto_reference: null,
  }));
  const byId = new Map(rows.map((row) => [row.id, row]));
  const snapshotCouples: SnapshotCouple[] = couples.map((fixture) => {
    const [first, second] = fixture.partners;
    const partners = [first, second].filter((id): id is number => id !== null);
    for (const id of partners) {
      const other = partners.find((candidate) => candidate !== id);
      if (other !== undefined) byId.get(id)!.spouses.push({ person: summary(other, people), relationship_id: fixture.id, nature: null, link_private: false });
      for (const child of fixture.children ?? [])
        byId.get(id)!.children.push({ person: summary(child, people), relationship_id: fixture.id, nature: fixture.childNature ?? "birth", link_private: false });
    }
    for (const child of fixture.children ?? [])
      for (const id of partners)
        byId.get(child)!.parents.push({ person: summary(id, people), relationship_id: fixture.id, nature: fixture.childNature ?? "birth", link_private: false });
    return {
      id: fixture.id,
      person1_id: first,
      person2_id: second,
      status: "",
      nature: fixture.nature ?? "",
      private: fixture.private ?? false,
      facts: fixture.facts ?? [],
      auto_reference: null,
    };
  });
  return { people: rows, couples: snapshotCouples, citations: [] };
}
