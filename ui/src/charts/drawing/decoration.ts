// What surrounds the chart on an area (the poster, or one book page): the
// background colour, gradient or picture, the frame, and the title.

import type { TitleStyle } from "../engine/chartLayout";
import { isHexColor, type ChartBackground } from "../engine/chartOptions";
import type { DrawContext } from "./drawContext";
import { escapeSvg, fontAttributes, svgNumber as n, uniqueSvgId } from "./svgText";

/** The part of the page setup the decoration depends on. */
export interface AreaTitle {
  title: string;
  titleSize: number;
  titleStyle: TitleStyle;
}

const IMAGE_DATA = /^data:image\/(png|jpeg|gif|webp);base64,/;
const rect = (x: number, y: number, w: number, h: number, rest: string) =>
  `<rect x="${n(x)}" y="${n(y)}" width="${n(w)}" height="${n(h)}" ${rest}/>`;

const GRADIENT_ENDS: Record<string, [number, number]> = { vertical: [0, 1], horizontal: [1, 0], diagonal: [1, 1] };

function gradientSvg(background: ChartBackground, W: number, H: number): string {
  const id = uniqueSvgId("chart-bg-");
  const stops = `<stop offset="0" stop-color="${background.color}"/><stop offset="1" stop-color="${background.color2}"/>`;
  const ends = GRADIENT_ENDS[background.direction];
  const gradient = ends
    ? `<linearGradient id="${id}" x1="0" y1="0" x2="${ends[0]}" y2="${ends[1]}">${stops}</linearGradient>`
    : `<radialGradient id="${id}" cx="0.5" cy="0.5" r="0.7">${stops}</radialGradient>`;
  return `<defs>${gradient}</defs>${rect(0, 0, W, H, `fill="url(#${id})"`)}`;
}

function imageSvg(background: ChartBackground, W: number, H: number): string {
  if (!IMAGE_DATA.test(background.image)) return "";
  const opacity = Math.min(1, Math.max(0, background.opacity));
  const faded = opacity < 1 ? ` opacity="${n(opacity)}"` : "";
  const [w, h] = [background.imageW > 0 ? background.imageW : W, background.imageH > 0 ? background.imageH : H];
  const image = (x: number, y: number, iw: number, ih: number, fit: string) =>
    `<image x="${n(x)}" y="${n(y)}" width="${n(iw)}" height="${n(ih)}" preserveAspectRatio="${fit}" href="${background.image}"${faded}/>`;
  switch (background.fit) {
    case "fit":
      return image(0, 0, W, H, "xMidYMid meet");
    case "stretch":
      return image(0, 0, W, H, "none");
    case "center":
      return image((W - w) / 2, (H - h) / 2, w, h, "none");
    case "tile": {
      // Few big tiles on a huge area rather than thousands of small ones.
      const grow = Math.max(1, Math.sqrt(((W / w) * (H / h)) / 400));
      const [tw, th] = [w * grow, h * grow];
      const tiles: string[] = [];
      for (let y = 0; y < H; y += th) for (let x = 0; x < W; x += tw) tiles.push(image(x, y, tw, th, "none"));
      return tiles.join("");
    }
    default: {
      const id = uniqueSvgId("chart-clip-");
      return `<defs><clipPath id="${id}">${rect(0, 0, W, H, "")}</clipPath></defs><g clip-path="url(#${id})">${image(0, 0, W, H, "xMidYMid slice")}</g>`;
    }
  }
}

function backgroundSvg(background: ChartBackground, W: number, H: number): string {
  if (background.kind === "color") return rect(0, 0, W, H, `fill="${background.color}"`);
  if (background.kind === "gradient") return gradientSvg(background, W, H);
  if (background.kind === "image") return imageSvg(background, W, H);
  return "";
}

function insetRect(W: number, H: number, inset: number, width: number, color: string, extra = ""): string {
  return rect(inset, inset, W - 2 * inset, H - 2 * inset, `fill="none" stroke="${color}" stroke-width="${n(width)}"${extra}`);
}

function cornerBrackets(W: number, H: number, color: string): string {
  const arm = 0.08 * Math.min(W, H);
  const corners: [number, number, number, number][] = [
    [3, 3, 1, 1], [W - 3, 3, -1, 1], [3, H - 3, 1, -1], [W - 3, H - 3, -1, -1],
  ];
  return corners
    .map(([x, y, sx, sy]) => `<path d="M${n(x + sx * arm)},${n(y)} L${n(x)},${n(y)} L${n(x)},${n(y + sy * arm)}" fill="none" stroke="${color}" stroke-width="2.25"/>`)
    .join("");
}

function rosettes(W: number, H: number, color: string): string {
  const centres: [number, number][] = [[5 + 9, 5 + 9], [W - 5 - 9, 5 + 9], [5 + 9, H - 5 - 9], [W - 5 - 9, H - 5 - 9]];
  return centres
    .map(([cx, cy]) => {
      const petals = Array.from({ length: 8 }, (_, step) => {
        const angle = (step * Math.PI) / 4;
        return `<circle cx="${n(cx + 5.58 * Math.cos(angle))}" cy="${n(cy + 5.58 * Math.sin(angle))}" r="2.7" fill="none" stroke="${color}" stroke-width="0.6"/>`;
      });
      return `${rect(cx - 9, cy - 9, 18, 18, 'fill="#ffffff"')}<circle cx="${n(cx)}" cy="${n(cy)}" r="1.98" fill="${color}"/>${petals.join("")}`;
    })
    .join("");
}

function frameSvg(style: string, color: string, W: number, H: number): string {
  const frame = (inset: number, width: number, extra = "") => insetRect(W, H, inset, width, color, extra);
  switch (style) {
    case "thin":
      return frame(1, 0.75);
    case "double":
      return frame(2, 0.75) + frame(5, 0.75);
    case "thickThin":
      return frame(2, 2.25) + frame(6, 0.6);
    case "rounded":
      return frame(2, 1.5, ' rx="12"');
    case "dashed":
      return frame(2, 1.25, ' stroke-dasharray="6 3"');
    case "corners":
      return frame(6, 0.5) + cornerBrackets(W, H, color);
    case "ornate":
      return frame(2, 0.75) + frame(6.8, 0.75) + rosettes(W, H, color);
    default:
      return frame(2, 2.25);
  }
}

function titleSvg(area: AreaTitle, W: number, context: DrawContext): string {
  if (area.title === "") return "";
  const font = { ...context.fonts.title, size: area.titleSize };
  const text = escapeSvg(area.title);
  if (area.titleStyle === "report") {
    const ruleY = 1.45 * area.titleSize;
    return (
      `<text x="${n(W / 2)}" y="${n(area.titleSize)}" ${fontAttributes(font)} text-anchor="middle">${text}</text>` +
      `<line x1="8" y1="${n(ruleY)}" x2="${n(W - 8)}" y2="${n(ruleY)}" stroke="${font.color}" stroke-width="2.25"/>`
    );
  }
  return `<text x="8" y="${n(8 + area.titleSize)}" ${fontAttributes(font)}>${text}</text>`;
}

export function decorationSvg(area: AreaTitle, W: number, H: number, context: DrawContext): string {
  const { options } = context;
  const frameColor = isHexColor(options.frameColor) ? options.frameColor : "#000000";
  const frame = options.chartBorder ? frameSvg(options.frameStyle, frameColor, W, H) : "";
  return backgroundSvg(options.background, W, H) + frame + titleSvg(area, W, context);
}
