// The rules of Find Individual: which candidates a search matches, how the
// result columns sort, and which properties a search can be made by.

export interface IndividualCandidate {
  id: number;
  display_name: string;
  birth: string | null;
  death: string | null;
  names: string[];
  dates: string[];
  texts: string[];
}

const squeeze = (text: string) => text.toLowerCase().replace(/\s+/g, " ").trim();

/** Whether a name, a date (stored or shown) or a text of the candidate holds the search. */
export function candidateMatches(candidate: IndividualCandidate, search: string, formatDate: (text: string) => string): boolean {
  const wanted = squeeze(search);
  if (!wanted) return false;
  const texts = [...candidate.names, ...candidate.dates, ...candidate.dates.map((date) => formatDate(date)), ...candidate.texts];
  return texts.some((text) => squeeze(text).includes(wanted));
}

/** The first run of three or four digits, padded to four; "9999" without one. */
export function dateSortKey(text: string | null | undefined): string {
  const match = /(?<!\d)(\d{3,4})(?!\d)/.exec(text ?? "");
  return match ? match[1]!.padStart(4, "0") : "9999";
}

export type CandidateColumn = "name" | "birth" | "death";

export function sortCandidates(list: readonly IndividualCandidate[], column: CandidateColumn, descending: boolean): IndividualCandidate[] {
  const key = (candidate: IndividualCandidate) =>
    column === "name" ? candidate.display_name.toLowerCase() : dateSortKey(column === "birth" ? candidate.birth : candidate.death);
  const sorted = [...list].sort((a, b) => (key(a) < key(b) ? -1 : key(a) > key(b) ? 1 : 0));
  return descending ? sorted.reverse() : sorted;
}

/** The Find Individual properties: Name, then each fact type once by name, sorted. */
export function findProperties(types: readonly { tag: string; name: string }[]): { value: string; label: string }[] {
  const seen = new Set(["name"]);
  const listed: { value: string; label: string }[] = [{ value: "NAME", label: "Name" }];
  for (const type of types) {
    if (type.tag === "NAME" || seen.has(type.name.toLowerCase())) continue;
    seen.add(type.name.toLowerCase());
    listed.push({ value: type.tag, label: type.name });
  }
  return listed.sort((a, b) => a.label.localeCompare(b.label, undefined, { sensitivity: "base" }));
}
