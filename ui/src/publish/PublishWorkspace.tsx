// The Publish workspace: Collection, the catalogue of publication kinds by
// category beside the tree's saved reports, charts and books (and what a
// Family Tree Maker tree brought along), and Detail, the viewer of the
// publication opened. Reading the saved lists never fails the workspace; a
// write that fails shows in the status line.
import { useCallback, useEffect, useMemo, useState } from "react";
import { importedPublications, uiSettingGet, uiSettingSet } from "../api/commands";
import { errorText } from "../api/errorText";
import { focusWhenShown } from "../kit/focusWhenShown";
import { useIsModernInterface } from "../kit/interface";
import { defaultReportOptions } from "../reports/reportOptions";
import { reportKind } from "../reports/reportCatalogue";
import { parseSavedReports, SAVED_REPORTS_SETTING, type SavedReport } from "../reports/savedReports";
import { PublicationThumbnail } from "./PublicationThumbnail";
import { PublicationDetail, type OpenPublication } from "./PublicationDetail";
import type { PdfAction } from "./ReportViewer";
import {
  CATEGORIES,
  chartEntry,
  createLabel,
  entriesOf,
  firstSentence,
  importedParts,
  mapImportedPublication,
  publicationKind,
  reportEntry,
  treeViewPlace,
  type Category,
  type ImportedPublication,
  type PublicationKind,
  type TreeViewMode,
} from "./publicationCatalogue";
import { parseSavedPublications, SAVED_BOOKS_SETTING, SAVED_CHARTS_SETTING, type SavedPublication } from "./savedPublications";
import "./publish.css";

export interface PublishWorkspaceProps {
  selectedId: number | null;
  onSelect?: (id: number) => void;
  onOpenTree?: (mode: TreeViewMode) => void;
}

type SavedListId = "charts" | "reports" | "books";
type Selection = { list: "category"; category: Category; entryId: string | null } | { list: SavedListId; savedId: string | null };

const SAVED_LISTS: readonly { id: SavedListId; modern: string; classic: string; title: string }[] = [
  { id: "charts", modern: "Saved charts", classic: "Saved Charts", title: "Delete saved chart" },
  { id: "reports", modern: "Saved reports", classic: "Saved Reports", title: "Delete saved report" },
  { id: "books", modern: "Saved books", classic: "Saved Books", title: "Delete saved book" },
];

const EMPTY_SAVED: Record<SavedListId, { modern: string; link: string; category: Category; classic: string }> = {
  reports: { modern: "No saved reports. Create a report and choose Save Report.", link: "Browse reports", category: "Person Reports", classic: "No saved reports. Create a report, then choose Save Report in its Detail view." },
  charts: { modern: "No saved charts. Create a chart and choose Save Chart.", link: "Browse charts", category: "Charts", classic: "No saved charts. Create a chart, then choose Save Chart in its Detail view." },
  books: { modern: "No saved books. Create a book and choose Save Book.", link: "Make a book", category: "Books", classic: "No saved books. Open Books, then create and save a book." },
};

const SETTING_OF: Record<SavedListId, string> = { reports: SAVED_REPORTS_SETTING, charts: SAVED_CHARTS_SETTING, books: SAVED_BOOKS_SETTING };

const readSetting = async (name: string): Promise<string | null> => {
  try {
    return (await uiSettingGet({ name })) as string | null;
  } catch {
    return null;
  }
};

interface SavedItem {
  id: string;
  name: string;
  entry: PublicationKind | undefined;
}

const plural = (count: number, one: string, many: string) => `${count} ${count === 1 ? one : many}`;

export function PublishWorkspace({ selectedId, onOpenTree }: PublishWorkspaceProps) {
  const modern = useIsModernInterface();
  const [view, setView] = useState<"collection" | "detail">("collection");
  const [selection, setSelection] = useState<Selection>({ list: "category", category: "Charts", entryId: "pedigree" });
  const [savedReports, setSavedReports] = useState<SavedReport[]>([]);
  const [savedCharts, setSavedCharts] = useState<SavedPublication[]>([]);
  const [savedBooks, setSavedBooks] = useState<SavedPublication[]>([]);
  const [imported, setImported] = useState<ImportedPublication[]>([]);
  const [open, setOpen] = useState<OpenPublication | null>(null);
  const [pdfAction, setPdfAction] = useState<PdfAction | null>(null);
  const [status, setStatus] = useState("");

  useEffect(() => {
    void readSetting(SAVED_REPORTS_SETTING).then((text) => setSavedReports(parseSavedReports(text)));
    void readSetting(SAVED_CHARTS_SETTING).then((text) => setSavedCharts(parseSavedPublications(text)));
    void readSetting(SAVED_BOOKS_SETTING).then((text) => setSavedBooks(parseSavedPublications(text)));
    importedPublications()
      .then((rows) => setImported(Array.isArray(rows) ? (rows as ImportedPublication[]) : []))
      .catch(() => setImported([]));
  }, []);

  const savedItems: Record<SavedListId, SavedItem[]> = useMemo(
    () => ({
      reports: savedReports.map((saved) => ({ id: saved.id, name: saved.name, entry: reportEntry(saved.kind) })),
      charts: savedCharts.map((saved) => ({ id: saved.id, name: saved.name, entry: chartEntry(saved.kind) })),
      books: savedBooks.map((saved) => ({ id: saved.id, name: saved.name, entry: publicationKind("book") })),
    }),
    [savedReports, savedCharts, savedBooks],
  );

  const openEntry = (entry: PublicationKind, saved?: { list: SavedListId; id: string }) => {
    if (entry.target.kind === "treeView") {
      if (onOpenTree) onOpenTree(entry.target.mode);
      else setStatus(`${entry.label}: open it from ${treeViewPlace(entry.target.mode, false)}.`);
      return;
    }
    const savedReport = saved?.list === "reports" ? savedReports.find((report) => report.id === saved.id) ?? null : null;
    const savedOther = saved && saved.list !== "reports" ? (saved.list === "charts" ? savedCharts : savedBooks).find((item) => item.id === saved.id) ?? null : null;
    setOpen({ entry, key: saved?.id ?? entry.id, savedReport, saved: savedOther, opened: Date.now() });
    setView("detail");
    // The button that opened it is gone from view: the keyboard goes to the new preview.
    focusWhenShown([".publish-detail .report-preview", ".publish-detail .chart-preview"]);
  };

  const selectedEntry = selection.list === "category" ? (selection.entryId ? publicationKind(selection.entryId) : undefined) : undefined;
  const selectedSaved = selection.list !== "category" ? savedItems[selection.list].find((item) => item.id === selection.savedId) : undefined;

  const chooseCategory = (category: Category) => setSelection({ list: "category", category, entryId: entriesOf(category)[0]?.id ?? null });
  const chooseSavedList = (list: SavedListId) => setSelection({ list, savedId: null });

  const deleteSaved = async () => {
    if (selection.list === "category" || !selection.savedId) return;
    const list = selection.list;
    const setting = SETTING_OF[list];
    try {
      if (list === "reports") {
        const next = savedReports.filter((entry) => entry.id !== selection.savedId);
        await uiSettingSet({ name: setting, value: next.length ? JSON.stringify(next) : null });
        setSavedReports(next);
      } else {
        const current = list === "charts" ? savedCharts : savedBooks;
        const next = current.filter((entry) => entry.id !== selection.savedId);
        await uiSettingSet({ name: setting, value: next.length ? JSON.stringify(next.map((entry) => entry.raw)) : null });
        (list === "charts" ? setSavedCharts : setSavedBooks)(next);
      }
      setSelection({ list, savedId: null });
    } catch (error) {
      setStatus(errorText(error));
    }
  };

  const saveImported = async (record: ImportedPublication) => {
    const mapping = mapImportedPublication(record, importedLabel);
    if (!mapping.mapped) return;
    const id = `ftm-publication-${record.ordinal}`;
    const name = record.name || mapping.label;
    try {
      if (mapping.target === "report") {
        const current = parseSavedReports(await readSetting(SAVED_REPORTS_SETTING)).filter((entry) => entry.id !== id);
        const next = [...current, { id, name, kind: mapping.kind, rootId: null, options: defaultReportOptions() }];
        await uiSettingSet({ name: SAVED_REPORTS_SETTING, value: JSON.stringify(next) });
        setSavedReports(next);
        setStatus(`Saved “${name}” as a local report. Open it to choose the primary person and options.`);
      } else {
        const current = parseSavedPublications(await readSetting(SAVED_CHARTS_SETTING)).filter((entry) => entry.id !== id);
        const raw = { id, name, kind: mapping.kind, rootId: null, options: {} };
        const next = [...current, { id, name, kind: mapping.kind, raw }];
        await uiSettingSet({ name: SAVED_CHARTS_SETTING, value: JSON.stringify(next.map((entry) => entry.raw)) });
        setSavedCharts(next);
        setStatus(`Saved “${name}” as a local chart. Open it to choose the primary person and options.`);
      }
    } catch (error) {
      setStatus(`Could not save: ${errorText(error)}`);
    }
  };

  const onPdfAction = useCallback((action: PdfAction | null) => setPdfAction(() => action), []);
  const onSavedReports = useCallback((list: SavedReport[]) => setSavedReports(list), []);
  const onSavedCharts = useCallback((list: SavedPublication[]) => setSavedCharts(list), []);
  const onSavedBooks = useCallback((list: SavedPublication[]) => setSavedBooks(list), []);

  const categoryList = (
    <nav className="publish-categories" aria-label="Publication types">
      <h3>{modern ? "Charts and reports" : "Charts & Reports"}</h3>
      <ul>
        {CATEGORIES.map((category) => (
          <li key={category}>
            <button type="button" aria-current={selection.list === "category" && selection.category === category ? "true" : undefined} onClick={() => chooseCategory(category)}>
              {category}
              {modern && <span className="count">{entriesOf(category).length}</span>}
            </button>
          </li>
        ))}
      </ul>
      <h3>{modern ? "Saved" : "Saved Publications"}</h3>
      <ul>
        {SAVED_LISTS.map((list) => (
          <li key={list.id}>
            <button type="button" aria-current={selection.list === list.id ? "true" : undefined} onClick={() => chooseSavedList(list.id)}>
              {modern ? list.modern : list.classic}
              {modern && <span className="count">{savedItems[list.id].length}</span>}
            </button>
          </li>
        ))}
      </ul>
    </nav>
  );

  const gallery =
    selection.list === "category" ? (
      <section className="publish-gallery" aria-label={selection.category}>
        <header>
          <h2>{selection.category}</h2>
          {modern && <span>{plural(entriesOf(selection.category).length, "kind", "kinds")}</span>}
        </header>
        {entriesOf(selection.category).length === 0 ? (
          <p className="empty">No publications in this category.</p>
        ) : (
          <ul className="publish-entries">
            {entriesOf(selection.category).map((entry) => (
              <li key={entry.id}>
                <button
                  type="button"
                  className="publish-entry"
                  data-entry={entry.id}
                  aria-pressed={selection.entryId === entry.id}
                  onClick={() => setSelection({ list: "category", category: selection.category, entryId: entry.id })}
                  onDoubleClick={() => openEntry(entry)}
                >
                  <PublicationThumbnail kind={entry.thumbnail} />
                  <span className="label">{entry.label}</span>
                  {modern && <span className="sentence">{firstSentence(entry.description)}</span>}
                </button>
              </li>
            ))}
          </ul>
        )}
      </section>
    ) : (
      <section className="publish-gallery" aria-label={SAVED_LISTS.find((list) => list.id === selection.list)!.modern}>
        <header>
          <h2>{SAVED_LISTS.find((list) => list.id === selection.list)![modern ? "modern" : "classic"]}</h2>
          {modern && <span>{savedItems[selection.list].length} saved</span>}
        </header>
        {savedItems[selection.list].length === 0 ? (
          <p className="empty">
            {modern ? EMPTY_SAVED[selection.list].modern : EMPTY_SAVED[selection.list].classic}
            {modern && (
              <>
                {" "}
                <button type="button" className="link" onClick={() => chooseCategory(EMPTY_SAVED[selection.list as SavedListId].category)}>
                  {EMPTY_SAVED[selection.list].link}
                </button>
              </>
            )}
          </p>
        ) : (
          <ul className="publish-entries">
            {savedItems[selection.list].map((item) => (
              <li key={item.id}>
                <button
                  type="button"
                  className="publish-entry"
                  data-saved={item.id}
                  aria-pressed={selection.savedId === item.id}
                  onClick={() => setSelection({ list: selection.list as SavedListId, savedId: item.id })}
                  onDoubleClick={() => item.entry && openEntry(item.entry, { list: selection.list as SavedListId, id: item.id })}
                >
                  <PublicationThumbnail kind={item.entry?.thumbnail ?? "text"} />
                  <span className="label">{item.name}</span>
                  {modern && item.entry && <span className="sentence">{item.entry.label}</span>}
                </button>
              </li>
            ))}
          </ul>
        )}
        {(selection.list === "reports" || selection.list === "charts") && imported.length > 0 && (
          <ImportedList records={imported} onSave={(record) => void saveImported(record)} />
        )}
      </section>
    );

  const details = (
    <section className="publish-details" aria-label="Details">
      {selectedEntry ? (
        <>
          <PublicationThumbnail kind={selectedEntry.thumbnail} />
          <h2>{selectedEntry.label}</h2>
          <p className="kind">{selectedEntry.category}</p>
          <p>{selectedEntry.description}</p>
          {selectedEntry.target.kind === "treeView" && <p>Opens from {treeViewPlace(selectedEntry.target.mode, modern)}.</p>}
          <button type="button" className="primary" onClick={() => openEntry(selectedEntry)}>
            {createLabel(selectedEntry)}
          </button>
        </>
      ) : selectedSaved ? (
        <>
          <PublicationThumbnail kind={selectedSaved.entry?.thumbnail ?? "text"} />
          <h2>{selectedSaved.name}</h2>
          <p className="kind">
            {selectedSaved.entry && selectedSaved.entry.label !== selectedSaved.name ? `${selectedSaved.entry.label} · ` : ""}
            {selectedSaved.entry?.category}
          </p>
          <p>{selectedSaved.entry?.description}</p>
          <button type="button" className="primary" disabled={!selectedSaved.entry} onClick={() => selectedSaved.entry && openEntry(selectedSaved.entry, { list: selection.list as SavedListId, id: selectedSaved.id })}>
            {selectedSaved.entry ? createLabel(selectedSaved.entry) : "Create Report"}
          </button>
          {modern && (
            <button type="button" onClick={() => void deleteSaved()} title={SAVED_LISTS.find((list) => list.id === selection.list)?.title}>
              Delete
            </button>
          )}
        </>
      ) : (
        <p className="empty">{selection.list === "category" ? "Choose a publication to see what it contains." : "Choose a saved publication to see what it contains."}</p>
      )}
    </section>
  );

  const detail = open ? (
    <PublicationDetail
      key={`${open.key}-${open.opened}`}
      open={open}
      selectedId={selectedId}
      savedReports={savedReports}
      savedCharts={savedCharts}
      onSavedReports={onSavedReports}
      onSavedCharts={onSavedCharts}
      onSavedBooks={onSavedBooks}
      onPdfAction={onPdfAction}
    />
  ) : modern ? (
    <div className="publish-nothing">
      <p>Nothing open yet.</p>
      <button type="button" className="link" onClick={() => setView("collection")}>
        Choose a chart or report
      </button>
    </div>
  ) : (
    <p className="publish-nothing">Choose a chart or report in Collection, then Create.</p>
  );

  const deleteTitle = selection.list !== "category" ? SAVED_LISTS.find((list) => list.id === selection.list)?.title : undefined;
  return (
    <div className={`publish-workspace ${modern ? "publish-workspace--modern" : "publish-workspace--classic"}`}>
      {modern ? (
        <header className="publish-head">
          <h1>Publish</h1>
          <div role="tablist" aria-label="Publish view">
            <button type="button" role="tab" aria-selected={view === "collection"} onClick={() => setView("collection")}>
              Collection
            </button>
            <button type="button" role="tab" aria-selected={view === "detail"} onClick={() => setView("detail")}>
              {open ? open.entry.label : "Detail"}
            </button>
          </div>
        </header>
      ) : (
        <div className="publish-classic-bar">
          <div role="tablist" aria-label="Publish view">
            <button type="button" role="tab" aria-selected={view === "collection"} onClick={() => setView("collection")}>
              Collection
            </button>
            <button type="button" role="tab" aria-selected={view === "detail"} onClick={() => setView("detail")}>
              Detail
            </button>
          </div>
          <div className="publish-tools">
            <button type="button" title={deleteTitle} disabled={selection.list === "category" || !selection.savedId} onClick={() => void deleteSaved()}>
              Delete
            </button>
            <button type="button" title="Save the report as a PDF" disabled={view !== "detail" || !pdfAction} onClick={() => pdfAction?.run()}>
              Save PDF
            </button>
          </div>
        </div>
      )}
      {status && (
        <p className="publish-status" role="status">
          {status}
        </p>
      )}
      <div className="publish-collection" hidden={view !== "collection"}>
        {modern ? (
          <>
            {categoryList}
            {gallery}
            {details}
          </>
        ) : (
          <>
            <section className="publish-pane">
              <h2 className="pane-title">Publication Types</h2>
              {categoryList}
            </section>
            <section className="publish-pane">{gallery}</section>
            <section className="publish-pane">{details}</section>
          </>
        )}
      </div>
      <div className="publish-detail" hidden={view !== "detail"}>
        {detail}
      </div>
    </div>
  );
}

function importedLabel(target: "report" | "chart", kind: string): string {
  if (target === "report") return reportEntry(kind)?.label ?? reportKind(kind)?.label ?? kind;
  return chartEntry(kind)?.label ?? kind;
}

function ImportedList({ records, onSave }: { records: ImportedPublication[]; onSave: (record: ImportedPublication) => void }) {
  return (
    <section className="publish-imported" aria-label="Imported from Family Tree Maker">
      <h3>Imported from Family Tree Maker</h3>
      <p className="hint">
        These saved publications came with the imported tree. Their layout XML is kept unchanged but not interpreted; a recognised report or chart can be saved as a local definition with default options.
      </p>
      <ul>
        {records.map((record) => {
          const mapping = mapImportedPublication(record, importedLabel);
          const parts = importedParts(record, mapping);
          return (
            <li key={record.ordinal}>
              <strong>{record.name || "(unnamed publication)"}</strong>
              {record.type ? ` · ${record.type}` : ""}
              <div>{mapping.mapped ? `Maps to: ${mapping.label}` : `Not mapped: ${mapping.reason}`}</div>
              {parts.mapped.length > 0 && <div className="muted">Mapped: {parts.mapped.join("; ")}</div>}
              <div className="muted">Not mapped: {parts.left.join("; ")}</div>
              {mapping.mapped && (
                <button type="button" onClick={() => onSave(record)}>
                  {mapping.target === "report" ? "Save as local report" : "Save as local chart"}
                </button>
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
