// The data a printed report reads, as the window loads it: the tree's
// snapshot with the supplement parts its kind asked for and, for sources,
// each source's bibliography entry and category (reportDataReading.ts).
import { invoke } from "../api/bridge";
import type { ReportData } from "../reports/reportSnapshot";
import { readReportData } from "./reportDataReading";

export function loadReportData(parts: readonly string[]): Promise<ReportData> {
  return readReportData(parts, invoke);
}
