// Saving a chart's definition and a kind's settings in the tree: the list
// of saved charts and the per-kind templates, each one UI setting of JSON
// text read, changed and written back whole.

import { chartKind, type ChartKindId } from "../engine/chartKinds";
import type { ChartOptions } from "../engine/chartOptions";
import {
  CHART_TEMPLATES_SETTING,
  chartTemplateOf,
  parseChartTemplates,
  parseSavedCharts,
  SAVED_CHARTS_SETTING,
  type ChartTemplates,
  type SavedChart,
} from "../engine/savedCharts";

/** The bridge, as the store needs it. */
export type SettingCall = (command: string, args: Record<string, unknown>) => Promise<unknown>;

async function readSetting(call: SettingCall, name: string): Promise<string | null> {
  const text = await call("ui_setting_get", { name });
  return typeof text === "string" ? text : null;
}

/** The id a viewer saves under: the saved chart's, else the kind and the moment it opened. */
export function viewerChartId(kind: ChartKindId, saved: Pick<SavedChart, "id"> | null, now: number = Date.now()): string {
  return saved ? saved.id : `${kind}-${now}`;
}

/** The name a chart is saved under: the typed name, else the title option, else the built title, else the kind's label. */
export function savedChartName(typed: string, titleOption: string, builtTitle: string, kind: ChartKindId): string {
  return [typed, titleOption, builtTitle].map((text) => text.trim()).find((text) => text !== "") ?? chartKind(kind).label;
}

/** The list with the entry of the same id taken out and the entry put at the end. */
function withSavedChart(list: readonly SavedChart[], entry: SavedChart): SavedChart[] {
  return [...list.filter((saved) => saved.id !== entry.id), entry];
}

/** Saves one chart definition; the saved list as it now stands. */
export async function saveChartDefinition(call: SettingCall, entry: SavedChart): Promise<SavedChart[]> {
  const list = withSavedChart(parseSavedCharts(await readSetting(call, SAVED_CHARTS_SETTING)), entry);
  await call("ui_setting_set", { name: SAVED_CHARTS_SETTING, value: JSON.stringify(list) });
  return list;
}

/** Keeps the options, without the title and relation-from person, as the kind's settings for new charts. */
export async function saveChartTemplate(call: SettingCall, kind: ChartKindId, options: ChartOptions): Promise<ChartTemplates> {
  const templates = { ...parseChartTemplates(await readSetting(call, CHART_TEMPLATES_SETTING)), [kind]: chartTemplateOf(options) };
  await call("ui_setting_set", { name: CHART_TEMPLATES_SETTING, value: JSON.stringify(templates) });
  return templates;
}

/** The kind's saved settings, or null when none are saved. */
export async function loadChartTemplate(call: SettingCall, kind: ChartKindId): Promise<Record<string, unknown> | null> {
  return parseChartTemplates(await readSetting(call, CHART_TEMPLATES_SETTING))[kind] ?? null;
}
