// The display text of a failure: the back end rejects with plain texts,
// which are shown exactly as they came; anything else is turned into its
// own text.
export function errorText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  return String(failure);
}
