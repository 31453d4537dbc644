// Every person's colour marks for the index and the tree view, loaded once
// per tree revision, and the small dots that show a list of colours.
import { useMemo } from "react";
import { useCommandQuery } from "../../api/hooks";
import type { ColourMark } from "../colourCoding";
import { paletteColour, paletteLabel } from "../../persons/colourPalette";

export type ColourMarkMap = ReadonlyMap<number, readonly ColourMark[]>;

interface PersonMarks {
  id: number;
  marks: ColourMark[];
}

/** A map from person id to the person's marks; empty until loaded or after a failure. */
export function useColorMarks(revision: number): ColourMarkMap {
  const { data } = useCommandQuery<PersonMarks[]>("color_marks", {}, revision);
  return useMemo(() => new Map((data ?? []).map((row) => [row.id, row.marks])), [data]);
}

export function ColorDots({ colors }: { colors: readonly string[] }) {
  if (colors.length === 0) return null;
  return (
    <span className="color-dots">
      {colors.map((color) => (
        <span key={color} className="color-dot" title={paletteLabel(color)} style={{ background: paletteColour(color) }} />
      ))}
    </span>
  );
}
