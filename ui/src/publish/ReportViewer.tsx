// The Detail view of one report kind: the PDF preview on the left, the
// report's options on the right, with Print, Export CSV and Save PDF. The
// data is loaded once (again on "Retry report"); edited options apply 250 ms
// after the last change and the PDF is made 180 ms after the document
// changes, a newer build cancelling the one it replaces. The data lives in
// the report worker (reportSession.ts), which builds each document; the
// window loads its pictures and hands it on to the layout worker. A long
// document's opening is laid out beside it and shown until the whole is
// ready; saving, printing and the CSV wait for the whole.
import { useCallback, useEffect, useMemo, useState } from "react";
import { listTasks, uiSettingGet, uiSettingSet } from "../api/commands";
import { backendAvailable } from "../api/bridge";
import { errorText } from "../api/errorText";
import { exportFile } from "../exporting/exportProtocol";
import { safeFileName } from "../exporting/fileNames";
import { trackUiEvent } from "../errors/usage";
import { useIsModernInterface } from "../kit/interface";
import { OptionGroup } from "../kit/OptionGroup";
import { ZoomControl } from "../kit/ZoomControl";
import { PrintProgressLine, usePdfPrinting } from "./pdfPrinting";
import { preparerLines, USER_INFO_SETTING } from "../prefs/userInformation";
import { PdfPreview } from "../pdf/preview/PdfPreview";
import { loadReportData } from "../pdf/reportData";
import { encodedReportPdfBytes, releasePictureSlot } from "../pdf/reportPdf";
import { BUILD_CANCELLED } from "../pdf/pdfBuilder";
import type { ReportControl, ReportKind } from "../reports/reportCatalogue";
import { mediaTitle, reportVisibleMedia } from "../reports/mediaReports";
import { openReportSession, type ReportSession, type ReportSummary } from "../pdf/reportSession";
import { dividerOn, kindDefaultOptions, switchGenealogyFormat, type GenealogyFormat, type ReportOptions } from "../reports/reportOptions";
import type { ReportData } from "../reports/reportSnapshot";
import { parseSavedReports, SAVED_REPORTS_SETTING, type SavedReport } from "../reports/savedReports";
import type { ResearchTask } from "../records/taskView";

export interface PdfAction {
  label: string;
  run: () => void;
}

export interface ReportViewerProps {
  kind: ReportKind;
  selectedId: number | null;
  saved: SavedReport | null;
  onSavedChanged: (list: SavedReport[]) => void;
  onPdfAction: (action: PdfAction | null) => void;
}

const APPLY_DELAY = 250;
const BUILD_DELAY = 180;
const ZOOMS = [50, 75, 100, 125, 150] as const;

const SCOPES = [
  ["all", "All individuals"],
  ["immediate", "Immediate family"],
  ["ancestors", "Ancestors of the primary person"],
  ["descendants", "Descendants of the primary person"],
] as const;

const FONT_SIZES = [6, 8, 9, 10, 11, 12, 14, 16, 18];

interface Applied {
  options: ReportOptions;
  rootId: number | null;
}

const clampNumber = (value: number, min: number, max: number) => Math.min(max, Math.max(min, Math.round(value)));

const personLabel = (person: ReportData["people"][number]) => {
  const name = person.names.find((entry) => entry.preferred) ?? person.names[0];
  const text = [name?.given, name?.surname].filter(Boolean).join(" ").trim();
  return text || `(Unnamed #${person.id})`;
};

export function ReportViewer({ kind, selectedId, saved, onSavedChanged, onPdfAction }: ReportViewerProps) {
  const modern = useIsModernInterface();
  const thisYear = new Date().getFullYear();
  const [openedAt] = useState(() => new Date());
  const [savedId] = useState(() => saved?.id ?? `${kind.id}-${Date.now()}`);
  const [options, setOptions] = useState<ReportOptions>(() => saved?.options ?? kindDefaultOptions(kind.id, thisYear));
  const [rootId, setRootId] = useState<number | null>(() => saved?.rootId ?? selectedId);
  const [applied, setApplied] = useState<Applied>({ options, rootId });
  const [data, setData] = useState<ReportData | null>(null);
  const [session, setSession] = useState<ReportSession | null>(null);
  // The "Prepared by" lines: the user information of this tree.
  const [preparer, setPreparer] = useState("");
  const [document, setDocument] = useState<ReportSummary | null>(null);
  // Kept while the next document is built, so the warning does not flicker.
  const [hiddenNames, setHiddenNames] = useState<string[]>([]);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [retry, setRetry] = useState(0);
  const [bytes, setBytes] = useState<Uint8Array | null>(null);
  const [opening, setOpening] = useState<Uint8Array | null>(null);
  const [pages, setPages] = useState(0);
  const [buildError, setBuildError] = useState<string | null>(null);
  const [preparing, setPreparing] = useState(false);
  const [status, setStatus] = useState("");
  const [savedName, setSavedName] = useState(saved?.name ?? "");
  const [zoom, setZoom] = useState(0);
  const [saving, setSaving] = useState(false);
  const loading = data === null && loadError === null;
  const stale = applied.options !== options || applied.rootId !== rootId;

  useEffect(() => {
    let gone = false;
    setData(null);
    setSession(null);
    setLoadError(null);
    const load = async () => {
      const [snapshot, taskRows, userInfo] = await Promise.all([
        loadReportData(kind.supplement),
        kind.needsTasks ? (listTasks({ target: null, showCompleted: true }) as Promise<ResearchTask[]>) : Promise.resolve([]),
        (uiSettingGet({ name: USER_INFO_SETTING }) as Promise<string | null>).catch(() => null),
      ]);
      if (gone) return;
      setPreparer(preparerLines(userInfo).join("\n"));
      setSession(openReportSession(snapshot, taskRows));
      setData(snapshot);
    };
    load().catch((error: unknown) => !gone && setLoadError(errorText(error)));
    return () => {
      gone = true;
    };
  }, [kind, retry]);

  useEffect(() => () => session?.close(), [session]);

  // Without a saved report or a selection, the first person the options may show is the primary person.
  useEffect(() => {
    if (!data || saved || rootId !== null) return;
    const first = data.people.find((person) => options.includePrivate || !person.private);
    if (first) {
      setRootId(first.id);
      setApplied((current) => ({ ...current, rootId: first.id }));
    }
  }, [data, saved, rootId, options.includePrivate]);

  useEffect(() => {
    if (applied.options === options && applied.rootId === rootId) return;
    const timer = setTimeout(() => setApplied({ options, rootId }), APPLY_DELAY);
    return () => clearTimeout(timer);
  }, [options, rootId, applied]);

  useEffect(() => {
    setBytes(null);
    setOpening(null);
    setPages(0);
    setBuildError(null);
    setDocument(null);
    if (!session) return;
    const controller = new AbortController();
    const { signal } = controller;
    let whole = false;
    setPreparing(true);
    const timer = setTimeout(() => {
      session
        .build({ kindId: kind.id, rootId: applied.rootId, options: applied.options, thisYear }, signal)
        .then((made) => {
          if (signal.aborted) throw new Error(BUILD_CANCELLED);
          setDocument(made.summary);
          setHiddenNames(made.summary.hiddenNamesTyped);
          const pdfOptions = { ...applied.options, preparer };
          // The whole document asks first, so that it gets the layout worker kept warm and is laid out no later than alone.
          const wholeBytes = encodedReportPdfBytes(made.document, made.summary.pictures, pdfOptions, openedAt, { signal });
          if (made.opening)
            encodedReportPdfBytes(made.opening, made.summary.pictures, pdfOptions, openedAt, { signal, opening: true })
              .then((first) => !signal.aborted && !whole && setOpening(first))
              // The whole document's layout reports what fails.
              .catch(() => {});
          return wholeBytes;
        })
        .then((made) => {
          if (controller.signal.aborted) return;
          whole = true;
          setBytes(made);
          setOpening(null);
          setPages(0);
          setPreparing(false);
        })
        .catch((error: unknown) => {
          if (controller.signal.aborted || errorText(error) === BUILD_CANCELLED) return;
          setBuildError(`Could not create the report: ${errorText(error)}`);
          setPreparing(false);
        });
    }, BUILD_DELAY);
    return () => {
      clearTimeout(timer);
      controller.abort();
    };
  }, [session, kind, applied, thisYear, openedAt, preparer]);

  useEffect(() => () => releasePictureSlot("report"), []);

  const savePdf = useCallback(async () => {
    if (!bytes || !document || saving || document.message || preparing || stale || loading) return;
    setSaving(true);
    try {
      if (!backendAvailable) {
        const link = window.document.createElement("a");
        link.href = URL.createObjectURL(new Blob([bytes.slice()], { type: "application/pdf" }));
        link.download = `${safeFileName(document.title || kind.label)}.pdf`;
        link.click();
        setStatus("PDF downloaded.");
        return;
      }
      const path = await exportFile("pdf", `${safeFileName(document.title || kind.label)}.pdf`, "report_export_pdf", () => ({ bytes }));
      if (path) {
        setStatus(`PDF saved to ${path}`);
        trackUiEvent({ name: "report_exported", props: { report: kind.id, format: "pdf" } });
      }
    } catch (error) {
      setStatus(`Could not save the PDF: ${errorText(error)}`);
    } finally {
      setSaving(false);
    }
  }, [bytes, document, saving, preparing, stale, loading, kind]);

  const ready = Boolean(bytes) && !saving && !document?.message && !preparing && !stale && !loading;
  useEffect(() => {
    onPdfAction(ready ? { label: "Save PDF", run: () => void savePdf() } : null);
  }, [ready, savePdf, onPdfAction]);
  useEffect(() => () => onPdfAction(null), [onPdfAction]);

  const exportCsv = async () => {
    if (!document || !session) return;
    setSaving(true);
    try {
      const csv = await session!.csv();
      const path = await exportFile("csv", undefined, "report_export_csv", () => ({ csv }));
      if (path) {
        setStatus(`Exported to ${path}`);
        trackUiEvent({ name: "report_exported", props: { report: kind.id, format: "csv" } });
      }
    } catch (error) {
      setStatus(errorText(error));
    } finally {
      setSaving(false);
    }
  };

  const printing = usePdfPrinting(Boolean(bytes) && !stale, applied.options.orientation, (error) =>
    setStatus(`Could not print: ${error}. Use Save PDF to print with your PDF viewer.`),
  );

  const saveReport = async () => {
    const name = savedName.trim() || options.title.trim() || document?.title || kind.label;
    try {
      const list = parseSavedReports((await uiSettingGet({ name: SAVED_REPORTS_SETTING })) as string | null, thisYear).filter((entry) => entry.id !== savedId);
      const withRoot = kind.needsRoot || options.scope !== "all";
      const entry: SavedReport = { id: savedId, name, kind: kind.id, rootId: withRoot ? rootId : null, options };
      const next = [...list, entry];
      await uiSettingSet({ name: SAVED_REPORTS_SETTING, value: JSON.stringify(next) });
      setSavedName(name);
      setStatus(`Saved “${name}” in this tree.`);
      onSavedChanged(next);
    } catch (error) {
      setStatus(errorText(error));
    }
  };

  const privacyWarning =
    hiddenNames.length === 0
      ? null
      : `The title or footer names ${hiddenNames.join(", ")}, hidden by the privacy options. The published report prints “Private” or “Living” instead; the saved report keeps your text.`;

  const change = (patch: Partial<ReportOptions>) => setOptions((current) => ({ ...current, ...patch }));
  const showsPerson = kind.needsRoot || options.scope !== "all";
  const people = useMemo(
    () => (data ? data.people.filter((person) => options.includePrivate || !person.private).map((person) => ({ id: person.id, label: personLabel(person) })) : []),
    [data, options.includePrivate],
  );
  // The Media Item Report chooses among the items the report may show.
  const shownMedia = useMemo(
    () => (kind.id === "mediaItem" && data ? reportVisibleMedia(data, rootId, options, thisYear) : []),
    [kind.id, data, rootId, options, thisYear],
  );
  const pageCount =
    opening && !bytes && pages > 0 ? (pages === 1 ? "Page 1 of …" : `Pages 1–${pages} of …`) : preparing || !bytes || pages === 0 ? "Preparing preview…" : pages === 1 ? "1 page" : `${pages} pages`;

  const buttons = (
    <div className="report-viewer-actions">
      <button type="button" onClick={printing.print} disabled={!bytes || stale || printing.printing}>
        {printing.printing ? "Preparing print…" : "Print…"}
      </button>
      <button type="button" onClick={() => void exportCsv()} disabled={!document?.hasTableRows || saving || stale || loading}>
        Export CSV…
      </button>
      <button type="button" className="primary" onClick={() => void savePdf()} disabled={!ready}>
        {saving ? "Saving…" : "Save PDF…"}
      </button>
    </div>
  );

  const preview = (
    <div className="report-viewer-preview">
      {loading ? (
        <p className="report-preview-note">Loading the tree…</p>
      ) : loadError !== null ? (
        <div className="report-preview-note" role="alert">
          <p>{loadError}</p>
          <button type="button" onClick={() => setRetry((value) => value + 1)}>
            Retry report
          </button>
        </div>
      ) : buildError !== null ? (
        <p className="report-preview-note" role="alert">
          {buildError}
        </p>
      ) : !bytes && !opening ? (
        <p className="report-preview-note">Preparing report…</p>
      ) : (
        <PdfPreview bytes={bytes ?? opening} opening={!bytes} zoom={zoom} {...printing.previewProps} onReady={setPages} onError={setBuildError} />
      )}
    </div>
  );

  return (
    <div className={`report-viewer ${modern ? "report-viewer--modern" : "report-viewer--classic"}`} data-report={kind.id}>
      <div className="report-viewer-main">
        {modern && (
          <div className="report-viewer-toolbar">
            <ZoomControl zoom={zoom} options={ZOOMS} onChange={setZoom} />
            <span className="report-page-count">{pageCount}</span>
            {buttons}
          </div>
        )}
        <PrintProgressLine printing={printing} />
        {preview}
        {status && (
          <p className="report-viewer-status" role="status">
            {status}
          </p>
        )}
      </div>
      <aside className="report-viewer-options" aria-label={`${kind.label} options`}>
        <h2>{kind.label}</h2>
        {!modern && (
          <div className="report-viewer-classic-head">
            {buttons}
            <label>
              Zoom{" "}
              <select value={zoom} onChange={(event) => setZoom(Number(event.target.value))}>
                <option value={0}>Fit width</option>
                {ZOOMS.map((value) => (
                  <option key={value} value={value}>
                    {value}%
                  </option>
                ))}
              </select>
            </label>
            <span className="report-page-count">{pageCount}</span>
          </div>
        )}
        {showsPerson && (
          <OptionGroup legend="Primary person">
            <label>
              Person{" "}
              <select value={rootId ?? ""} onChange={(event) => setRootId(event.target.value === "" ? null : Number(event.target.value))}>
                <option value="">Select a person…</option>
                {people.map((person) => (
                  <option key={person.id} value={person.id}>
                    {person.label}
                  </option>
                ))}
              </select>
            </label>
            {selectedId !== null && selectedId !== rootId && (
              <button type="button" onClick={() => setRootId(selectedId)}>
                Use selected person
              </button>
            )}
          </OptionGroup>
        )}
        <OptionGroup legend="Options">
          {kind.controls.map((control, index) => (
            <OptionControl key={index} kind={kind} control={control} options={options} onChange={change} onFormat={(format) => setOptions((current) => switchGenealogyFormat(kind.id, current, format))} />
          ))}
          {options.scope !== "all" && rootId === null && <p className="hint">Select a primary person for this selection of individuals.</p>}
          <Check label="Include private facts and people" checked={options.includePrivate} onChange={(includePrivate) => change({ includePrivate })} />
          <Check label="Privatize living people" checked={options.privatizeLiving} onChange={(privatizeLiving) => change({ privatizeLiving })} />
        </OptionGroup>
        {kind.id === "mediaItem" && data && (
          <OptionGroup legend="Media item">
            <select aria-label="Media item" value={options.mediaId} onChange={(event) => change({ mediaId: Number(event.target.value) })}>
              <option value={0}>First available item</option>
              {shownMedia.map((item) => (
                <option key={item.id} value={item.id}>
                  {mediaTitle(item)}
                </option>
              ))}
            </select>
          </OptionGroup>
        )}
        <OptionGroup legend="Header / Footer">
          <label>
            Report title <input type="text" value={options.title} placeholder={document?.title ?? kind.label} onChange={(event) => change({ title: event.target.value })} />
          </label>
          {privacyWarning && (
            <p className="report-privacy-warning" role="alert">
              {privacyWarning}
            </p>
          )}
          <Check label="Show report title on every page" checked={options.titleEveryPage} onChange={(titleEveryPage) => change({ titleEveryPage })} />
          <Check label="Show footer" checked={options.showFooter} onChange={(showFooter) => change({ showFooter })} />
          {options.showFooter && (
            <div className="report-footer-options">
              <Check label="Include page number" checked={options.pageNumber} onChange={(pageNumber) => change({ pageNumber })} />
              <Check label="Include print date" checked={options.printDate} onChange={(printDate) => change({ printDate })} />
              <Check label="Include print time" checked={options.printTime} onChange={(printTime) => change({ printTime })} />
              <label>
                Footer text <input type="text" value={options.footer} onChange={(event) => change({ footer: event.target.value })} />
              </label>
            </div>
          )}
        </OptionGroup>
        <OptionGroup legend="Page Setup">
          <label>
            Orientation{" "}
            <select value={options.orientation} onChange={(event) => change({ orientation: event.target.value === "landscape" ? "landscape" : "portrait" })}>
              <option value="portrait">Portrait</option>
              <option value="landscape">Landscape</option>
            </select>
          </label>
          <label>
            Margins (inches){" "}
            <input type="number" min={0.25} max={2} step={0.25} value={options.margin} onChange={(event) => change({ margin: Math.min(2, Math.max(0.25, Math.round(Number(event.target.value) * 4) / 4 || 0.25)) })} />
          </label>
          <label>
            Font{" "}
            <select value={options.fontFamily} onChange={(event) => change({ fontFamily: event.target.value === "serif" ? "serif" : "sans" })}>
              <option value="sans">Roboto</option>
              <option value="serif">Noto Serif</option>
            </select>
          </label>
          <label>
            Size{" "}
            <select value={options.fontSize} onChange={(event) => change({ fontSize: Number(event.target.value) })}>
              {FONT_SIZES.map((size) => (
                <option key={size} value={size}>
                  {size} pt
                </option>
              ))}
            </select>
          </label>
          <Check label="Printer friendly (no shading)" checked={options.printerFriendly} onChange={(printerFriendly) => change({ printerFriendly })} />
        </OptionGroup>
        <OptionGroup legend="Save Report">
          <label>
            Saved report name <input type="text" value={savedName} onChange={(event) => setSavedName(event.target.value)} />
          </label>
          <button type="button" onClick={() => void saveReport()}>
            {saved ? "Update Saved Report" : "Save Report"}
          </button>
          <button type="button" onClick={() => setOptions(kindDefaultOptions(kind.id, thisYear))}>
            Use Default Settings
          </button>
        </OptionGroup>
      </aside>
    </div>
  );
}

function Check({ label, checked, onChange }: { label: string; checked: boolean; onChange: (checked: boolean) => void }) {
  return (
    <label className="check">
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} /> {label}
    </label>
  );
}

interface OptionControlProps {
  kind: ReportKind;
  control: ReportControl;
  options: ReportOptions;
  onChange: (patch: Partial<ReportOptions>) => void;
  onFormat: (format: GenealogyFormat) => void;
}

function OptionControl({ kind, control, options, onChange, onFormat }: OptionControlProps) {
  switch (control.kind) {
    case "scope":
      return (
        <label>
          Individuals to include{" "}
          <select value={options.scope} onChange={(event) => onChange({ scope: event.target.value as ReportOptions["scope"] })}>
            {SCOPES.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </label>
      );
    case "divider":
      return <Check label={control.label} checked={dividerOn(kind.id, options)} onChange={(divider) => onChange({ divider })} />;
    case "check":
      return <Check label={control.label} checked={options[control.option]} onChange={(value) => onChange({ [control.option]: value })} />;
    case "text":
      return (
        <label>
          {control.label}{" "}
          <input type="text" maxLength={control.maxLength} value={options[control.option]} onChange={(event) => onChange({ [control.option]: event.target.value.slice(0, control.maxLength) })} />
        </label>
      );
    case "number":
      return (
        <label>
          {control.label}{" "}
          <input
            type="number"
            min={control.min}
            max={control.max}
            value={options[control.option]}
            onChange={(event) => onChange({ [control.option]: clampNumber(Number(event.target.value) || control.min, control.min, control.max) })}
          />
        </label>
      );
    case "select":
      return (
        <label>
          {control.label}{" "}
          <select
            value={options[control.option]}
            onChange={(event) => (control.option === "genealogyFormat" ? onFormat(event.target.value as GenealogyFormat) : onChange({ [control.option]: event.target.value }))}
          >
            {control.choices.map((choice) => (
              <option key={choice.value} value={choice.value}>
                {choice.label}
              </option>
            ))}
          </select>
        </label>
      );
  }
}
