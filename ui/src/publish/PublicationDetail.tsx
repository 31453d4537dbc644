// The Detail view of the publication opened in Publish: the report viewer
// for a report kind, the chart viewer for a chart kind and the book
// composer for books, each given the saved publication it was opened from.
import { lazy, Suspense } from "react";
import { reportKind } from "../reports/reportCatalogue";
import type { SavedReport } from "../reports/savedReports";
import type { PublicationKind } from "./publicationCatalogue";
import { ReportViewer, type PdfAction } from "./ReportViewer";
import type { SavedPublication } from "./savedPublications";
import { BookComposer } from "./BookComposer";
import { normalizeBook, type Book } from "../books/book";
import { parseSavedCharts } from "../charts/engine/savedCharts";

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
  savedReports: readonly SavedReport[];
  savedCharts: readonly SavedPublication[];
  onSavedReports: (list: SavedReport[]) => void;
  onSavedCharts: (list: SavedPublication[]) => void;
  onSavedBooks: (list: SavedPublication[]) => void;
  onPdfAction: (action: PdfAction | null) => void;
}

const asPublications = (books: readonly Book[]): SavedPublication[] => books.map((book) => ({ id: book.id, name: book.name, kind: "book", raw: { ...book } }));

export function PublicationDetail({ open, selectedId, savedReports, savedCharts, onSavedReports, onSavedCharts, onSavedBooks, onPdfAction }: PublicationDetailProps) {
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
  if (target.kind !== "book") return null;
  return (
    <BookComposer
      saved={open.saved ? normalizeBook(open.saved.raw) : null}
      savedReports={savedReports}
      savedCharts={parseSavedCharts(JSON.stringify(savedCharts.map((chart) => chart.raw)))}
      onSavedChanged={(list) => onSavedBooks(asPublications(list))}
      onPdfAction={onPdfAction}
    />
  );
}
