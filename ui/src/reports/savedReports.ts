// Named reports the user saved with the tree (the UI setting
// "publish.saved_reports", a JSON array). The setting travels with the tree
// file, so each entry is read defensively: only entries naming a kind this
// program knows are kept, with their options normalised.
import { reportKind } from "./reportCatalogue";
import { normalizeReportOptions, type ReportOptions } from "./reportOptions";

export const SAVED_REPORTS_SETTING = "publish.saved_reports";

export interface SavedReport {
  id: string;
  name: string;
  kind: string;
  rootId: number | null;
  options: ReportOptions;
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

/** The saved reports of the stored setting text; an unreadable text gives none. */
export function parseSavedReports(stored: string | null | undefined, thisYear?: number): SavedReport[] {
  let value: unknown;
  try {
    value = JSON.parse(stored ?? "");
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  return value.filter(isRecord).flatMap((entry): SavedReport[] => {
    const { name, kind } = entry;
    if (typeof name !== "string" || typeof kind !== "string" || !reportKind(kind)) return [];
    const id = typeof entry.id === "string" || typeof entry.id === "number" ? String(entry.id) : name;
    const rootId = typeof entry.rootId === "number" && Number.isFinite(entry.rootId) ? entry.rootId : null;
    return [{ id, name, kind, rootId, options: normalizeReportOptions(entry.options, thisYear) }];
  });
}
