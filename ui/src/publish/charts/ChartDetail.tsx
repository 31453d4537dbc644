// A chart entry of Publish opened in the Detail view: the chart viewer of
// its kind, with the saved chart it was opened from (read as any stored
// chart is), handing the saved list back in the workspace's own form.
import { isChartKind } from "../../charts/engine/chartKinds";
import { parseSavedCharts, type SavedChart } from "../../charts/engine/savedCharts";
import { ChartViewer } from "../../charts/viewer/ChartViewer";
import type { PdfAction } from "../ReportViewer";
import type { SavedPublication } from "../savedPublications";

export interface ChartDetailProps {
  chart: string;
  saved: SavedPublication | null;
  selectedId: number | null;
  onSavedCharts: (list: SavedPublication[]) => void;
  onPdfAction: (action: PdfAction | null) => void;
}

/** The saved chart behind a saved publication, or null when it names no chart this program draws. */
function savedChartOf(saved: SavedPublication | null): SavedChart | null {
  return saved ? (parseSavedCharts(JSON.stringify([saved.raw]))[0] ?? null) : null;
}

function asSavedPublications(list: readonly SavedChart[]): SavedPublication[] {
  return list.map((chart) => ({ id: chart.id, name: chart.name, kind: chart.kind, raw: { ...chart } }));
}

export default function ChartDetail({ chart, saved, selectedId, onSavedCharts, onPdfAction }: ChartDetailProps) {
  if (!isChartKind(chart)) return null;
  return (
    <ChartViewer
      kind={chart}
      selectedId={selectedId}
      saved={savedChartOf(saved)}
      onSavedChanged={(list) => onSavedCharts(asSavedPublications(list))}
      onPdfAction={onPdfAction}
    />
  );
}
