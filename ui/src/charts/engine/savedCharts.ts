// The charts a tree keeps: saved chart definitions and the per-kind
// templates for new charts, each read from a UI setting holding JSON.
// Unreadable settings read as empty, never as an error.

import { isChartKind, type ChartKindId } from "./chartKinds";
import { isPlainObject, normalizeChartOptions, type ChartOptions } from "./chartOptions";

export const SAVED_CHARTS_SETTING = "publish.saved_charts";
export const CHART_TEMPLATES_SETTING = "publish.chart_templates";

export interface SavedChart {
  id: string;
  name: string;
  kind: ChartKindId;
  rootId: number | null;
  options: ChartOptions;
}

function parseJson(text: string | null | undefined): unknown {
  try {
    return JSON.parse(text ?? "");
  } catch {
    return undefined;
  }
}

export function parseSavedCharts(text: string | null | undefined): SavedChart[] {
  const entries = parseJson(text);
  if (!Array.isArray(entries)) return [];
  return entries.filter(isPlainObject).flatMap((entry): SavedChart[] => {
    const { name, kind, id, rootId } = entry;
    if (typeof name !== "string" || !isChartKind(kind)) return [];
    return [
      {
        id: id === undefined || id === null ? name : String(id),
        name,
        kind,
        rootId: typeof rootId === "number" && Number.isFinite(rootId) ? rootId : null,
        options: normalizeChartOptions(kind, entry.options),
      },
    ];
  });
}

export type ChartTemplates = Partial<Record<ChartKindId, Record<string, unknown>>>;

export function parseChartTemplates(text: string | null | undefined): ChartTemplates {
  const stored = parseJson(text);
  if (!isPlainObject(stored)) return {};
  return Object.fromEntries(Object.entries(stored).filter(([kind, value]) => isChartKind(kind) && isPlainObject(value)));
}

/** The options a template keeps: everything but the chart's own title and relation-from person. */
export function chartTemplateOf(options: ChartOptions): Record<string, unknown> {
  const { title: _title, relationFrom: _relationFrom, ...template } = options;
  return template;
}

export function applyChartTemplate(kind: ChartKindId, template: unknown, current: ChartOptions): ChartOptions {
  return { ...normalizeChartOptions(kind, template), title: current.title, relationFrom: current.relationFrom };
}
