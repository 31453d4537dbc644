// The eight colours shared by colour codes and smart filters, and the
// four-colour presets. In the colour-coding texts "purple" is called
// "Violet"; everywhere else it is "Purple".

export interface PaletteColour {
  value: string;
  label: string;
  colour: string;
}

export const PALETTE: readonly PaletteColour[] = [
  { value: "red", label: "Red", colour: "#e73433" },
  { value: "orange", label: "Orange", colour: "#ff9828" },
  { value: "yellow", label: "Yellow", colour: "#f9dc35" },
  { value: "green", label: "Green", colour: "#39be3d" },
  { value: "lightBlue", label: "Light Blue", colour: "#58b7e5" },
  { value: "blue", label: "Blue", colour: "#427bc6" },
  { value: "purple", label: "Purple", colour: "#a043da" },
  { value: "pink", label: "Pink", colour: "#ff4bb6" },
];

export const FOUR_COLOUR_PRESETS: readonly (readonly string[])[] = [
  ["blue", "green", "red", "yellow"],
  ["pink", "purple", "lightBlue", "orange"],
  ["red", "orange", "yellow", "green"],
  ["lightBlue", "blue", "purple", "pink"],
];

const entryOf = (value: string) => PALETTE.find((entry) => entry.value === value);

export function paletteColour(value: string): string {
  return entryOf(value)?.colour ?? "transparent";
}

export function paletteLabel(value: string): string {
  return entryOf(value)?.label ?? "No color";
}

/** The name in the colour-coding texts; unknown values as they are. */
export function codingColourName(value: string): string {
  if (value === "purple") return "Violet";
  return entryOf(value)?.label ?? value;
}
