// What one queued save of a fact field editor sends: nothing when the
// values are as saved (or a fact that does not exist yet would be empty),
// a delete when every field of an existing fact was cleared where that is
// wanted, else one add, update or death save. The stored date value is kept
// exactly when its text did not change.

export interface FactValues {
  date: string;
  place: string;
  description: string;
}

export interface FactOwner {
  kind: "person" | "relationship";
  id: number;
}

interface StoredFact {
  id: number;
  status?: string | null;
  is_private?: boolean;
  private?: boolean;
}

export interface FactInput {
  owner: FactOwner;
  tag: string;
  date_text: string | null;
  place: string | null;
  description: string | null;
  status: string | null;
  preferred?: boolean;
  private: boolean;
}

export type FactSavePlan =
  | { command: null }
  | { command: "delete_fact"; args: { id: number } }
  | { command: "save_death_fact"; args: { id: number | null; input: FactInput; preserveDate: boolean } }
  | { command: "update_fact"; args: { id: number; input: FactInput; preserveDate: boolean } }
  | { command: "add_fact"; args: { input: FactInput } };

export interface FactSaveRequest {
  fact: StoredFact | null;
  owner: FactOwner;
  tag: string;
  values: FactValues;
  saved: FactValues;
  deleteWhenEmpty: boolean;
  preferredOnCreate: boolean;
  /** "general.relationshipDeceased": deaths of persons also mark their couples deceased. */
  relationshipDeceased: boolean;
}

const orNull = (text: string) => (text.trim() === "" ? null : text.trim());
const sameValues = (a: FactValues, b: FactValues) => a.date === b.date && a.place === b.place && a.description === b.description;

export function planFactSave(request: FactSaveRequest): FactSavePlan {
  const { fact, values, saved } = request;
  const empty = [values.date, values.place, values.description].every((value) => value.trim() === "");
  if (sameValues(values, saved) || (fact === null && empty)) return { command: null };
  if (fact !== null && empty && request.deleteWhenEmpty) return { command: "delete_fact", args: { id: fact.id } };
  const input: FactInput = {
    owner: request.owner,
    tag: request.tag,
    date_text: orNull(values.date),
    place: orNull(values.place),
    description: orNull(values.description),
    status: fact?.status ?? null,
    private: fact?.is_private ?? fact?.private ?? false,
  };
  if (fact === null) input.preferred = request.preferredOnCreate;
  const preserveDate = values.date.trim() === saved.date.trim();
  if (request.tag === "DEAT" && request.owner.kind === "person" && request.relationshipDeceased)
    return { command: "save_death_fact", args: { id: fact?.id ?? null, input, preserveDate } };
  if (fact !== null) return { command: "update_fact", args: { id: fact.id, input, preserveDate } };
  return { command: "add_fact", args: { input } };
}
