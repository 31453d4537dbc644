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
  /** A suffix typed after the slashed surname ("Jean /Fontaine/ Jr"); absent leaves the stored one. */
  suffix?: string;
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

// The words that begin a surname rather than end the given names when they
// stand, in lower case, right before its last word.
const SURNAME_PARTICLES = new Set([
  "af", "av", "d'", "da", "das", "de", "degli", "dei", "del", "della", "den", "der", "des", "di", "do",
  "dos", "du", "la", "le", "les", "lo", "op", "ten", "ter", "van", "vom", "von", "zu", "zum", "zur",
]);

export interface TypedName {
  given: string;
  surname: string;
  suffix: string;
}

/**
 * A full name typed in one field, taken apart as the back end takes it: the
 * GEDCOM form marks the surname between slashes ("Jean /de la Fontaine/ Jr",
 * a slash left open runs to the end); otherwise the last word is the
 * surname, with the lower-case particles right before it ("Marie Thérèse
 * de la Tour" is filed under "de la Tour"), and one word is a given name.
 */
export function splitTypedName(typed: string): TypedName {
  const open = typed.indexOf("/");
  if (open >= 0) {
    const close = typed.indexOf("/", open + 1);
    const surname = close < 0 ? typed.slice(open + 1) : typed.slice(open + 1, close);
    return { given: collapseBlanks(typed.slice(0, open)), surname: collapseBlanks(surname), suffix: close < 0 ? "" : collapseBlanks(typed.slice(close + 1)) };
  }
  const words = collapseBlanks(typed).split(" ").filter((word) => word !== "");
  if (words.length <= 1) return { given: words[0] ?? "", surname: "", suffix: "" };
  let start = words.length - 1;
  while (start > 0 && SURNAME_PARTICLES.has(words[start - 1]!)) start -= 1;
  return { given: words.slice(0, start).join(" "), surname: words.slice(start).join(" "), suffix: "" };
}

/** How typed text splits into given name and surname, guided by the current name. */
export function splitNameEntry(typed: string, current: SplitName): SplitName {
  if (typed.includes("/")) {
    const split = splitTypedName(typed);
    return { given: orNull(split.given), surname: orNull(split.surname), ...(split.suffix === "" ? {} : { suffix: split.suffix }) };
  }
  const text = collapseBlanks(typed);
  const surname = collapseBlanks(current.surname);
  const given = collapseBlanks(current.given);
  if (surname !== "" && text === surname) return { given: null, surname };
  if (surname !== "" && text.endsWith(` ${surname}`)) return { given: orNull(text.slice(0, -surname.length - 1)), surname };
  if (given !== "" && text.startsWith(`${given} `)) return { given, surname: orNull(text.slice(given.length + 1)) };
  const split = splitTypedName(text);
  return { given: orNull(split.given), surname: orNull(split.surname) };
}

/** The names with the preferred one (or a new primary one) set to the split; one name stays preferred. */
export function namesWithEntry<N extends EditableName>(names: readonly N[], split: SplitName): EditableName[] {
  if (names.length === 0) {
    return [{ kind: "primary", given: split.given, surname: split.surname, prefix: null, suffix: split.suffix ?? null, nickname: null, preferred: true }];
  }
  const target = preferredNameOf(names)!;
  const anyPreferred = names.some((name) => name.preferred);
  return names.map((name) => {
    const parts = { given: split.given, surname: split.surname, ...(split.suffix === undefined ? {} : { suffix: split.suffix }) };
    const updated: EditableName = name === target ? { ...name, ...parts } : { ...name };
    if (!anyPreferred && name === target) updated.preferred = true;
    return updated;
  });
}
