// The problem analysis: every person of the tree checked for unlikely dates,
// impossible family timing, suspicious names, duplicates and missing data.
// It reads only the report dataset, so the checker dialog and the data
// errors report find the same problems. Dates compare as undecided where
// the stored precision cannot tell, so a vague date never raises a problem.
import { dateAndPlace, compareReportDates, parseReportDate, type ReportDate } from "./reportDates";
import { factDateDisplay, preferredFact, type ReportDataset, type ReportPerson } from "./reportDataset";
import type { SnapshotCouple, SnapshotFactView } from "./reportSnapshot";

export const CATEGORIES = ["Dates", "Relationships", "Names", "Duplicates", "Missing data"] as const;
export type ProblemCategory = (typeof CATEGORIES)[number];
export const SEVERITIES = ["error", "warning", "note"] as const;
export type Severity = (typeof SEVERITIES)[number];

export interface Problem {
  category: ProblemCategory;
  severity: Severity;
  text: string;
  involved: string;
}

export interface ProblemLimits {
  maxAge: number;
  minParentAge: number;
  maxMotherAge: number;
  maxFatherAge: number;
  minMarriageAge: number;
}

/** The limits the data errors report always uses. */
export const REPORT_LIMITS: ProblemLimits = { maxAge: 120, minParentAge: 13, maxMotherAge: 60, maxFatherAge: 80, minMarriageAge: 13 };

export interface ProblemSwitches {
  personErrors: boolean;
  dateErrors: boolean;
  preferredOnly: boolean;
}

export interface PersonProblems {
  person: ReportPerson;
  problems: Problem[];
}

const TITLE_WORDS = new Set(
  "mr mrs ms miss dr rev col capt cpt lt gen maj sgt sir lady lord hon prof fr sr jr esq deacon elder judge gov pres st".split(" "),
);
const IMPROBABLE_MESSAGE = "Name contains an improbable character (!@#$%^&*+={}|;/~)";
const IMPROBABLE = /[!@#$%^&*+={}|;/~]/;
const NOT_BEFORE_BIRTH = new Set(["BIRT", "DEAT", "BURI", "CREM"]);

const joined = (...parts: string[]) => parts.filter((part) => part !== "").join("; ");
const roleOf = (sex: string) => (sex === "Female" ? "mother" : sex === "Male" ? "father" : "parent");
const capitalised = (word: string) => word.charAt(0).toUpperCase() + word.slice(1);

interface Dated {
  display: string;
  date: ReportDate | null;
}

function dated(fact: SnapshotFactView | undefined): Dated {
  return { display: factDateDisplay(fact), date: parseReportDate(fact?.date_raw) };
}

type AddProblem = (category: ProblemCategory, severity: Severity, text: string, involved?: string) => void;

// Everything the date checks read of one person, worked out once.
interface LifeDates {
  birth: Dated;
  death: Dated;
  hasBirthFact: boolean;
}

class Analysis {
  private readonly lives = new Map<number, LifeDates>();
  private readonly couplesOf = new Map<number, SnapshotCouple[]>();
  private readonly coupleById: Map<number, SnapshotCouple>;
  private readonly sameIdentity = new Map<string, ReportPerson[]>();

  constructor(
    private readonly dataset: ReportDataset,
    private readonly limits: ProblemLimits,
    private readonly switches: ProblemSwitches,
  ) {
    this.coupleById = new Map(dataset.couples.map((couple) => [couple.id, couple]));
    for (const couple of dataset.couples) {
      for (const id of [couple.person1_id, couple.person2_id]) {
        if (id === null) continue;
        const list = this.couplesOf.get(id) ?? [];
        if (!list.includes(couple)) list.push(couple);
        this.couplesOf.set(id, list);
      }
    }
    for (const person of dataset.ordered) {
      const key = this.identityKey(person);
      if (key === null) continue;
      const same = this.sameIdentity.get(key) ?? [];
      same.push(person);
      this.sameIdentity.set(key, same);
    }
  }

  private identityKey(person: ReportPerson): string | null {
    return person.birth ? JSON.stringify([person.name, person.sex, person.birth]) : null;
  }

  private life(person: ReportPerson): LifeDates {
    let life = this.lives.get(person.id);
    if (!life) {
      const birthFact = preferredFact(person.facts, "BIRT");
      life = { birth: dated(birthFact), death: dated(preferredFact(person.facts, "DEAT")), hasBirthFact: birthFact !== undefined };
      this.lives.set(person.id, life);
    }
    return life;
  }

  private considered(facts: readonly SnapshotFactView[]): SnapshotFactView[] {
    return this.switches.preferredOnly ? facts.filter((fact) => fact.preferred) : [...facts];
  }

  problemsOf(person: ReportPerson): Problem[] {
    const found: Problem[] = [];
    const add: AddProblem = (category, severity, text, involved = "") =>
      found.push({ category, severity, text, involved });
    if (this.switches.personErrors) this.personChecks(person, add);
    if (this.switches.dateErrors) this.dateChecks(person, add);
    const seen = new Set<string>();
    return found.filter((problem) => {
      const key = JSON.stringify([problem.text, problem.involved]);
      if (seen.has(key)) return false;
      seen.add(key);
      return true;
    });
  }

  private personChecks(person: ReportPerson, add: AddProblem) {
    const people = this.dataset.people;
    const givenWords = person.given.split(/\s+/).map((word) => word.toLowerCase().replace(/\.$/, ""));
    if (person.prefix !== "" || givenWords.some((word) => TITLE_WORDS.has(word))) add("Names", "note", "Name may include a title", person.name);
    if (/["“”(]/.test(person.given + person.surname)) add("Names", "note", "Name may include a nickname", person.name);
    const dashed = `${person.given} ${person.surname}`.trim();
    if (/^-|-$| -|- /.test(dashed)) add("Names", "warning", "Misplaced dash in name", person.name);
    if (IMPROBABLE.test(person.prefix + person.given + person.surname)) add("Names", "warning", IMPROBABLE_MESSAGE, person.name);
    if (person.surname !== "") {
      for (const spouse of person.spouses.map((id) => people.get(id))) {
        if (spouse && spouse.surname.toLowerCase() === person.surname.toLowerCase())
          add("Names", "note", "Same surname as spouse", `spouse ${spouse.name}`);
      }
    }
    if (person.parents.length === 0 && person.spouses.length === 0 && person.children.length === 0)
      add("Relationships", "note", "No parents, spouses or children");
    const order = this.childrenOutOfOrder(person);
    if (order) add("Relationships", "note", "Children may be out of birth order", order);
    if (person.sex === "Unknown") add("Missing data", "note", "Sex is unknown");

    const earlier = new Set<string>();
    for (const fact of this.considered(person.facts)) {
      const key = JSON.stringify([fact.tag, factDateDisplay(fact), fact.place ?? "", fact.description ?? ""]);
      if (earlier.has(key)) add("Duplicates", "warning", `Possible duplicate event: ${fact.name}`, dateAndPlace(factDateDisplay(fact), fact.place));
      earlier.add(key);
    }
    const key = this.identityKey(person);
    for (const other of key === null ? [] : (this.sameIdentity.get(key) ?? [])) {
      if (other.id === person.id) continue;
      const reference = other.ref ? ` (${other.ref})` : "";
      add("Duplicates", "warning", `Possible duplicate person: ${other.listName}${reference}`, `b. ${person.birth}`);
    }
  }

  // The first pair of children of one couple, in their stored order, where
  // the earlier-listed child was born after the later-listed one.
  private childrenOutOfOrder(person: ReportPerson): string | null {
    const byCouple = new Map<number, number[]>();
    for (const link of person.source.children) {
      if (!this.coupleById.has(link.relationship_id) || !this.dataset.people.has(link.person.id)) continue;
      const list = byCouple.get(link.relationship_id) ?? [];
      if (!list.includes(link.person.id)) list.push(link.person.id);
      byCouple.set(link.relationship_id, list);
    }
    // One pass per couple: each child against the latest-born child listed before it.
    for (const ids of byCouple.values()) {
      let latest: { person: ReportPerson; birth: Dated } | null = null;
      for (const child of ids.map((id) => this.dataset.people.get(id)!)) {
        const birth = this.life(child).birth;
        if (!birth.date) continue;
        if (latest && compareReportDates(latest.birth.date!, birth.date) > 0)
          return `${latest.person.name} (b. ${latest.birth.display}) listed before ${child.name} (b. ${birth.display})`;
        if (!latest || compareReportDates(birth.date, latest.birth.date!) > 0) latest = { person: child, birth };
      }
    }
    return null;
  }

  private dateChecks(person: ReportPerson, add: AddProblem) {
    const { birth, death, hasBirthFact } = this.life(person);
    const limits = this.limits;
    const B = `b. ${birth.display}`;
    const D = `d. ${death.display}`;
    if (!hasBirthFact || birth.display === "") add("Missing data", "note", "Birth date missing");
    if (birth.date && death.date) {
      if (compareReportDates(birth.date, death.date) > 0) add("Dates", "error", "Birth date after death date", joined(B, D));
      const years = death.date.year - birth.date.year;
      if (years > limits.maxAge) add("Dates", "warning", `Age at death over ${limits.maxAge} (${years} years)`, joined(B, D));
    }
    const burialFacts = this.considered(person.facts);
    const burial = dated(preferredFact(burialFacts, "BURI"));
    if (burial.date && death.date && compareReportDates(burial.date, death.date) < 0)
      add("Dates", "error", "Burial date before death date", joined(D, `bur. ${burial.display}`));
    if (birth.date) {
      for (const fact of this.considered(person.facts)) {
        if (NOT_BEFORE_BIRTH.has(fact.tag)) continue;
        const when = parseReportDate(fact.date_raw);
        if (when && compareReportDates(when, birth.date) < 0)
          add("Dates", "warning", `${fact.name} date before birth date`, joined(`${fact.name.toLowerCase()} ${factDateDisplay(fact)}`, B));
      }
      this.parentChecks(person, birth, add);
    }
    this.marriageChecks(person, birth, death, add);
  }

  private parentChecks(person: ReportPerson, birth: Dated, add: AddProblem) {
    const limits = this.limits;
    const born = birth.date!;
    const B = `b. ${birth.display}`;
    const birthParents = person.parents.filter((link) => link.nature === "birth");
    for (const link of birthParents) {
      const parent = this.dataset.people.get(link.id);
      if (!parent) continue;
      const role = roleOf(parent.sex);
      const life = this.life(parent);
      if (life.birth.date) {
        const PB = `${role} b. ${life.birth.display}`;
        const age = born.year - life.birth.date.year;
        const tooOld = role === "mother" ? age > limits.maxMotherAge : age > limits.maxFatherAge;
        if (compareReportDates(born, life.birth.date) < 0) add("Relationships", "error", `Born before ${role}'s birth`, joined(B, PB));
        else if (age < limits.minParentAge || tooOld)
          add("Relationships", "warning", `${capitalised(role)} ${age} years old when person was born`, joined(B, PB));
      }
      if (life.death.date) {
        const PD = `${role} d. ${life.death.display}`;
        if (role === "mother" && compareReportDates(born, life.death.date) > 0) add("Relationships", "error", "Born after mother's death", joined(B, PD));
        if (role !== "mother" && born.year > life.death.date.year + 1)
          add("Relationships", "error", `Born more than a year after ${role}'s death`, joined(B, PD));
      }
    }
    for (const rel of new Set(birthParents.map((link) => link.rel))) {
      const couple = this.coupleById.get(rel);
      if (!couple || couple.person1_id === null || couple.person2_id === null) continue;
      const marriage = dated(preferredFact(couple.facts, "MARR"));
      if (marriage.date && compareReportDates(marriage.date, born) > 0)
        add("Relationships", "note", "Parents married after person's birth", joined(B, `parents m. ${marriage.display}`));
    }
  }

  private marriageChecks(person: ReportPerson, birth: Dated, death: Dated, add: AddProblem) {
    const limits = this.limits;
    for (const couple of this.couplesOf.get(person.id) ?? []) {
      const partnerId = couple.person1_id === person.id ? couple.person2_id : couple.person1_id;
      const partner = partnerId === null ? undefined : this.dataset.people.get(partnerId);
      const marriage = dated(preferredFact(couple.facts, "MARR"));
      const nature = couple.nature.trim().toLowerCase();
      if (partnerId !== null && marriage.display === "" && (nature === "" || nature === "spouse"))
        add("Missing data", "note", "Marriage date missing", partner ? `with ${partner.name}` : "");
      const married = marriage.date;
      if (!married) continue;
      const M = `m. ${marriage.display}`;
      if (birth.date && married.year - birth.date.year < limits.minMarriageAge)
        add("Relationships", "warning", `Married at age ${Math.max(0, married.year - birth.date.year)}`, joined(M, `b. ${birth.display}`));
      const partnerLife = partner ? this.life(partner) : undefined;
      if (partnerLife?.birth.date && married.year - partnerLife.birth.date.year < limits.minMarriageAge) {
        const age = Math.max(0, married.year - partnerLife.birth.date.year);
        add("Relationships", "warning", `Spouse ${age} years old at marriage`, joined(M, `spouse b. ${partnerLife.birth.display}`));
      }
      if (partnerLife?.death.date && compareReportDates(married, partnerLife.death.date) > 0)
        add("Dates", "error", "Marriage after spouse's death", joined(M, `spouse d. ${partnerLife.death.display}`));
      if (death.date && compareReportDates(married, death.date) > 0) add("Dates", "error", "Marriage after death date", joined(M, `d. ${death.display}`));
      const divorce = dated(preferredFact(couple.facts, "DIV"));
      if (divorce.date && compareReportDates(divorce.date, married) < 0)
        add("Dates", "error", "Divorce before marriage", joined(M, `div. ${divorce.display}`));
    }
  }
}

/** The problems of every included person, in the standard order. */
export function analyseProblems(dataset: ReportDataset, limits: ProblemLimits, switches: ProblemSwitches): PersonProblems[] {
  const analysis = new Analysis(dataset, limits, switches);
  return dataset.ordered.map((person) => ({ person, problems: analysis.problemsOf(person) }));
}
