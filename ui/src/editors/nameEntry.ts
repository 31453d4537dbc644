// The one-line name entry of the quick editor: what the typed text means as
// a given name and a surname, and the names list saved from it. The current
// name guides the split, so retyping a familiar surname keeps it whole even
// when it has several words.

export interface EditableName {
  id?: number | null;
  kind?: string | null;
  given?: string | null;
  surname?: string | null;
  prefix?: string | null;
  suffix?: string | null;
  nickname?: string | null;
  preferred?: boolean;
}

export interface SplitName {
  given: string | null;
  surname: string | null;
}

export function collapseBlanks(text: string | null | undefined): string {
  return (text ?? "").trim().replace(/\s+/g, " ");
}

const orNull = (text: string) => (text === "" ? null : text);

export function preferredNameOf<N extends EditableName>(names: readonly N[]): N | undefined {
  return names.find((name) => name.preferred) ?? names[0];
}

/** The entry's text: the preferred name's given name and surname. */
export function nameEntryText(names: readonly EditableName[]): string {
  const name = preferredNameOf(names);
  return collapseBlanks([name?.given ?? "", name?.surname ?? ""].join(" "));
}

/** "Person label": the given name and surname, else "Person #" and the id. */
export function personLabel(person: { id: number; names: readonly EditableName[] }): string {
  return nameEntryText(person.names) || `Person #${person.id}`;
}

/** How typed text splits into given name and surname, guided by the current name. */
export function splitNameEntry(typed: string, current: SplitName): SplitName {
  const gedcom = /^([^/]*)\/([^/]*)\/\s*$/.exec(typed);
  if (gedcom) return { given: orNull(collapseBlanks(gedcom[1])), surname: orNull(collapseBlanks(gedcom[2])) };
  const text = collapseBlanks(typed);
  const surname = collapseBlanks(current.surname);
  const given = collapseBlanks(current.given);
  if (surname !== "" && text === surname) return { given: null, surname };
  if (surname !== "" && text.endsWith(` ${surname}`)) return { given: orNull(text.slice(0, -surname.length - 1)), surname };
  if (given !== "" && text.startsWith(`${given} `)) return { given, surname: orNull(text.slice(given.length + 1)) };
  const words = text.split(" ").filter((word) => word !== "");
  if (words.length <= 1) return { given: orNull(text), surname: null };
  return { given: words.slice(0, -1).join(" "), surname: words[words.length - 1]! };
}

/** The names with the preferred one (or a new primary one) set to the split; one name stays preferred. */
export function namesWithEntry<N extends EditableName>(names: readonly N[], split: SplitName): EditableName[] {
  if (names.length === 0) {
    return [{ kind: "primary", given: split.given, surname: split.surname, prefix: null, suffix: null, nickname: null, preferred: true }];
  }
  const target = preferredNameOf(names)!;
  const anyPreferred = names.some((name) => name.preferred);
  return names.map((name) => {
    const updated: EditableName = name === target ? { ...name, given: split.given, surname: split.surname } : { ...name };
    if (!anyPreferred && name === target) updated.preferred = true;
    return updated;
  });
}
