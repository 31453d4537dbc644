// The Detail view of one chart kind: a paged preview on the left, the
// options on the right, and Print, Save PDF, Export PNG and Export SVG. The
// tree's snapshot is read and every chart is built in a worker, so a large
// chart never holds up the window; the pages in view are drawn here.
import { useEffect, useEffectEvent, useMemo, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { backendAvailable, invoke } from "../../api/bridge";
import { errorText } from "../../api/errorText";
import { trackUiEvent } from "../../errors/usage";
import { exportFile } from "../../exporting/exportProtocol";
import { safeFileName } from "../../exporting/fileNames";
import { useIsModernInterface } from "../../kit/interface";
import { ZoomControl } from "../../kit/ZoomControl";
import { usePortraitThumbnails } from "../../persons/portraitThumbnails";
import { usePreference } from "../../prefs/hooks";
import { preparerLines as readPreparerLines, USER_INFO_SETTING } from "../../prefs/userInformation";
import { chartPdfBytes } from "../drawing/chartPdf";
import { chartPngBytes } from "../drawing/chartPng";
import { renderPosterSvg } from "../drawing/chartSvg";
import { chartKind, type ChartKindId } from "../engine/chartKinds";
import { defaultChartOptions, normalizeChartOptions, type ChartOptions } from "../engine/chartOptions";
import { fillingOrientation } from "../engine/paginateChart";
import { applyChartTemplate, type SavedChart } from "../engine/savedCharts";
import { backgroundFromPicture, browserPicturePorts } from "./backgroundPicture";
import { ChartOptionsPane, defaultsKeepingRelation } from "./ChartOptionsPane";
import { ChartPreview } from "./ChartPreview";
import { privacyKey, type ChartBuildAnswer } from "./chartWork";
import { ChartWorkerClient } from "./chartWorkerClient";
import { ZOOM_CHOICES } from "./pageGrid";
import { boxInstances, peopleOnChart, type ChartPersonChoice } from "./personLocator";
import { loadChartTemplate, saveChartDefinition, saveChartTemplate, savedChartName, viewerChartId } from "./savedChartStore";
import "./chartViewer.css";

export interface ChartViewerProps {
  kind: ChartKindId;
  selectedId: number | null;
  saved: SavedChart | null;
  onSavedChanged?: (list: SavedChart[]) => void;
  /** The shell's Save PDF tool runs the action handed over, while there is one. */
  onPdfAction?: (action: { label: string; run: () => void } | null) => void;
  /** The tree's revision, so portraits follow their changes. */
  revision?: number;
}

type Export = "pdf" | "png" | "svg";

interface Built {
  answer: ChartBuildAnswer;
  options: ChartOptions;
  rootId: number | null;
  preparer: readonly string[];
}

const inches = (points: number) => (points / 72).toFixed(1);
const frames = (count: number) =>
  new Promise<void>((resolve) => {
    const step = (left: number) => (left === 0 ? resolve() : requestAnimationFrame(() => step(left - 1)));
    step(count);
  });

/** The size line under the preview. */
function chartSizeLine(built: ChartBuildAnswer | null, stale: boolean): string {
  if (!built) return "Preparing chart…";
  const { pages, layout, options } = built.result;
  let line = `Pages: ${pages.count} · Paper size: ${inches(pages.pageW)} x ${inches(pages.pageH)}`;
  if (pages.book) line += ` · Book: ${options.generationsPerPage} generations per page, ${Math.round(pages.scale * 100)}%`;
  else line += ` · Chart size: ${inches(layout.width * pages.scale)} x ${inches(layout.height * pages.scale)}`;
  return stale ? `${line} · updating…` : line;
}

export function ChartViewer(props: ChartViewerProps) {
  const { kind } = props;
  const label = chartKind(kind).label;
  const modern = useIsModernInterface();
  const [cropPortrait] = usePreference("general.cropPortrait");
  const [options, setOptions] = useState<ChartOptions>(() => (props.saved ? normalizeChartOptions(kind, props.saved.options) : defaultChartOptions(kind)));
  const [rootId, setRootId] = useState<number | null>(() => props.saved?.rootId ?? props.selectedId);
  const [chartId] = useState(() => viewerChartId(kind, props.saved));
  const [savedName, setSavedName] = useState(props.saved?.name ?? "");
  const [loadError, setLoadError] = useState<string | null>(null);
  const [loaded, setLoaded] = useState(false);
  const [retry, setRetry] = useState(0);
  const [status, setStatus] = useState("");
  const [zoom, setZoom] = useState(0);
  const [highlight, setHighlightState] = useState<string | null>(null);
  const [revealCount, setRevealCount] = useState(0);
  const [printing, setPrinting] = useState(false);
  const [exporting, setExporting] = useState<Export | null>(null);
  const [built, setBuilt] = useState<Built | null>(null);
  const [buildError, setBuildError] = useState<string | null>(null);
  const [people, setPeople] = useState<{ privacy: string; list: ChartPersonChoice[] } | null>(null);
  const [preparer, setPreparer] = useState<readonly string[]>([]);
  const client = useRef<ChartWorkerClient | null>(null);
  const latestBuild = useRef(0);

  useEffect(() => {
    const worker = new ChartWorkerClient();
    client.current = worker;
    return () => {
      worker.dispose();
      client.current = null;
    };
  }, []);

  useEffect(() => {
    let current = true;
    setLoadError(null);
    setLoaded(false);
    client.current?.load().then(
      () => current && setLoaded(true),
      (failure: unknown) => current && setLoadError(errorText(failure)),
    );
    return () => {
      current = false;
    };
  }, [retry]);

  // The preparer's lines are read only while the chart prints them.
  useEffect(() => {
    if (!options.includePreparer) return setPreparer([]);
    let current = true;
    invoke("ui_setting_get", { name: USER_INFO_SETTING }).then(
      (text) => current && setPreparer(readPreparerLines(typeof text === "string" ? text : null)),
      () => current && setPreparer([]),
    );
    return () => {
      current = false;
    };
  }, [options.includePreparer]);

  // A relationship chart without its first person starts from the home person.
  const lacksFirstPerson = useEffectEvent(() => options.relationFrom === null);
  useEffect(() => {
    if (kind !== "relationship" || !lacksFirstPerson()) return;
    let current = true;
    invoke("home_person", {}).then(
      (home) => current && typeof home === "number" && setOptions((was) => (was.relationFrom === null ? { ...was, relationFrom: home } : was)),
      () => {},
    );
    return () => {
      current = false;
    };
  }, [kind]);

  // The people list the worker sent last is reused by a build with the same
  // privacy; the list arriving is no reason to build again.
  const knownPeopleFor = useEffectEvent((asked: ChartOptions) => {
    const peopleFor = people?.privacy ?? null;
    return peopleFor === privacyKey(asked) ? peopleFor : null;
  });
  useEffect(() => {
    const worker = client.current;
    if (!loaded || !worker) return;
    const id = ++latestBuild.current;
    const asked = { options, rootId, preparer };
    worker.build({ kind, rootId, options, preparer, peopleFor: knownPeopleFor(options) }).then(
      (answer) => {
        if (id !== latestBuild.current) return;
        setBuildError(null);
        if (answer.people) setPeople(answer.people);
        if (rootId === null && answer.rootId !== null) {
          setRootId(answer.rootId);
          setBuilt({ answer, ...asked, rootId: answer.rootId });
        } else setBuilt({ answer, ...asked });
      },
      (failure: unknown) => id === latestBuild.current && setBuildError(errorText(failure)),
    );
  }, [loaded, kind, options, rootId, preparer]);

  const stale = built !== null && (built.options !== options || built.rootId !== rootId || built.preparer !== preparer);
  const chart = built?.answer.result ?? null;
  const ready = chart !== null && chart.message === undefined;

  const portraitIds = useMemo(() => (options.pictures && ready ? built!.answer.unmasked : []), [options.pictures, ready, built]);
  const portraits = usePortraitThumbnails(portraitIds, props.revision ?? 0, options.includePrivate);
  const inputs = useMemo(() => ({ portraits: portraits.map, crop: cropPortrait, highlight }), [portraits.map, cropPortrait, highlight]);

  const instances = useMemo(() => (chart ? boxInstances(chart.layout) : new Map<number, string[]>()), [chart]);
  const choosable = useMemo(() => people?.list ?? [], [people]);
  const locatorPeople = useMemo(() => peopleOnChart(choosable, instances), [choosable, instances]);
  const title = chart?.title || label;

  const setHighlight = (key: string | null) => {
    setHighlightState(key);
    if (key !== null) setRevealCount((count) => count + 1);
  };
  // Fitting to one page turns the sheet the way that draws the chart the largest; the user may turn it back.
  const changeOptions = (next: ChartOptions) =>
    setOptions(
      next.layout === "fit" && options.layout !== "fit" && chart && !chart.message
        ? { ...next, orientation: fillingOrientation(chart.layout, next, chart.pages.titleStyle) }
        : next,
    );
  const changeRoot = (id: number | null) => {
    setRootId(id);
    setHighlightState(null);
  };

  const runExport = async (format: Export, write: () => Promise<string | null>, saved: (path: string) => string, failed: string) => {
    setExporting(format);
    try {
      const path = await write();
      if (path !== null) {
        setStatus(saved(path));
        trackUiEvent({ name: "chart_exported", props: { chart: kind, format } });
      }
    } catch (failure) {
      setStatus(`${failed}: ${errorText(failure)}`);
    } finally {
      setExporting(null);
    }
  };
  const drawn = { portraits: portraits.map, crop: cropPortrait };
  const poster = () => renderPosterSvg(chart!.layout, chart!.pages, chart!.options, drawn);

  const savePdf = () => {
    if (!ready || stale || exporting) return;
    const name = `${safeFileName(title)}.pdf`;
    const make = () => chartPdfBytes(chart!, chart!.options, drawn);
    if (!backendAvailable) {
      void runExport("pdf", async () => {
        const url = URL.createObjectURL(new Blob([(await make()) as BlobPart], { type: "application/pdf" }));
        Object.assign(document.createElement("a"), { href: url, download: name }).click();
        setTimeout(() => URL.revokeObjectURL(url), 10_000);
        return "";
      }, () => "PDF downloaded.", "Could not save the PDF");
      return;
    }
    void runExport("pdf", () => exportFile("pdf", name, "report_export_pdf", async () => ({ bytes: await make() })), (path) => `PDF saved to ${path}`, "Could not save the PDF");
  };
  const exportPng = () => {
    if (!ready || exporting) return;
    void runExport(
      "png",
      () => exportFile("png", `${safeFileName(title)}.png`, "chart_export_png", async () => ({ bytes: await chartPngBytes(chart!, drawn) })),
      (path) => `PNG saved to ${path}`,
      "Could not save the image",
    );
  };
  const exportSvg = () => {
    if (!ready || exporting) return;
    void runExport("svg", () => exportFile("chart", `${safeFileName(title)}.svg`, "chart_export", () => ({ svg: poster() })), (path) => `SVG saved to ${path}`, "Could not save the SVG");
  };
  const print = async () => {
    if (!ready) return;
    flushSync(() => setPrinting(true));
    try {
      await frames(2);
      window.print();
    } catch (failure) {
      setStatus(`Could not print: ${errorText(failure)}. Use Save PDF to print with your PDF viewer.`);
    } finally {
      setPrinting(false);
    }
  };

  // The printing that the browser starts itself draws every page too.
  useEffect(() => {
    const before = () => flushSync(() => setPrinting(true));
    const after = () => setPrinting(false);
    window.addEventListener("beforeprint", before);
    window.addEventListener("afterprint", after);
    return () => {
      window.removeEventListener("beforeprint", before);
      window.removeEventListener("afterprint", after);
    };
  }, []);

  const latest = useRef({ print, savePdf });
  latest.current = { print, savePdf };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && !event.altKey && event.key.toLowerCase() === "p") {
        event.preventDefault();
        void latest.current.print();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const pdfReady = ready && !stale && exporting === null;
  const pdfAction = useMemo(() => ({ label: "Save PDF", run: () => latest.current.savePdf() }), []);
  const offerPdfAction = useEffectEvent((action: typeof pdfAction | null) => props.onPdfAction?.(action));
  useEffect(() => {
    offerPdfAction(pdfReady ? pdfAction : null);
  }, [pdfReady, pdfAction]);
  useEffect(() => () => offerPdfAction(null), []);

  const saveChart = () => {
    const name = savedChartName(savedName, options.title, chart?.title ?? "", kind);
    saveChartDefinition(invoke, { id: chartId, name, kind, rootId, options }).then(
      (list) => {
        setStatus(`Saved “${name}” in this tree.`);
        props.onSavedChanged?.(list);
      },
      (failure: unknown) => setStatus(`Could not save: ${errorText(failure)}`),
    );
  };
  const saveSettings = () =>
    saveChartTemplate(invoke, kind, options).then(
      () => setStatus(`Saved these settings for new ${label}s in this tree.`),
      (failure: unknown) => setStatus(`Could not save: ${errorText(failure)}`),
    );
  const applySavedSettings = () =>
    loadChartTemplate(invoke, kind).then(
      (template) => {
        if (template === null) return setStatus(`No settings are saved for the ${label} yet. Use Save Settings first.`);
        setOptions((was) => applyChartTemplate(kind, template, was));
        setStatus("Applied the saved settings.");
      },
      (failure: unknown) => setStatus(errorText(failure)),
    );
  const useBackgroundFile = (file: File) =>
    void backgroundFromPicture(file, browserPicturePorts).then((result) => {
      if ("error" in result) return setStatus(result.error);
      setOptions((was) => ({ ...was, background: { ...was.background, ...result.background } }));
    });

  const busy = (format: Export, text: string) => (exporting === format ? "Saving…" : text);
  const outputs = (
    <div className="chart-outputs" role="group" aria-label="Chart outputs">
      <button type="button" disabled={!ready} onClick={() => void print()}>
        {printing ? "Preparing print…" : "Print…"}
      </button>
      <button type="button" disabled={!ready || exporting !== null} onClick={exportPng}>
        {busy("png", "Export PNG…")}
      </button>
      <button type="button" disabled={!ready || exporting !== null} onClick={exportSvg}>
        {busy("svg", "Export SVG…")}
      </button>
      <button type="button" disabled={!pdfReady} onClick={savePdf}>
        {busy("pdf", "Save PDF…")}
      </button>
    </div>
  );
  const pageCount = chart ? `${chart.pages.count} ${chart.pages.count === 1 ? "page" : "pages"}` : "";

  let preview;
  if (loadError)
    preview = (
      <div className="chart-message" role="alert">
        <p>{loadError}</p>
        <button type="button" onClick={() => setRetry((count) => count + 1)}>
          Retry
        </button>
      </div>
    );
  else if (!loaded || !chart) preview = <p className="chart-message">{loaded && buildError ? buildError : "Loading the tree…"}</p>;
  else if (chart.message) preview = <p className="chart-message" role="alert">{chart.message}</p>;
  else preview = <ChartPreview chart={chart} inputs={inputs} zoom={zoom} printing={printing} revealCount={revealCount} onBoxClick={(key) => setHighlight(key)} />;

  return (
    <div className={modern ? "chart-viewer chart-viewer--modern" : "chart-viewer chart-viewer--classic"}>
      <div className="chart-viewer__main">
        {modern && (
          <div className="chart-toolbar" role="toolbar" aria-label="Chart tools">
            <ZoomControl zoom={zoom} options={ZOOM_CHOICES} onChange={setZoom} />
            <span className="chart-toolbar__pages">{pageCount}</span>
            {outputs}
          </div>
        )}
        {preview}
        <div className="chart-viewer__lines">
          <p role="status" aria-label="Chart size">
            {chartSizeLine(built?.answer ?? null, stale)}
          </p>
          {status && <p className="chart-viewer__status" role="status" aria-label="Chart status">{status}</p>}
        </div>
      </div>
      <aside className="chart-viewer__pane">
        <ChartOptionsPane
          kind={kind}
          options={options}
          onChange={changeOptions}
          rootId={rootId}
          onRootChange={changeRoot}
          selectedId={props.selectedId}
          people={choosable}
          preparerLines={preparer}
          onBackgroundFile={useBackgroundFile}
          savedName={savedName}
          onSavedNameChange={setSavedName}
          fromSaved={props.saved !== null}
          onSaveChart={saveChart}
          onDefaults={() => setOptions((was) => defaultsKeepingRelation(kind, was))}
          onSaveSettings={() => void saveSettings()}
          onUseSavedSettings={() => void applySavedSettings()}
          locator={ready ? { people: locatorPeople, instances, highlight, onHighlight: setHighlight } : null}
          head={
            !modern && (
              <div className="chart-classic-head">
                {outputs}
                <label>
                  Zoom{" "}
                  <select aria-label="Zoom" value={zoom} onChange={(event) => setZoom(Number(event.target.value))}>
                    <option value={0}>Fit width</option>
                    {ZOOM_CHOICES.map((choice) => (
                      <option key={choice} value={choice}>
                        {choice}%
                      </option>
                    ))}
                  </select>
                </label>
              </div>
            )
          }
        />
      </aside>
    </div>
  );
}
