// The interactive family tree beside the People index: the selected person in
// pedigree, family, descendants or fan form, fitted into its canvas, zoomed
// with the wheel, the buttons or the slider, panned by dragging, and acting
// on clicks on people and on empty slots. Mode, background, generations and a
// moved view are remembered across remounts.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { createPortal, flushSync } from "react-dom";
import { useCommandQuery } from "../../api/hooks";
import { errorText } from "../../api/errorText";
import { descendantsLayout } from "../../charts/descendantsLayout";
import { familyLayout } from "../../charts/familyLayout";
import { LAYOUT_SIZES, sizePreset } from "../../charts/layoutSizes";
import type { Layout, LayoutNode, SlotRole } from "../../charts/layoutTypes";
import { pedigreeLayout } from "../../charts/pedigreeLayout";
import {
  applyAvoidance,
  BUTTON_ZOOM_FACTOR,
  dragBegins,
  fitView,
  isRootNode,
  MAX_ZOOM,
  MIN_ZOOM,
  wheelFactor,
  zoomAround,
  type Size,
  type TreeViewMode,
  type View,
} from "../../charts/treeViewFit";
import {
  backgroundTitle,
  canvasLabel,
  nextBackground,
  rememberedGenerations,
  rememberedView,
  rememberGenerations,
  rememberView,
  shownSpouseAndChildren,
  storedBackground,
  storedMode,
  takeRequestedMode,
  TREE_BACKGROUND_KEY,
  TREE_VIEW_KEY,
  TREE_VIEW_MODES,
  treeLoadRequest,
  viewMemoryKey,
  type CanvasBackground,
  type FamilyDetail,
} from "../../charts/treeViewState";
import { DOUBLE_CLICK_MS } from "../../charts/treeBoxText";
import { FAN_DEFAULT_GENERATIONS, FAN_MAX_GENERATIONS, FAN_MIN_GENERATIONS, fanPeople } from "../../charts/fanGeometry";
import { exportChartSvg, renderSvgToPng } from "../../exporting/chartSvg";
import { livingIds, maskLivingSlices, printedTree, printedTreeSheets, printedTreeSize, printedTreeSvg, printOrientation, treePersons, type PrintSheet } from "../../charts/treePrint";
import { adoptPageRule } from "../../kit/pageRule";
import "../../charts/treePrint.css";
import { printableCopy } from "./printAlong";
import { printedFanSvg } from "../../charts/fanPrint";
import { exportFile } from "../../exporting/exportProtocol";
import { Icon } from "../../kit/Icon";
import { useIsModernInterface } from "../../kit/interface";
import { usePortraitThumbnails } from "../../persons/portraitThumbnails";
import { useNameParts } from "../../persons/nameParts";
import { initialsOf } from "../../persons/personDisplay";
import { usePreference } from "../../prefs/hooks";
import { writeLocal } from "../../prefs/localStore";
import type { AncestorNode, DescendantNode, ParentEntry } from "../../persons/personTypes";
import type { ColourMark } from "../colourCoding";
import type { ColourMarkMap } from "../workspace/colourMarks";
import { FanChart } from "./FanChart";
import { MarkTag, useMarkTag } from "./MarkTag";
import { TreeBox } from "./TreeBox";
import { useBoxTextWidth } from "./boxTextWidth";

/** The part of `get_person`'s answer the tree view reads. */
export interface TreeDetail extends FamilyDetail {
  parents: readonly ParentEntry[];
}

export interface TreeViewProps {
  personId: number | null;
  detail: TreeDetail | null;
  spouseRel: number | null;
  reloadKey: number;
  onSelect: (id: number) => void;
  onAddParent?: (role: "father" | "mother", forId: number) => void;
  onAddChild?: (forId: number) => void;
  onAddSpouse?: (forId: number) => void;
  homeId: number | null;
  enlarged?: boolean;
  onToggleEnlarge?: () => void;
  treeKey: string;
  colorMarks: ColourMarkMap;
  toolbarStart?: ReactNode;
  toolbarEnd?: ReactNode;
  onOpenPerson?: (id: number) => void;
  /** What the screen shows beside the chart (the family pane, the summary card), printed under it. */
  printAlong?: () => readonly (Element | null)[];
  avoid?: Size | null;
}

const GENERATION_CHOICES = [2, 3, 4, 5, 6];
const FAN_GENERATION_CHOICES = Array.from({ length: FAN_MAX_GENERATIONS - FAN_MIN_GENERATIONS + 1 }, (_, index) => FAN_MIN_GENERATIONS + index);
const FAN_EXPORT_TITLE = "Exports this view as shown; use Publish for privacy-filtered output";
const NO_MARKS: readonly ColourMark[] = [];
const FALLBACK_CANVAS: Size = { width: 800, height: 420 };

function buildLayout(
  mode: TreeViewMode,
  data: unknown,
  detail: TreeDetail | null,
  spouseRel: number | null,
  canAddSpouse: boolean,
  generations: number,
  sizes: (typeof LAYOUT_SIZES)["classic"],
): Layout | null {
  if (!data || mode === "fan") return null;
  const family = detail ? shownSpouseAndChildren(detail, spouseRel) : { spouse: null, children: [] };
  if (mode === "pedigree") return pedigreeLayout(data as AncestorNode, generations, family.spouse, family.children, sizes.pedigree);
  if (mode === "family") return familyLayout(data as AncestorNode, family.spouse, family.children, Boolean(detail && canAddSpouse), sizes.family);
  return descendantsLayout(data as DescendantNode, detail ? detail.parents : null, sizes.descendants);
}

function useCanvasSize(element: React.RefObject<HTMLDivElement | null>): Size | null {
  const [size, setSize] = useState<Size | null>(null);
  useLayoutEffect(() => {
    const canvas = element.current;
    if (!canvas) return;
    const measure = () => {
      const next = canvas.clientWidth > 0 && canvas.clientHeight > 0 ? { width: canvas.clientWidth, height: canvas.clientHeight } : null;
      setSize((previous) => (previous?.width === next?.width && previous?.height === next?.height ? previous : next));
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(canvas);
    return () => observer.disconnect();
  }, [element]);
  return size;
}

export function TreeView(props: TreeViewProps) {
  const { personId, treeKey } = props;
  const modern = useIsModernInterface();
  const ui = modern ? "modern" : "classic";
  const [density] = usePreference("general.interfaceDensity");
  const [cropPortrait] = usePreference("general.cropPortrait");
  const [mode, setModeState] = useState<TreeViewMode>(() => takeRequestedMode() ?? storedMode());
  const [background, setBackground] = useState<CanvasBackground>(storedBackground);
  const [generations, setGenerationsState] = useState(() => rememberedGenerations(treeKey));
  const [fanGenerations, setFanGenerations] = useState(FAN_DEFAULT_GENERATIONS);
  const memoryKey = viewMemoryKey(treeKey, mode, personId);
  const [moved, setMoved] = useState<View | null>(() => rememberedView(memoryKey));
  const [exportError, setExportError] = useState<string | null>(null);
  const canvas = useRef<HTMLDivElement>(null);
  const root = useRef<HTMLDivElement>(null);
  const textWidth = useBoxTextWidth(root, ui, density);
  const chart = useRef<SVGSVGElement>(null);
  const fan = useRef<SVGSVGElement>(null);
  const size = useCanvasSize(canvas);
  const drag = useRef<{ x: number; y: number; view: View; dragging: boolean } | null>(null);
  const endedDrag = useRef(false);
  const lastClick = useRef<{ id: number; at: number } | null>(null);
  const [dragging, setDragging] = useState(false);
  const markTag = useMarkTag();

  // Another person or mode starts from a fitted view unless the user moved this very one before.
  const previousKey = useRef(memoryKey);
  useEffect(() => {
    if (previousKey.current === memoryKey) return;
    previousKey.current = memoryKey;
    setMoved(rememberedView(memoryKey));
  }, [memoryKey]);

  const request = treeLoadRequest(mode, personId, generations);
  const fanRequest = mode === "fan" && personId !== null ? { personId, depth: fanGenerations } : null;
  const load = useCommandQuery(
    request?.command ?? "ancestor_tree",
    request?.args ?? fanRequest ?? {},
    props.reloadKey,
    request !== null || fanRequest !== null,
  );
  const loadedFor = (load.data as { person?: { id: number } } | null)?.person?.id;
  const data = loadedFor === personId ? load.data : null;

  const sizes = LAYOUT_SIZES[sizePreset(ui, density)];
  // The callbacks' identity does not change the drawing; whether one is given does.
  const shownDetail = props.detail?.id === personId ? props.detail : null;
  const { spouseRel } = props;
  const canAddSpouse = Boolean(props.onAddSpouse);
  const layout = useMemo(
    () => buildLayout(mode, data, shownDetail, spouseRel, canAddSpouse, generations, sizes),
    [mode, data, shownDetail, spouseRel, canAddSpouse, generations, sizes],
  );

  const avoidWidth = props.avoid?.width;
  const avoidHeight = props.avoid?.height;
  const fitted = useMemo(() => {
    if (!layout) return { z: 1, x: 0, y: 0 };
    const avoid = avoidWidth === undefined || avoidHeight === undefined ? null : { width: avoidWidth, height: avoidHeight };
    const fitContext = { canvas: size, ui, compact: density === "compact", mode, avoid } as const;
    return applyAvoidance(layout, fitView(layout, fitContext), fitContext);
  }, [layout, size, ui, density, mode, avoidWidth, avoidHeight]);
  const view = moved ?? fitted;
  // While the next person's tree loads, the last drawing stays on show:
  // patching it when the answer comes is far cheaper than drawing anew.
  // Another tree's drawing is never kept.
  const lastDrawn = useRef<{ treeKey: string; layout: Layout; view: View } | null>(null);
  useEffect(() => {
    if (layout) lastDrawn.current = { treeKey, layout, view };
  });
  const kept = mode !== "fan" && !load.error && lastDrawn.current?.treeKey === treeKey ? lastDrawn.current : null;
  const drawing = layout ? { layout, view } : kept;

  const moveView = (next: View) => {
    setMoved(next);
    rememberView(memoryKey, next);
  };
  const recenter = () => {
    setMoved(null);
    rememberView(memoryKey, null);
  };
  const centre = () => {
    const { width, height } = size ?? FALLBACK_CANVAS;
    return { x: width / 2, y: height / 2 };
  };
  const zoomBy = (factor: number) => moveView(zoomAround(view, factor, centre()));

  const personIds = useMemo(() => (layout?.nodes ?? []).flatMap((node) => (node.id === null ? [] : [node.id])), [layout]);
  const portraits = usePortraitThumbnails(personIds, props.reloadKey, true);
  // What leaves the screen (print and export) shows no private portrait.
  const publicPortraits = useMemo(
    () => new Map([...portraits.map].filter(([id]) => !portraits.privateIds.has(id))),
    [portraits.map, portraits.privateIds],
  );
  const persons = useMemo(() => {
    const detail = props.detail?.id === personId ? props.detail : null;
    const relatives = detail ? [...detail.spouses, ...detail.children, ...detail.parents].map((entry) => entry.person) : [];
    return treePersons(data as AncestorNode | DescendantNode | null, relatives);
  }, [data, props.detail, personId]);
  const printing = usePrintSheet(layout, mode, props.printAlong);
  const nameParts = useNameParts(personIds, props.reloadKey);

  const setMode = (next: TreeViewMode) => {
    setModeState(next);
    if (next === "pedigree" || next === "family") writeLocal(TREE_VIEW_KEY, next);
  };
  const setGenerations = (value: number) => {
    setGenerationsState(value);
    rememberGenerations(treeKey, value);
  };
  const cycleBackground = () => {
    const next = nextBackground(background);
    setBackground(next);
    writeLocal(TREE_BACKGROUND_KEY, next);
  };

  const activate = (node: LayoutNode) => {
    if (endedDrag.current) return;
    if (node.id !== null) {
      const now = Date.now();
      const again = lastClick.current?.id === node.id && now - lastClick.current.at < DOUBLE_CLICK_MS;
      lastClick.current = { id: node.id, at: now };
      if (modern && props.onOpenPerson && again) props.onOpenPerson(node.id);
      else props.onSelect(node.id);
      return;
    }
    actOnSlot(node.slot!, node.forId!);
  };
  const actOnSlot = (slot: SlotRole, forId: number) => {
    if (slot === "child") props.onAddChild?.(forId);
    else if (slot === "spouse") props.onAddSpouse?.(forId);
    else props.onAddParent?.(slot, forId);
  };

  // The boxes get callbacks that never change, so that unchanged boxes are not drawn again.
  const latest = useRef({ activate, hover: (_node: LayoutNode, _element: SVGGElement | null) => {}, open: props.onOpenPerson });
  const onActivate = useCallback((node: LayoutNode) => latest.current.activate(node), []);
  const onMarksHover = useCallback((node: LayoutNode, element: SVGGElement | null) => latest.current.hover(node, element), []);
  const onOpen = useCallback((id: number) => latest.current.open?.(id), []);

  const exportFan = async () => {
    const element = fan.current;
    if (!element) return;
    setExportError(null);
    try {
      const living = livingIds([...persons.keys()], persons);
      await exportChartSvg(element, undefined, undefined, { edit: (copy) => maskLivingSlices(copy, living) });
    } catch (failure) {
      setExportError(errorText(failure));
    }
  };

  // An export is the printed chart, privacy included: no empty slots, every name whole, no
  // private portrait, and persons presumed living shown as "Living".
  const exportChart = async (format: "svg" | "png") => {
    if (!layout) return;
    const tree = printedTree(layout, persons, true);
    const { width, height } = printedTreeSize(tree);
    const svg = () => printedTreeSvg(tree, { portraits: publicPortraits, crop: cropPortrait });
    setExportError(null);
    try {
      if (format === "svg") await exportFile("chart", undefined, "chart_export", () => ({ svg: svg() }));
      // The picture is drawn only once a destination was chosen.
      else await exportFile("png", undefined, "chart_export_png", async () => ({ bytes: await renderSvgToPng(svg(), width, height) }));
    } catch (failure) {
      setExportError(errorText(failure));
    }
  };

  const hoverMarks = (node: LayoutNode, element: SVGGElement | null) => {
    const marks = node.id === null ? undefined : props.colorMarks.get(node.id);
    const bounds = canvas.current?.getBoundingClientRect();
    const box = element?.parentElement?.getBoundingClientRect();
    if (!element || !marks || !bounds || !box) return markTag.leave();
    markTag.enter({
      marks,
      selected: isRootNode(node) && node.id === personId,
      box: { left: box.left - bounds.left, top: box.top - bounds.top, width: box.width, height: box.height },
    });
  };
  latest.current = { activate, hover: hoverMarks, open: props.onOpenPerson };

  const home = props.homeId;
  const zoomPercent = Math.round(view.z * 100);
  const toolbar = (
    <div className="tree-toolbar" role="toolbar" aria-label="Tree view tools">
      {props.toolbarStart}
      <div className="tree-layouts" role="group" aria-label="Tree layout">
        {TREE_VIEW_MODES.map((choice) => (
          <button key={choice.value} type="button" title={choice.title} aria-pressed={mode === choice.value} onClick={() => setMode(choice.value)}>
            {choice.short}
          </button>
        ))}
      </div>
      <div className="tree-rail">
        <button
          type="button"
          aria-label="Go to home person"
          title="Go to home person"
          disabled={home === null || home === personId}
          onClick={() => home !== null && props.onSelect(home)}
        >
          {modern ? <Icon name="home" /> : "⌂"}
        </button>
        <button type="button" aria-label="Re-center on selected person" title="Re-center on selected person" onClick={recenter}>
          {modern ? <Icon name="crosshair" /> : "◎"}
        </button>
        {mode !== "fan" && (
          <>
            <button type="button" aria-label="Zoom out" title="Zoom out" onClick={() => zoomBy(1 / BUTTON_ZOOM_FACTOR)}>
              {modern ? <Icon name="zoom-out" /> : "−"}
            </button>
            <input
              type="range"
              aria-label="Zoom"
              title="Zoom"
              min={MIN_ZOOM * 100}
              max={MAX_ZOOM * 100}
              value={zoomPercent}
              onChange={(event) => moveView(zoomAround(view, Number(event.target.value) / 100 / view.z, centre()))}
            />
            <span className="tree-zoom-value">{zoomPercent}%</span>
            <button type="button" aria-label="Zoom in" title="Zoom in" onClick={() => zoomBy(BUTTON_ZOOM_FACTOR)}>
              {modern ? <Icon name="zoom-in" /> : "+"}
            </button>
          </>
        )}
        {(mode === "pedigree" || mode === "descendants") && (
          <label title="Generations shown">
            <select aria-label="Chart generations" value={generations} onChange={(event) => setGenerations(Number(event.target.value))}>
              {GENERATION_CHOICES.map((count) => (
                <option key={count} value={count}>
                  {count}
                </option>
              ))}
            </select>{" "}
            generations
          </label>
        )}
        {mode === "fan" && (
          <>
            <label title="Generations shown">
              Generations{" "}
              <select aria-label="Fan chart generations" value={fanGenerations} onChange={(event) => setFanGenerations(Number(event.target.value))}>
                {FAN_GENERATION_CHOICES.map((count) => (
                  <option key={count} value={count}>
                    {count}
                  </option>
                ))}
              </select>
            </label>
            <button type="button" onClick={() => window.print()}>
              Print
            </button>
            <button type="button" title={FAN_EXPORT_TITLE} disabled={personId === null} onClick={() => void exportFan()}>
              Export SVG
            </button>
          </>
        )}
        <button
          type="button"
          aria-label="Change background color"
          title={modern ? backgroundTitle(background) : "Click to choose the background color"}
          onClick={cycleBackground}
        >
          {modern ? <Icon name="contrast" /> : "◐"}
        </button>
        {mode !== "fan" && (
          <button
            type="button"
            aria-label="Export SVG"
            title="Exports this view as shown; use Publish for privacy-filtered output (SVG image)"
            onClick={() => void exportChart("svg")}
          >
            {modern ? <Icon name="download" /> : "⤓"}
          </button>
        )}
        {mode !== "fan" && (
          <button type="button" aria-label="Export PNG" title="Exports this view as shown (PNG image)" onClick={() => void exportChart("png")}>
            {modern ? <Icon name="image" /> : "▣"}
          </button>
        )}
        {props.onToggleEnlarge && (
          <button type="button" aria-label={props.enlarged ? "Restore panel" : "Enlarge panel"} onClick={props.onToggleEnlarge}>
            {modern ? <Icon name={props.enlarged ? "collapse" : "expand"} /> : props.enlarged ? "⤡" : "⤢"}
          </button>
        )}
      </div>
      {props.toolbarEnd}
    </div>
  );

  if (personId === null)
    return (
      <div ref={root} className={`tree-view bg-${background}`}>
        {toolbar}
        <p className="tree-empty">
          {mode === "fan"
            ? "Select a person in People & profile to see their fan chart."
            : modern
              ? "Choose someone in the People list to see their family."
              : "Select a person in the index to see their family tree."}
        </p>
      </div>
    );

  const onPointerDown = (event: React.PointerEvent) => {
    if (event.button !== 0 || mode === "fan") return;
    endedDrag.current = false;
    drag.current = { x: event.clientX, y: event.clientY, view, dragging: false };
  };
  const onPointerMove = (event: React.PointerEvent) => {
    const start = drag.current;
    if (!start) return;
    const point = { x: event.clientX, y: event.clientY };
    if (!start.dragging && !dragBegins(start, point)) return;
    start.dragging = true;
    setDragging(true);
    moveView({ ...start.view, x: start.view.x + point.x - start.x, y: start.view.y + point.y - start.y });
  };
  const endDrag = () => {
    endedDrag.current = drag.current?.dragging ?? false;
    drag.current = null;
    setDragging(false);
  };

  return (
    <div ref={root} className={`tree-view bg-${background}`}>
      {toolbar}
      <div
        ref={canvas}
        className={dragging ? "tree-canvas dragging" : "tree-canvas"}
        aria-label={mode === "fan" ? "Fan chart" : canvasLabel(mode)}
        role="region"
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={endDrag}
        onPointerLeave={endDrag}
        onClickCapture={(event) => {
          if (endedDrag.current) {
            event.stopPropagation();
            endedDrag.current = false;
          }
        }}
        onWheel={(event) => {
          if (mode === "fan") return;
          const bounds = canvas.current!.getBoundingClientRect();
          moveView(zoomAround(view, wheelFactor(event.deltaY), { x: event.clientX - bounds.left, y: event.clientY - bounds.top }));
        }}
      >
        {(load.error || exportError) && <p className="tree-error" role="alert">{load.error ?? exportError}</p>}
        {mode === "fan" && data ? (
          <>
            {(data as AncestorNode).parents.length === 0 && (
              <p className="tree-empty">No parents recorded yet — add parents in the profile to grow this chart.</p>
            )}
            <FanChart
              tree={data as AncestorNode}
              generations={fanGenerations}
              selectedId={personId}
              onSelect={props.onSelect}
              onOpen={props.onOpenPerson}
              svgRef={fan}
            />
          </>
        ) : (
          drawing && (
            <svg ref={chart} className="tree-chart" width="100%" height="100%">
              <g transform={`translate(${drawing.view.x},${drawing.view.y}) scale(${drawing.view.z}) translate(${-drawing.layout.ox},${-drawing.layout.oy})`}>
                {drawing.layout.edges.map((edge, index) => (
                  <path key={index} className="tree-edge" d={edge} fill="none" />
                ))}
                {drawing.layout.nodes.map((node) => (
                  <TreeBox
                    key={node.key}
                    node={node}
                    ui={ui}
                    selected={isRootNode(node) && node.id === personId}
                    marks={node.id === null ? NO_MARKS : (props.colorMarks.get(node.id) ?? NO_MARKS)}
                    textWidth={textWidth}
                    photo={node.id === null ? undefined : portraits.map.get(node.id)}
                    photoPrivate={node.id !== null && portraits.privateIds.has(node.id)}
                    initials={node.id === null || !nameParts.has(node.id) ? "" : initialsOf(nameParts.get(node.id))}
                    cropPortrait={cropPortrait}
                    onActivate={onActivate}
                    onOpen={props.onOpenPerson && onOpen}
                    onMarksHover={onMarksHover}
                  />
                ))}
              </g>
            </svg>
          )
        )}
        {printing &&
          createPortal(
            <div
              className="tree-print-sheet"
              dangerouslySetInnerHTML={{
                __html:
                  (mode === "fan"
                    ? data
                      ? printedFanSvg(fanPeople(data as AncestorNode, fanGenerations), fanGenerations, `Fan Chart for ${(data as AncestorNode).person.display_name || "(unnamed)"}`)
                      : ""
                    : layout
                      ? printedTreeSheets(printedTree(layout, persons, false), { portraits: publicPortraits, crop: cropPortrait }, printing.sheet, printing.along ? ALONG_SHARE : 1).join("")
                      : "") + (printing.along ? `<div class="tree-print-along">${printing.along}</div>` : ""),
              }}
            />,
            document.body,
          )}
        {markTag.shown && (
          <MarkTag
            hover={markTag.shown}
            canvasHeight={(size ?? FALLBACK_CANVAS).height}
            onSelect={props.onSelect}
            onEnter={markTag.keep}
            onLeave={markTag.leave}
          />
        )}
      </div>
    </div>
  );
}

/**
 * The printable sides of a letter sheet with half-inch margins (10 by 7.5
 * inches at 96 pixels an inch), a few pixels short so a piece of the chart
 * never spills onto a blank sheet.
 */
const LETTER_SHEETS = { portrait: { width: 720 - 4, height: 960 - 4 }, landscape: { width: 960 - 4, height: 720 - 4 } };
/** The share of the sheet's height the chart keeps when what the screen shows beside it prints under it (as the print style sets it). */
const ALONG_SHARE = 0.58;

/**
 * While the window prints, the tree view's chart with what the screen shows
 * beside it (as it was when printing began), on a sheet turned the way the
 * chart is wider: the web view's "beforeprint" comes before the page is laid
 * out for print, so the sheet is put in at once. Null while not printing.
 */
function usePrintSheet(layout: Layout | null, mode: TreeViewMode, printAlong: TreeViewProps["printAlong"]): { along: string; sheet: PrintSheet } | null {
  const [printing, setPrinting] = useState<{ along: string; sheet: PrintSheet } | null>(null);
  const shape = useRef({ layout, mode, printAlong });
  shape.current = { layout, mode, printAlong };
  useEffect(() => {
    let release = () => {};
    const before = () => {
      const { layout: shown, mode: current, printAlong: along } = shape.current;
      const share = along ? ALONG_SHARE : 1;
      const orientation = current !== "fan" && shown !== null ? printOrientation(printedTree(shown, new Map(), false), LETTER_SHEETS, share) : "portrait";
      release = adoptPageRule(`@page { size: letter ${orientation}; margin: 0.5in; }`);
      flushSync(() => setPrinting({ along: along ? printableCopy(along()) : "", sheet: LETTER_SHEETS[orientation] }));
    };
    const after = () => {
      release();
      setPrinting(null);
    };
    window.addEventListener("beforeprint", before);
    window.addEventListener("afterprint", after);
    return () => {
      window.removeEventListener("beforeprint", before);
      window.removeEventListener("afterprint", after);
      release();
    };
  }, []);
  return printing;
}
