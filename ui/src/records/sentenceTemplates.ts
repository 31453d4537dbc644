// Sentence templates: text with placeholders in square brackets and
// optional parts in angle brackets that stay only when every placeholder
// inside them has a value. The user may set one per fact type, so a
// template is checked before it is used.

const PLACEHOLDERS = [
  "person",
  "couple",
  "date",
  "place",
  "value",
  "description",
  "pronoun",
  "possessive",
  "age",
  "spouse",
] as const;

export type SentenceValues = Partial<Record<(typeof PLACEHOLDERS)[number], string>>;

const OPTIONAL_PART = /<([^<>]*)>/g;
const PLACEHOLDER = /\[([^[\]]*)\]/g;

// A placeholder's value: description and value stand in for each other.
function valueOf(values: SentenceValues, name: string): string {
  const key = name.toLowerCase();
  const own = (values as Record<string, string | undefined>)[key]?.trim() ?? "";
  if (!(PLACEHOLDERS as readonly string[]).includes(key)) return "";
  if (own !== "") return own;
  if (key === "description") return values.value?.trim() ?? "";
  if (key === "value") return values.description?.trim() ?? "";
  return "";
}

export function fillTemplate(template: string, values: SentenceValues): string {
  const kept = template.replace(OPTIONAL_PART, (_part, inner: string) => {
    const names = [...inner.matchAll(PLACEHOLDER)].map((match) => match[1]!);
    return names.every((name) => valueOf(values, name) !== "") ? inner : "";
  });
  return kept
    .replace(PLACEHOLDER, (_placeholder, name: string) => valueOf(values, name))
    .replace(/\s+([.,;])/g, "$1")
    .replace(/ {2,}/g, " ")
    .trim();
}

function bracketsPair(template: string): boolean {
  let open = false;
  for (const character of template) {
    if (character === "<") {
      if (open) return false;
      open = true;
    } else if (character === ">") {
      if (!open) return false;
      open = false;
    }
  }
  return !open;
}

export function templateProblems(template: string): string[] {
  const problems: string[] = [];
  if (!bracketsPair(template)) problems.push("Optional parts need matching < and >, and cannot be nested.");
  const unknown = [...template.matchAll(PLACEHOLDER)]
    .map((match) => match[0])
    .filter((placeholder) => !(PLACEHOLDERS as readonly string[]).includes(placeholder.slice(1, -1).toLowerCase()));
  if (unknown.length > 0) problems.push(`Unknown value: ${[...new Set(unknown)].join(", ")}`);
  return problems;
}

export function isValidTemplate(template: string | null | undefined): template is string {
  return template !== null && template !== undefined && template.trim() !== "" && templateProblems(template).length === 0;
}
