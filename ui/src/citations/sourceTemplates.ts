// The source editor's template choice: which templates the search keeps,
// how an option reads, which values survive a change of template and which
// template fields the form shows beside the source's own.
import type { FieldValues, SourceTemplate } from "./citationSave";

/** Template fields that are the source record's own members. */
const SOURCE_OWN_KEYS = new Set(["title", "author", "publisher", "publisher_location", "publisher_place", "published_date", "repository"]);

export function templateOption(template: SourceTemplate): string {
  return `${template.category} · ${template.name}`;
}

export function searchTemplates(templates: readonly SourceTemplate[], search: string, currentId: string | null): SourceTemplate[] {
  const wanted = search.trim().toLowerCase();
  return templates.filter((template) => template.id === currentId || `${template.name} ${template.category}`.toLowerCase().includes(wanted));
}

/** The values kept when the template changes: those of shared fields the new template has. */
export function valuesForTemplate(values: FieldValues, template: SourceTemplate | null): FieldValues {
  const shared = new Set(template?.fields.filter((field) => !field.citation_specific).map((field) => field.key));
  return Object.fromEntries(Object.entries(values).filter(([key]) => shared.has(key)));
}

export function sharedFormFields(template: SourceTemplate | null) {
  return (template?.fields ?? []).filter((field) => !field.citation_specific && !SOURCE_OWN_KEYS.has(field.key));
}
