// The rules of the Color Coding popup and the texts that explain a colour
// mark: which colours a click leaves on the person, which preset the
// stored colours match, and the accessible text of a person's marks.

import { codingColourName, FOUR_COLOUR_PRESETS } from "../persons/colourPalette";

export type ColourScheme = "person" | "ancestors" | "fourColor" | "descendants";

export interface ColourCode {
  personId: number;
  scheme: ColourScheme | string;
  colors: string[];
  includeDescendants: boolean;
}

interface MarkReason {
  before: string;
  name: string;
  after: string;
  own: boolean;
  personId: number;
  persons: number;
}

export interface ColourMark {
  color: string;
  reasons: MarkReason[];
}

const PERSON_COLOUR_LIMIT = 8;

/** The person's own code of a scheme, if any. */
export function codeOf(codes: readonly ColourCode[], personId: number, scheme: ColourScheme): ColourCode | undefined {
  return codes.find((code) => code.personId === personId && code.scheme === scheme);
}

/** A click on a swatch of the person's own colours: removes a chosen one, else adds it. */
export function toggledColours(current: readonly string[], colour: string): string[] {
  if (current.includes(colour)) return current.filter((value) => value !== colour);
  return current.length >= PERSON_COLOUR_LIMIT ? [...current] : [...current, colour];
}

/** The index of the preset equal to the stored colours, or -1. */
export function matchingPreset(colours: readonly string[]): number {
  return FOUR_COLOUR_PRESETS.findIndex(
    (preset) => preset.length === colours.length && preset.every((value, index) => value === colours[index]),
  );
}

/** For example "Preset 2: Pink, Violet, Light Blue, Orange" as label and the names as title. */
export function presetTexts(index: number): { label: string; title: string } {
  const names = (FOUR_COLOUR_PRESETS[index] ?? []).map(codingColourName);
  return { label: `Preset ${index + 1}: ${names.join(", ")}`, title: names.join(", ") };
}

export function personCount(count: number): string {
  return `${count} ${count === 1 ? "Person" : "Persons"}`;
}

/** One line per mark: "Red: Ancestor of John Smith (12 Persons); …". */
export function colourMarkText(marks: readonly ColourMark[]): string {
  return marks
    .map((mark) => {
      const reasons = mark.reasons.map((r) => `${r.before}${r.name}${r.after} (${personCount(r.persons)})`);
      return `${codingColourName(mark.color)}: ${reasons.join("; ")}`;
    })
    .join("\n");
}
