// The quick source form's values and the `save_source_with_template`
// request they make: trimmed texts, empty ones stored as nothing.
export interface QuickSource {
  title: string;
  author: string;
  date: string;
  repositoryId: number | null;
  publisher: string;
  place: string;
  callNumber: string;
}

export const EMPTY_QUICK_SOURCE: QuickSource = { title: "", author: "", date: "", repositoryId: null, publisher: "", place: "", callNumber: "" };

function optional(text: string): string | null {
  const trimmed = text.trim();
  return trimmed === "" ? null : trimmed;
}

export function quickSourceArgs(form: QuickSource) {
  return {
    id: null,
    input: {
      title: form.title.trim(),
      author: optional(form.author),
      publisher_name: optional(form.publisher),
      publisher_location: optional(form.place),
      publish_date: optional(form.date),
      repository_id: form.repositoryId,
      call_number: optional(form.callNumber),
      comments: null,
    },
    templateId: null,
    fieldValues: {},
  };
}
