// The reference number options of a tree: one scheme for persons and one
// for relationships, each on or off, with numbers alone or an affix before
// or after. The dialog shows an example of each and asks before a scheme
// that was on is switched off, since that removes the automatic numbers.

export type ReferenceFormat = "number" | "prefix" | "suffix";

export type ReferenceScheme = {
  enabled: boolean;
  format: ReferenceFormat;
  affix: string;
};

export type ReferenceOptions = {
  individual: ReferenceScheme;
  relationship: ReferenceScheme;
};

export type SchemeKind = keyof ReferenceOptions;

const NOUNS: Record<SchemeKind, { record: string; ids: string }> = {
  individual: { record: "person", ids: "Person IDs" },
  relationship: { record: "relationship", ids: "Relationship IDs" },
};

function numbered(scheme: ReferenceScheme, number: number): string {
  if (scheme.format === "prefix") return `${scheme.affix}${number}`;
  if (scheme.format === "suffix") return `${number}${scheme.affix}`;
  return String(number);
}

export function exampleText(kind: SchemeKind, scheme: ReferenceScheme): string {
  if (!scheme.enabled) return `No automatic ${NOUNS[kind].record} numbers`;
  return `Example: ${numbered(scheme, 1)}, ${numbered(scheme, 2)}…`;
}

/** The question to ask before saving, or null when nothing is switched off. */
export function switchOffQuestion(before: ReferenceOptions, after: ReferenceOptions): string | null {
  const kinds = (["individual", "relationship"] as const).filter((kind) => before[kind].enabled && !after[kind].enabled);
  if (kinds.length === 0) return null;
  const ids = kinds.map((kind) => NOUNS[kind].ids).join(" and ");
  return `Turning off automatic numbering removes the automatic ${ids} from every record. Manual IDs are kept. Continue?`;
}
