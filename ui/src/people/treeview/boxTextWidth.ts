// The widths of tree box texts in the fonts the page really draws them
// with. The fonts depend on the style sheet, the density and the fonts the
// computer has, so they are read from a hidden sample box inside the tree
// view and measured on a canvas; widths are kept per font, as the same
// names come back on every move through the tree. Without a layout engine
// (or a canvas) the fixed width table stands in.
import { useLayoutEffect, useState, type RefObject } from "react";
import { sizePreset } from "../../charts/layoutSizes";
import { BOX_FONT_SIZES, tableBoxTextWidth, type BoxFont, type BoxTextWidth } from "../../charts/treeBoxText";

const SVG = "http://www.w3.org/2000/svg";

// A sample of each text a box draws, in the classes the style sheet knows.
const SAMPLES: readonly [BoxFont, string, string][] = [
  ["name", "tree-node tree-box", "tree-name"],
  ["minorName", "tree-node tree-minor", "tree-name"],
  ["sub", "tree-node tree-box", "tree-sub"],
];

function drawnFonts(host: HTMLElement): Record<BoxFont, string> | null {
  const svg = document.createElementNS(SVG, "svg");
  svg.setAttribute("aria-hidden", "true");
  svg.style.position = "absolute";
  svg.style.visibility = "hidden";
  const texts = SAMPLES.map(([, groupClass, textClass]) => {
    const group = document.createElementNS(SVG, "g");
    group.setAttribute("class", groupClass);
    const text = document.createElementNS(SVG, "text");
    text.setAttribute("class", textClass);
    group.appendChild(text);
    svg.appendChild(group);
    return text;
  });
  host.appendChild(svg);
  try {
    // Only a page that lays text out has this; there the canvas measures too.
    if (typeof (texts[0] as SVGTextElement).getComputedTextLength !== "function") return null;
    const fonts = texts.map((text) => {
      const style = getComputedStyle(text);
      return `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    });
    return Object.fromEntries(SAMPLES.map(([font], index) => [font, fonts[index]!])) as Record<BoxFont, string>;
  } finally {
    svg.remove();
  }
}

function canvasTextWidth(fonts: Record<BoxFont, string>): BoxTextWidth | null {
  const context = document.createElement("canvas").getContext("2d");
  if (!context) return null;
  const known = new Map<string, number>();
  return (text, font) => {
    const key = `${font}\u0000${text}`;
    let width = known.get(key);
    if (width === undefined) {
      context.font = fonts[font];
      width = context.measureText(text).width;
      known.set(key, width);
    }
    return width;
  };
}

/** Measures box texts as drawn inside `host`, again whenever the interface or density changes. */
export function useBoxTextWidth(host: RefObject<HTMLElement | null>, ui: string, density: string): BoxTextWidth {
  const sizes = BOX_FONT_SIZES[sizePreset(ui, density)];
  const [width, setWidth] = useState<BoxTextWidth>(() => tableBoxTextWidth(sizes));
  useLayoutEffect(() => {
    const element = host.current;
    const fonts = element ? drawnFonts(element) : null;
    const measured = fonts ? canvasTextWidth(fonts) : null;
    setWidth(() => measured ?? tableBoxTextWidth(sizes));
  }, [host, sizes]);
  return width;
}
