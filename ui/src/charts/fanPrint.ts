// The fan chart as it is printed: under the chart's title, every slice in
// white with a grey outline and each person's whole name (on one or two
// lines, set as large as the ring's room allows, turned along the ring or
// across it, whichever gives the larger letters) with the life years.

import { escapeSvg, svgNumber as n } from "./drawing/svgText";
import { measureText } from "./engine/textMeasure";
import { clampFanGenerations, FAN_CENTRE, FAN_CENTRE_RADIUS, ringRadii, slicePath, type FanPerson } from "./fanGeometry";
import { PRINT_BOX_OUTLINE } from "./treePrint";
import { yearOf, yearText } from "../kit/dates";

const SIZES = [11, 10, 9, 8, 7, 6, 5, 4];
const LINE_GAP = 1.15;
const TITLE_SIZE = 16;
const TITLE_BAND = 34;
const MARGIN = 12;
/** The white kept inside a slice around its text. */
const INSET = 2;

/** "1870 – 1932", "1870 –", "– 1932" or "". */
export function fanLifeYears(person: Pick<FanPerson, "birth" | "death">): string {
  const born = yearOf(person.birth);
  const died = yearOf(person.death);
  if (born === undefined && died === undefined) return "";
  return `${born === undefined ? "" : yearText(born)} –${died === undefined ? "" : ` ${yearText(died)}`}`.trim();
}

const widthOf = (text: string, size: number) => measureText(text, { size, bold: false, serif: false });

/** The name on one line, then on two lines split at each blank, the most even split first. */
function nameLayouts(name: string, size: number): string[][] {
  const words = name.split(/\s+/).filter((word) => word !== "");
  const splits = Array.from({ length: Math.max(0, words.length - 1) }, (_, index) => [words.slice(0, index + 1).join(" "), words.slice(index + 1).join(" ")]);
  const longer = (lines: string[]) => Math.max(...lines.map((line) => widthOf(line, size)));
  return [[words.join(" ")], ...splits.sort((a, b) => longer(a) - longer(b))];
}

interface Fitted {
  size: number;
  lines: string[];
}

/** Whether a block of text of the width and height fits where it is to go. */
type Room = (width: number, height: number) => boolean;

/** A room of at most `width` × `height`. */
export const boxRoom = (width: number, height: number): Room => (w, h) => w <= width && h <= height;

/**
 * The largest size at which the name (and, when there is room, the years)
 * fits the room, lines at most `width` long; null when not even the
 * smallest size fits.
 */
export function fitLabel(name: string, years: string, width: number, room: Room): Fitted | null {
  for (const withYears of years ? [true, false] : [false]) {
    for (const size of SIZES) {
      for (const lines of nameLayouts(name, size)) {
        const all = withYears ? [...lines, years] : lines;
        const widest = Math.max(...all.map((line) => widthOf(line, size)));
        if (widest <= width && room(widest, all.length * size * LINE_GAP)) return { size, lines: all };
      }
    }
  }
  return null;
}

function textSvg(x: number, y: number, rotation: number, fitted: Fitted): string {
  const step = fitted.size * LINE_GAP;
  const first = -((fitted.lines.length - 1) * step) / 2;
  const spans = fitted.lines.map((line, index) => `<tspan x="${n(x)}" y="${n(y + first + index * step)}" dy="0.35em">${escapeSvg(line)}</tspan>`).join("");
  const turn = Math.abs(rotation) > 0.01 ? ` transform="rotate(${n(rotation)} ${n(x)} ${n(y)})"` : "";
  return `<text text-anchor="middle" font-size="${n(fitted.size)}" fill="#000000"${turn}>${spans}</text>`;
}

/** A slice's label, along the ring or across it, whichever fits larger letters; "" when neither fits. */
function sliceText(person: FanPerson): string {
  const { inner, outer } = ringRadii(person.generation);
  const [ri, ro] = [inner + INSET, outer - INSET];
  const half = ((person.end - person.start) * Math.PI) / 360;
  const middle = (person.start + person.end) / 2;
  const radius = (inner + outer) / 2;
  const radians = (middle * Math.PI) / 180;
  const [x, y] = [FAN_CENTRE + radius * Math.cos(radians), FAN_CENTRE + radius * Math.sin(radians)];
  const years = fanLifeYears(person);
  // Along the ring the straight lines are a chord: their far corners stay inside the outer circle and the slice's sides.
  const alongRoom: Room = (w, h) =>
    radius - h / 2 >= ri && Math.hypot(w / 2, radius + h / 2) <= ro && Math.atan2(w / 2 + INSET, radius - h / 2) <= half;
  // Across the ring the lines run outwards: the ring's width long, and as high as the slice is wide at their inner end.
  const acrossRoom: Room = (w, h) =>
    radius - w / 2 >= ri && Math.hypot(radius + w / 2, h / 2) <= ro && Math.atan2(h / 2 + INSET, radius - w / 2) <= half;
  const along = fitLabel(person.name, years, 2 * ro, alongRoom);
  const across = fitLabel(person.name, years, ro - ri, acrossRoom);
  if (!along && !across) return "";
  // Letters stay upright: along the ring they face the centre from above and below; across it they read outwards.
  if (along && (!across || along.size >= across.size)) return textSvg(x, y, Math.sin(radians) > 0.001 ? middle - 90 : middle + 90, along);
  return textSvg(x, y, Math.cos(radians) < 0 ? middle + 180 : middle, across!);
}

/** The printed fan chart of the people (`fanPeople`) for `generations`, under `title`. */
export function printedFanSvg(people: readonly FanPerson[], generations: number, title: string): string {
  const half = ringRadii(clampFanGenerations(generations)).outer + MARGIN;
  const size = 2 * half;
  const [left, top] = [FAN_CENTRE - half, FAN_CENTRE - half];
  const parts = people.map((person) => {
    if (person.generation === 0) {
      const inside = FAN_CENTRE_RADIUS - INSET;
      const fitted = fitLabel(person.name, fanLifeYears(person), 2 * inside, (w, h) => Math.hypot(w / 2, h / 2) <= inside);
      const circle = `<circle cx="${n(FAN_CENTRE)}" cy="${n(FAN_CENTRE)}" r="${n(FAN_CENTRE_RADIUS)}" fill="#ffffff" stroke="${PRINT_BOX_OUTLINE}" stroke-width="1"/>`;
      return circle + (fitted ? textSvg(FAN_CENTRE, FAN_CENTRE, 0, fitted) : "");
    }
    const path = `<path d="${slicePath(person.generation, person.start, person.end)}" fill="#ffffff" stroke="${PRINT_BOX_OUTLINE}" stroke-width="1"/>`;
    return path + sliceText(person);
  });
  const heading = `<text x="${n(size / 2)}" y="${n(MARGIN + TITLE_SIZE)}" text-anchor="middle" font-size="${TITLE_SIZE}" font-weight="bold" fill="#000000">${escapeSvg(title)}</text>`;
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" class="fan-print" width="${n(size)}" height="${n(size + TITLE_BAND)}" viewBox="0 0 ${n(size)} ${n(size + TITLE_BAND)}" font-family="Roboto, Helvetica, Arial, sans-serif">` +
    `<rect width="${n(size)}" height="${n(size + TITLE_BAND)}" fill="#ffffff"/>${heading}<g transform="translate(${n(-left)},${n(TITLE_BAND - top)})">${parts.join("")}</g></svg>`
  );
}
