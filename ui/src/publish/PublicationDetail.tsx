// The Detail view of the publication opened in Publish: the report viewer
// for a report kind; charts and books get their viewers beside it.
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

export interface PublicationDetailProps {
  open: OpenPublication;
  selectedId: number | null;
  onSavedReports: (list: SavedReport[]) => void;
  onPdfAction: (action: PdfAction | null) => void;
}

export function PublicationDetail({ open, selectedId, onSavedReports, onPdfAction }: PublicationDetailProps) {
  const { target } = open.entry;
  if (target.kind === "report") {
    const kind = reportKind(target.report);
    if (kind) return <ReportViewer kind={kind} selectedId={selectedId} saved={open.savedReport} onSavedChanged={onSavedReports} onPdfAction={onPdfAction} />;
  }
  return (
    <div className="publish-nothing">
      <h2>{open.entry.label}</h2>
      <p>{target.kind === "book" ? "The book composer is coming." : "This chart is coming."}</p>
    </div>
  );
}
