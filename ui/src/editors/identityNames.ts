// The rules of the "Names and privacy" card: exactly one preferred name,
// alternates added empty and removed with the preference passed on, and a
// save only when some name says something.

import type { EditableName } from "./nameEntry";

export function newAlternateName(): EditableName {
  return { kind: "alternate", given: "", surname: "", prefix: null, suffix: null, nickname: null, preferred: false };
}

export function withPreferred<N extends EditableName>(names: readonly N[], index: number): N[] {
  return names.map((name, at) => ({ ...name, preferred: at === index }));
}

/** Removes a name; when it was the preferred one, the first remaining becomes preferred. */
export function withoutName<N extends EditableName>(names: readonly N[], index: number): N[] {
  const removed = names[index];
  const rest = names.filter((_, at) => at !== index);
  return removed?.preferred && rest.length > 0 ? withPreferred(rest, 0) : rest;
}

/** An emptied input stores null. */
export function nameField(value: string): string | null {
  return value === "" ? null : value;
}

export function identityCanSave(names: readonly EditableName[], changed: boolean): boolean {
  const speaks = (text: string | null | undefined) => (text ?? "").trim() !== "";
  return changed && names.some((name) => speaks(name.given) || speaks(name.surname) || speaks(name.nickname));
}

export function nameFieldsetTitle(index: number): string {
  return index === 0 ? "Primary name" : `Alternate name ${index}`;
}

/** The element id of a profile edit panel for a selection such as "rel-ref:12". */
export function editPanelId(selection: string): string {
  return `m-edit-panel-${selection.replace(/[^A-Za-z0-9-]/g, "-")}`;
}
