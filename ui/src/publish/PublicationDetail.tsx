// The Detail view of the publication opened in Publish: the report viewer
// for a report kind; charts and books get their viewers beside it.
import { lazy, Suspense } from "react";
import { reportKind } from "../reports/reportCatalogue";
import type { SavedReport } from "../reports/savedReports";
import type { PublicationKind } from "./publicationCatalogue";
import { ReportViewer, type PdfAction } from "./ReportViewer";
import type { SavedPublication } from "./savedPublications";

export interface OpenPublication {
  entry: PublicationKind;
  /** The saved item's id, else the entry's. */
  key: string;
  savedReport: SavedReport | null;
  saved: SavedPublication | null;
  opened: number;
}

// The chart viewer and its worker load when the first chart is opened.
const ChartDetail = lazy(() => import("./charts/ChartDetail"));

export interface PublicationDetailProps {
  open: OpenPublication;
  selectedId: number | null;
  onSavedReports: (list: SavedReport[]) => void;
  onSavedCharts: (list: SavedPublication[]) => void;
  onPdfAction: (action: PdfAction | null) => void;
}

export function PublicationDetail({ open, selectedId, onSavedReports, onSavedCharts, onPdfAction }: PublicationDetailProps) {
  const { target } = open.entry;
  if (target.kind === "chart")
    return (
      <Suspense fallback={<p className="publish-nothing">Loading the tree…</p>}>
        <ChartDetail chart={target.chart} saved={open.saved} selectedId={selectedId} onSavedCharts={onSavedCharts} onPdfAction={onPdfAction} />
      </Suspense>
    );
  if (target.kind === "report") {
    const kind = reportKind(target.report);
    if (kind) return <ReportViewer kind={kind} selectedId={selectedId} saved={open.savedReport} onSavedChanged={onSavedReports} onPdfAction={onPdfAction} />;
  }
  return (
    <div className="publish-nothing">
      <h2>{open.entry.label}</h2>
      <p>The book composer is coming.</p>
    </div>
  );
}
