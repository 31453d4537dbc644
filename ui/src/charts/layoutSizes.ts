// The box sizes of the three tree layouts for each interface and density,
// in SVG user units (one unit is one screen pixel at zoom 1).

export interface PedigreeSizes {
  w: number;
  h: number;
  gapX: number;
  gapY: number;
  minorH: number;
}

export interface BoxSizes {
  w: number;
  h: number;
  gapX: number;
  gapY: number;
}

export interface LayoutSizes {
  pedigree: PedigreeSizes;
  family: BoxSizes;
  descendants: BoxSizes;
}

export type SizePreset = "classic" | "comfortable" | "compact";

export const LAYOUT_SIZES: Record<SizePreset, LayoutSizes> = {
  classic: {
    pedigree: { w: 178, h: 46, gapX: 38, gapY: 12, minorH: 24 },
    family: { w: 116, h: 108, gapX: 18, gapY: 40 },
    descendants: { w: 168, h: 48, gapX: 34, gapY: 14 },
  },
  comfortable: {
    pedigree: { w: 204, h: 56, gapX: 44, gapY: 16, minorH: 28 },
    family: { w: 148, h: 128, gapX: 26, gapY: 44 },
    descendants: { w: 212, h: 56, gapX: 52, gapY: 16 },
  },
  compact: {
    pedigree: { w: 192, h: 48, gapX: 36, gapY: 10, minorH: 24 },
    family: { w: 136, h: 112, gapX: 18, gapY: 34 },
    descendants: { w: 198, h: 48, gapX: 40, gapY: 10 },
  },
};

/** The preset of an interface ("classic" or "modern") and the modern density. */
export function sizePreset(ui: string, density: string): SizePreset {
  if (ui === "classic") return "classic";
  return density === "compact" ? "compact" : "comfortable";
}
