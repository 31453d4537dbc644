// What a chart box says and how big it is: the name line, then the years
// or the labelled event lines, wrapped to the box's text width. A box
// without a person prints its labels with nothing after them, a form to
// fill in by hand.

import type { ChartEvent, ChartPerson } from "./chartGraph";
import type { ChartOptions } from "./chartOptions";
import type { BoxMetrics, ChartElement } from "./chartFonts";
import { measureRuns, measureText, wrapRuns, wrapText, type StyledRun, type TextStyle } from "./textMeasure";

type BoxRun = StyledRun<ChartElement>;

export interface BoxLine {
  text: string;
  size: number;
  bold: boolean;
  el: ChartElement;
  label?: string;
  runs?: BoxRun[];
}

export interface BoxSpec {
  w: number;
  h: number;
  lines: BoxLine[];
  photo: boolean;
}

export interface BoxSubject {
  /** Null for an empty branch. */
  person: ChartPerson | null;
  duplicate?: number;
  /** The marriage of the couple the box carries; absent when it carries none. */
  marriage?: ChartEvent;
}

function elementStyle(metrics: BoxMetrics, el: ChartElement): TextStyle {
  if (el === "name") return { size: metrics.nameSize, bold: metrics.nameBold, serif: metrics.serif };
  if (el === "place") return { size: metrics.placeSize, bold: metrics.placeBold, serif: metrics.serif };
  return { size: metrics.detailSize, bold: metrics.detailBold, serif: metrics.serif };
}

function styledLine(metrics: BoxMetrics, el: ChartElement, text: string, label?: string): BoxLine {
  const style = elementStyle(metrics, el);
  return { text, size: style.size, bold: style.bold, el, ...(label === undefined ? {} : { label }) };
}

function shortPlace(place: string): string {
  const comma = place.indexOf(",");
  return (comma < 0 ? place : place.slice(0, comma)).trim();
}

function eventLine(label: string, event: ChartEvent, options: ChartOptions, metrics: BoxMetrics): BoxLine | null {
  const place = options.content === "full" && event.place !== "" ? (options.shortPlaceNames ? shortPlace(event.place) : event.place) : "";
  if (place === "") return event.date === "" ? null : styledLine(metrics, "detail", event.date, label);
  const runs: BoxRun[] = [...(event.date === "" ? [] : [{ text: event.date, el: "detail" as const }]), { text: `in ${place}`, el: "place" }];
  return withRuns(runs, metrics, label);
}

function withRuns(runs: BoxRun[], metrics: BoxMetrics, label?: string): BoxLine {
  const styles = runs.map((run) => elementStyle(metrics, run.el));
  const largest = styles.reduce((best, style) => (style.size > best.size ? style : best));
  const el = runs[styles.indexOf(largest)]!.el;
  return { ...styledLine(metrics, el, runs.map((run) => run.text).join(" "), label), runs };
}

/** The unwrapped lines of a box. */
export function boxLines(subject: BoxSubject, options: ChartOptions, metrics: BoxMetrics): BoxLine[] {
  const { person } = subject;
  const name = person ? `${subject.duplicate ? `[${subject.duplicate}] ` : ""}${person.name}` : "Name:";
  const lines = [styledLine(metrics, "name", name)];
  if (options.content === "years") {
    if (person?.years) lines.push(styledLine(metrics, "detail", person.years));
  } else if (options.content === "dates" || options.content === "full") {
    const events: [string, ChartEvent | undefined][] = [
      ["b:", person?.birth],
      ...(options.includeMarriage && subject.marriage ? [["m:", subject.marriage] as [string, ChartEvent]] : []),
      ["d:", person?.death],
    ];
    for (const [label, event] of events) {
      const line = person ? eventLine(label, event!, options, metrics) : styledLine(metrics, "detail", "", label);
      if (line) lines.push(line);
    }
  }
  return lines;
}

export interface BoxSizing {
  /** The width the layout fixes, if any. */
  fixedWidth?: number;
  photo: boolean;
}

function withoutLabel(line: BoxLine): BoxLine {
  const { label: _label, ...rest } = line;
  return rest;
}

// A labelled line wraps with the label on its first line only.
function wrapLine(line: BoxLine, width: number, metrics: BoxMetrics): BoxLine[] {
  const textWidth = line.label === undefined ? width : width - metrics.labelWidth;
  const continued = (wrapped: BoxLine, index: number) => (index === 0 ? wrapped : withoutLabel(wrapped));
  if (line.runs) return wrapRuns(line.runs, textWidth, (el) => elementStyle(metrics, el)).map((runs, index) => continued(withRuns(runs, metrics, line.label), index));
  const texts = wrapText(line.text, textWidth, elementStyle(metrics, line.el));
  const kept = line.el === "name" && texts.length > 2 ? [texts[0]!, texts.slice(1).join(" ")] : texts;
  return kept.map((text, index) => continued({ ...line, text }, index));
}

function lineWidth(line: BoxLine, metrics: BoxMetrics): number {
  const text = line.runs ? measureRuns(line.runs, (el) => elementStyle(metrics, el)) : measureText(line.text, elementStyle(metrics, line.el));
  return text + (line.label === undefined ? 0 : metrics.labelWidth);
}

/** The box of some lines: wrapped to the text width, as high as its lines (or its picture) need. */
export function sizeBox(lines: readonly BoxLine[], options: ChartOptions, metrics: BoxMetrics, sizing: BoxSizing): BoxSpec {
  const { padding } = metrics;
  const picture = sizing.photo ? options.pictureWidth * 72 : 0;
  const pictureRoom = sizing.photo ? picture + padding : 0;
  const textWidth = sizing.fixedWidth === undefined ? metrics.maxTextWidth : sizing.fixedWidth - 2 * padding - pictureRoom;
  const wrapped = lines.flatMap((line) => wrapLine(line, textWidth, metrics));
  const textHeight = wrapped.reduce((sum, line) => sum + line.size, 0) * metrics.lineGap;
  const h = Math.ceil(Math.max(textHeight, picture * 1.15) + 2 * padding);
  const widest = Math.max(0, ...wrapped.map((line) => lineWidth(line, metrics)));
  const w = sizing.fixedWidth ?? Math.max(metrics.minBoxWidth, Math.ceil(widest + 2 * padding + pictureRoom));
  return { w, h, lines: wrapped, photo: sizing.photo };
}

/** The content and size of the box of a person (or of an empty branch). */
export function chartBox(subject: BoxSubject, options: ChartOptions, metrics: BoxMetrics, fixedWidth?: number): BoxSpec {
  const sizing: BoxSizing = { photo: options.pictures && subject.person !== null, ...(fixedWidth === undefined ? {} : { fixedWidth }) };
  return sizeBox(boxLines(subject, options, metrics), options, metrics, sizing);
}
