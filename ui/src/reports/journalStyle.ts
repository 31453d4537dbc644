// The journal style of the Register and NGS Quarterly sketches: the given
// name in small capitals with the generation as a superscript, the lineage
// back to the first person, the child-list intros that name both parents
// the way the genealogical journals do, and the abbreviated fact lists
// ("b.", "m.", "d.") of the children.
import { dateAndPlace } from "./reportDates";
import { factDateDisplay, preferredFact, type ReportDataset, type ReportPerson } from "./reportDataset";
import { familiesOf } from "./reportFamilies";
import { smallCaps, superscript, type Run } from "./richText";

const words = (...parts: string[]) => parts.filter((part) => part !== "").join(" ");

/** The given name with its prefix, the part a journal sets in small capitals. */
const givenPart = (person: ReportPerson) => words(person.prefix, person.given);

// The name after the given part, with its leading blank ("" when nothing follows).
function restOfName(person: ReportPerson): string {
  const given = givenPart(person);
  return person.name.startsWith(given) ? person.name.slice(given.length) : ` ${person.surname}`;
}

/** The name with the given part in small capitals and the generation after it; bold for a sketch's heading name. */
export function journalName(person: ReportPerson, generation: number, asHeading: boolean): Run[] {
  const style = asHeading ? { bold: true, personId: person.id } : {};
  const given = givenPart(person);
  if (person.masked) return [{ text: person.name, ...style }];
  if (given === "") return [{ text: person.name, ...style }, superscript(String(generation))];
  const runs: Run[] = [smallCaps(given, style), superscript(String(generation))];
  const rest = restOfName(person);
  if (rest !== "") runs.push(asHeading ? { text: rest, ...style } : rest);
  return runs;
}

/** "(Ann², John¹)": the given names of the ancestors back to the first person, nearest first. */
export function lineage(ancestors: readonly ReportPerson[], generation: number): Run[] {
  if (ancestors.length === 0) return [];
  const runs: Run[] = [" ("];
  ancestors.forEach((ancestor, index) => {
    if (index > 0) runs.push(", ");
    runs.push(ancestor.given || ancestor.name, superscript(String(generation - 1 - index)));
  });
  runs.push(")");
  return runs;
}

const hasFullName = (person: ReportPerson) => person.given !== "" && person.surname !== "";

/** The intro of a family's child list: "Children of John¹ and Mary (Ross) Hale:" and its variants. */
export function journalChildIntro(person: ReportPerson, partner: ReportPerson | null, generation: number, count: number): Run[] {
  const lead = `${count === 1 ? "Child" : "Children"} of `;
  const sup = superscript(String(generation));
  const given = givenPart(person);
  if (partner && !partner.masked && hasFullName(person) && hasFullName(partner)) {
    // A surname of one's own, shown before the family's: "Mary (Ross) Hale".
    const ownSurname = (one: ReportPerson, other: ReportPerson) => (one.surname !== other.surname ? ` (${one.surname})` : "");
    if (person.sex !== "Female") return [`${lead}${given}`, sup, ` and ${givenPart(partner)}${ownSurname(partner, person)}${restOfName(person)}:`];
    if (partner.sex === "Male") return [`${lead}${givenPart(partner)} and ${given}`, sup, `${ownSurname(person, partner)}${restOfName(partner)}:`];
  }
  return [`${lead}${given || person.name}`, sup, `${given ? restOfName(person) : ""}${partner ? ` and ${partner.name}` : ""}:`];
}

// The first of the tags that is there, as "b. 1850 in York".
function abbreviated(person: ReportPerson, choices: readonly [string, string][]): string | null {
  for (const [tag, word] of choices) {
    const fact = preferredFact(person.facts, tag);
    if (!fact) continue;
    const text = dateAndPlace(factDateDisplay(fact), fact.place);
    return text ? `${word} ${text}` : null;
  }
  return null;
}

const BORN: [string, string][] = [
  ["BIRT", "b."],
  ["CHR", "bp."],
  ["BAPM", "bp."],
];
const DIED: [string, string][] = [["DEAT", "d."]];
const LAID: [string, string][] = [
  ["BURI", "bur."],
  ["CREM", "crem."],
];

// "m." with the marriage's date, place and partner; numbered "m. (2)" when the child married more than once.
function marriages(dataset: ReportDataset, person: ReportPerson): string[] {
  const couples = familiesOf(dataset, person).filter((family) => family.couple !== null);
  return couples.map((family, index) => {
    const marriage = preferredFact(family.couple!.facts, "MARR");
    const partner = family.partner && !family.partner.hidden ? family.partner.name : "";
    const when = marriage ? dateAndPlace(factDateDisplay(marriage), marriage.place) : "";
    const detail = [when, partner].filter((part) => part !== "").join(", ");
    return words(couples.length > 1 ? `m. (${index + 1})` : "m.", detail);
  });
}

/** A child's abbreviated facts, "b. 1850 in York; d. 1930.", with the marriages for a child not carried on. */
export function journalFactList(dataset: ReportDataset, person: ReportPerson, withMarriages: boolean): string {
  const parts = [abbreviated(person, BORN), ...(withMarriages ? marriages(dataset, person) : []), abbreviated(person, DIED), abbreviated(person, LAID)].filter(
    (part): part is string => part !== null,
  );
  return parts.length > 0 ? `${parts.join("; ")}.` : "";
}
