// A custom source template as its editor holds it: a new one, a new field,
// and what stops it from being saved (a blank name or bibliography, a key
// that is blank, malformed or used twice).
import type { SourceTemplate, TemplateField } from "./citationSave";

export const FIELD_TYPES = ["text", "date", "url", "page", "volume", "number", "place"] as const;

const KEY_PATTERN = /^[A-Za-z0-9_]+$/;

export function newCustomTemplate(uuid: string = crypto.randomUUID()): SourceTemplate {
  return { id: `custom-${uuid}`, name: "", category: "Custom", fields: [], bibliography_format: "", full_format: "", short_format: "" };
}

export function newTemplateField(): TemplateField {
  return { key: "", label: "", field_type: "text", required: false, citation_specific: false, default: null, hint: null };
}

export function isCustomTemplate(template: Pick<SourceTemplate, "id"> | null | undefined): boolean {
  return Boolean(template?.id.startsWith("custom-"));
}

/** Why the template cannot be saved yet, or null when it can. */
export function templateProblem(template: SourceTemplate): string | null {
  if (!template.name.trim()) return "Enter a name for the template.";
  const keys = template.fields.map((field) => field.key.trim());
  const bad = keys.find((key) => !KEY_PATTERN.test(key));
  if (bad !== undefined) return bad === "" ? "Every field needs a key." : `The key "${bad}" may hold only letters, digits and "_".`;
  const twice = keys.find((key, index) => keys.indexOf(key) !== index);
  if (twice !== undefined) return `The key "${twice}" is used twice.`;
  if (!template.bibliography_format?.trim()) return "Enter the bibliography format.";
  return null;
}

/** The template as it is sent: keys and texts trimmed. */
export function templateToSave(template: SourceTemplate): SourceTemplate {
  return {
    ...template,
    name: template.name.trim(),
    category: template.category.trim() || "Custom",
    fields: template.fields.map((field) => ({ ...field, key: field.key.trim(), label: field.label.trim() || field.key.trim() })),
  };
}
