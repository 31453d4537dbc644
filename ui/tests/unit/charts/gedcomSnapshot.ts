// A chart snapshot read from a public GEDCOM file, for tests that lay out
// charts of real trees: persons with their name, sex, birth and death,
// families with their partners, children and marriage. The file is copied
// to a scratch folder first; sample files are never read in place.
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import type { ChartFact, ChartSnapshot, ChartSnapshotPerson } from "../../../src/charts/engine/chartGraph";

const FIXTURE_FOLDERS = [process.env.QUORVEL_FIXTURES, join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..", "..", "..", "..", "shared", "fixtures"), "/work/shared/fixtures"];

/** The path of a public sample file below the fixtures folder, or null when it is not there. */
function fixtureFile(relative: string): string | null {
  for (const folder of FIXTURE_FOLDERS) if (folder && existsSync(join(folder, relative))) return join(folder, relative);
  return null;
}

interface Record {
  tag: string;
  lines: { level: number; tag: string; value: string }[];
}

function gedcomRecords(text: string): Map<string, Record> {
  const records = new Map<string, Record>();
  let current: Record | null = null;
  for (const raw of text.split(/\r\n|\r|\n/)) {
    const match = /^\s*(\d+)\s+(?:(@[^@]+@)\s+)?(\w+)(?:\s(.*))?$/.exec(raw);
    if (!match) continue;
    const [, level, xref, tag, value = ""] = match;
    if (level === "0") {
      current = xref ? { tag: tag!, lines: [] } : null;
      if (current) records.set(xref!, current);
    } else current?.lines.push({ level: Number(level), tag: tag!, value: value.trim() });
  }
  return records;
}

/** The events of a record (level 1 lines with their DATE and PLAC below). */
function eventsOf(record: Record, tags: readonly string[]): ChartFact[] {
  const facts: ChartFact[] = [];
  let fact: ChartFact | null = null;
  for (const line of record.lines) {
    if (line.level === 1) {
      fact = tags.includes(line.tag) ? { tag: line.tag, date_raw: null, date: null, place: null, preferred: false } : null;
      if (fact) facts.push(fact);
    } else if (fact && line.level === 2 && line.tag === "DATE") fact.date = { display: line.value };
    else if (fact && line.level === 2 && line.tag === "PLAC") fact.place = line.value;
  }
  return facts;
}

/** The chart snapshot of a GEDCOM file, or null when the fixture is missing. */
export function gedcomSnapshot(relative: string): ChartSnapshot | null {
  const source = fixtureFile(relative);
  if (!source) return null;
  const scratch = mkdtempSync(join(tmpdir(), "quorvel-gedcom-"));
  const copy = join(scratch, "tree.ged");
  copyFileSync(source, copy);
  const text = readFileSync(copy, "latin1");
  rmSync(scratch, { recursive: true, force: true });

  const records = gedcomRecords(text);
  const ids = new Map([...records.keys()].map((xref, index) => [xref, index + 1]));
  const people = new Map<number, ChartSnapshotPerson>();
  for (const [xref, record] of records) {
    if (record.tag !== "INDI") continue;
    const name = record.lines.find((line) => line.level === 1 && line.tag === "NAME")?.value ?? "";
    const [, given = "", surname = ""] = /^([^/]*)(?:\/([^/]*)\/?)?/.exec(name) ?? [];
    const sex = record.lines.find((line) => line.level === 1 && line.tag === "SEX")?.value;
    people.set(ids.get(xref)!, {
      id: ids.get(xref)!,
      sex: sex === "M" ? "Male" : sex === "F" ? "Female" : "Unknown",
      names: [{ given: given.trim(), surname: surname.trim(), preferred: true }],
      facts: eventsOf(record, ["BIRT", "DEAT"]),
      parents: [],
      spouses: [],
      children: [],
    });
  }
  const couples: ChartSnapshot["couples"] = [];
  for (const [xref, record] of records) {
    if (record.tag !== "FAM") continue;
    const id = ids.get(xref)!;
    const member = (tag: string) => record.lines.filter((line) => line.level === 1 && line.tag === tag).map((line) => ids.get(line.value)).filter((pid) => pid !== undefined && people.has(pid)) as number[];
    const [husband = null] = member("HUSB");
    const [wife = null] = member("WIFE");
    const children = member("CHIL");
    couples.push({ id, person1_id: husband, person2_id: wife, facts: eventsOf(record, ["MARR"]) });
    const partners = [husband, wife].filter((partner): partner is number => partner !== null);
    for (const partner of partners) {
      const self = people.get(partner)!;
      for (const other of partners) if (other !== partner) self.spouses.push({ person: { id: other }, relationship_id: id });
      for (const child of children) self.children.push({ person: { id: child }, relationship_id: id });
    }
    for (const child of children) {
      const parents = people.get(child)!.parents;
      if (husband !== null) parents.push({ person: { id: husband }, relationship_id: id, side: "father" });
      if (wife !== null) parents.push({ person: { id: wife }, relationship_id: id, side: "mother" });
    }
  }
  return { people: [...people.values()], couples, preferred_parents: [] };
}

/** The id of the first person whose given names and surname, joined by a blank, match. */
export function personNamed(snapshot: ChartSnapshot, name: RegExp): number {
  const found = snapshot.people.find((person) => name.test(`${person.names[0]?.given ?? ""} ${person.names[0]?.surname ?? ""}`.trim()));
  if (!found) throw new Error(`no person named ${name}`);
  return found.id;
}
