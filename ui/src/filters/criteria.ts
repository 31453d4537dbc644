// The vocabulary of a person filter's criteria: the subjects of each tab,
// the fact fields, which conditions a subject offers and what a criterion
// starts as when the user changes subject, field or tab. The back end
// evaluates the criteria; these rules only build them.
import { CHILD_RELATIONSHIPS, COUPLE_STATUSES, COUPLE_TYPES, type Choice } from "../persons/relationshipLabels";

export type CriteriaTab = "vital" | "all" | "other";

// A type rather than an interface so it passes as JSON to the commands.
export type Criterion = {
  subject: string;
  field: string | null;
  condition: string;
  value: string;
  matchAll: boolean;
  alternate: boolean;
};

export const CRITERIA_TABS: readonly { id: CriteriaTab; label: string }[] = [
  { id: "vital", label: "Vital Facts" },
  { id: "all", label: "All Facts" },
  { id: "other", label: "Other" },
];

export const VITAL_SUBJECTS: readonly Choice[] = [
  { value: "name", label: "Name" },
  { value: "sex", label: "Sex" },
  { value: "fact:BIRT", label: "Birth" },
  { value: "fact:MARR", label: "Marriage" },
  { value: "fact:DEAT", label: "Death" },
];

export const OTHER_SUBJECTS: readonly Choice[] = [
  { value: "anyFact", label: "Any Fact" },
  { value: "anyFactDate", label: "Any Fact Date" },
  { value: "anyFactPlaceDescription", label: "Any Fact Places / Descriptions" },
  { value: "anyFactPlace", label: "Any Fact Places" },
  { value: "anyFactDescription", label: "Any Fact Descriptions" },
  { value: "notes", label: "Any People / Fact Notes" },
  { value: "media", label: "Media" },
  { value: "mediaInfo", label: "Media Information" },
  { value: "mediaNotes", label: "Media Notes" },
  { value: "sourceInfo", label: "Source Information" },
  { value: "citationNotes", label: "Source Citation Notes" },
  { value: "spouseCount", label: "Spouse Count" },
  { value: "childType", label: "Child Relationship Types" },
  { value: "unionStatus", label: "Union Relationship Status" },
  { value: "unionType", label: "Union Relationship Types" },
];

/** The All Facts tab: Name, Sex and every other fact type, sorted by label. */
export function allFactSubjects(types: readonly { tag: string; name: string }[]): Choice[] {
  const others = types
    .filter((type) => type.tag !== "NAME" && type.tag !== "SEX")
    .map((type) => ({ value: `fact:${type.tag}`, label: type.name }));
  return [{ value: "fact:NAME", label: "Name" }, { value: "fact:SEX", label: "Sex" }, ...others].sort((a, b) => a.label.localeCompare(b.label));
}

export const CONDITION_LABELS: Readonly<Record<string, string>> = {
  equals: "Equals",
  notEquals: "Does Not Equal",
  before: "Is Before",
  after: "Is After",
  blank: "Is Blank",
  notBlank: "Is Not Blank",
  contains: "Contains",
  notContains: "Does Not Contain",
  exists: "Exists",
  notExists: "Does Not Exist",
  greaterThan: "Greater Than",
  lessThan: "Less Than",
};

const CONDITION_LISTS = {
  text: ["contains", "notContains", "equals", "notEquals", "blank", "notBlank"],
  date: ["equals", "notEquals", "before", "after", "blank", "notBlank", "contains", "notContains"],
  presence: ["exists", "notExists"],
  choice: ["equals", "notEquals"],
  count: ["equals", "notEquals", "greaterThan", "lessThan"],
} as const;

const NO_VALUE = new Set(["blank", "notBlank", "exists", "notExists"]);

function isFactSubject(subject: string): boolean {
  return subject.startsWith("fact:") && subject !== "fact:NAME" && subject !== "fact:SEX";
}

/** The fact fields of a subject; "Any Data" only on the All Facts tab. */
export function factFields(subject: string, tab: CriteriaTab): Choice[] {
  if (!isFactSubject(subject)) return [];
  const fields = [
    { value: "date", label: "Date" },
    { value: "place", label: "Place" },
    { value: "description", label: "Description" },
  ];
  return tab === "all" ? [...fields, { value: "any", label: "Any Data" }] : fields;
}

export function conditionsFor(subject: string, field: string | null): readonly string[] {
  if (subject === "name" || subject === "fact:NAME") return CONDITION_LISTS.text;
  if (subject === "sex" || subject === "fact:SEX") return CONDITION_LISTS.choice;
  if (subject.startsWith("fact:")) {
    if (field === "any") return CONDITION_LISTS.presence;
    if (field === "place" || field === "description") return CONDITION_LISTS.text;
    return CONDITION_LISTS.date;
  }
  if (subject === "anyFact" || subject === "media") return CONDITION_LISTS.presence;
  if (subject === "anyFactDate") return CONDITION_LISTS.date;
  if (subject === "spouseCount") return CONDITION_LISTS.count;
  if (subject === "childType" || subject === "unionStatus" || subject === "unionType") return CONDITION_LISTS.choice;
  return CONDITION_LISTS.text;
}

/** The values a choice subject offers; null for free text. */
export function valueChoices(subject: string): readonly Choice[] | null {
  if (subject === "sex" || subject === "fact:SEX")
    return ["Male", "Female", "Unknown"].map((value) => ({ value, label: value }));
  if (subject === "childType") return CHILD_RELATIONSHIPS;
  if (subject === "unionStatus") return COUPLE_STATUSES;
  if (subject === "unionType") return COUPLE_TYPES;
  return null;
}

export function needsValue(condition: string): boolean {
  return !NO_VALUE.has(condition);
}

/** Match All / Match Any applies only to these two conditions. */
export function matchModeApplies(condition: string): boolean {
  return condition === "contains" || condition === "notContains";
}

export const FIRST_SUBJECT: Readonly<Record<CriteriaTab, string>> = { vital: "name", all: "fact:BIRT", other: "anyFact" };

/** A criterion started for `subject`; matchAll and alternate carry over from `previous`. */
export function startCriterion(subject: string, previous?: Pick<Criterion, "matchAll" | "alternate">): Criterion {
  const field = isFactSubject(subject) ? "date" : null;
  return {
    subject,
    field,
    condition: conditionsFor(subject, field)[0]!,
    value: valueChoices(subject)?.[0]?.value ?? "",
    matchAll: previous?.matchAll ?? true,
    alternate: previous?.alternate ?? false,
  };
}

function keptCondition(condition: string, subject: string, field: string | null): string {
  const list = conditionsFor(subject, field);
  return list.includes(condition) ? condition : list[0]!;
}

export function withSubject(criterion: Criterion, subject: string): Criterion {
  const started = startCriterion(subject, criterion);
  return { ...started, condition: keptCondition(criterion.condition, subject, started.field) };
}

export function withField(criterion: Criterion, field: string): Criterion {
  return { ...criterion, field, condition: keptCondition(criterion.condition, criterion.subject, field) };
}

export function withCondition(criterion: Criterion, condition: string): Criterion {
  return needsValue(condition) ? { ...criterion, condition } : { ...criterion, condition, value: "" };
}

/** The tab that holds a subject. */
export function tabOf(subject: string): CriteriaTab {
  if (VITAL_SUBJECTS.some((choice) => choice.value === subject)) return "vital";
  if (OTHER_SUBJECTS.some((choice) => choice.value === subject)) return "other";
  return "all";
}

export function criterionComplete(criterion: Criterion): boolean {
  return !needsValue(criterion.condition) || criterion.value.trim() !== "";
}

/** The criterion as it is sent: without a value where the condition needs none. */
export function sentCriterion(criterion: Criterion): Criterion {
  return needsValue(criterion.condition) ? criterion : { ...criterion, value: "" };
}
