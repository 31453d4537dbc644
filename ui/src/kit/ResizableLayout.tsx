// Panes laid out as a row of columns (a deck) or a column split in two, with
// splitters the user drags or moves with the keyboard. Sizes are stored per
// layout id and survive restarts.
import { Children, useRef, useState, type CSSProperties, type ReactNode } from "react";
import {
  clampSize,
  columnMaximum,
  deckColumns,
  initialWidths,
  sizesToStore,
  splitFirst,
  splitFractionOf,
  splitLimits,
  splitterKey,
  splitterTarget,
  storedColumnWidths,
  storedFraction,
  storeSizes,
  type PanelColumn,
} from "./panelSizes";

interface SplitterProps {
  orientation: "vertical" | "horizontal";
  label: string;
  value: number;
  min: number;
  max: number;
  onResize: (size: number) => void;
  onCommit: () => void;
  onReset: () => void;
  invert?: boolean;
}

function innerSize(element: HTMLElement | null, axis: "width" | "height"): number {
  if (!element) return 0;
  const style = getComputedStyle(element);
  const padding =
    axis === "width"
      ? (parseFloat(style.paddingLeft) || 0) + (parseFloat(style.paddingRight) || 0)
      : (parseFloat(style.paddingTop) || 0) + (parseFloat(style.paddingBottom) || 0);
  return (axis === "width" ? element.clientWidth : element.clientHeight) - padding;
}

function Splitter(props: SplitterProps) {
  const start = useRef<{ pointer: number; size: number } | null>(null);
  const vertical = props.orientation === "vertical";
  const end = () => {
    if (!start.current) return;
    start.current = null;
    document.body.classList.remove(vertical ? "resizing-columns" : "resizing-rows");
    props.onCommit();
  };
  return (
    <div
      className={`splitter ${props.orientation}`}
      role="separator"
      tabIndex={0}
      aria-orientation={props.orientation}
      aria-label={`Resize ${props.label}`}
      aria-valuenow={props.value}
      aria-valuemin={props.min}
      aria-valuemax={Number.isFinite(props.max) ? props.max : undefined}
      title="Drag to resize · double-click to reset"
      onPointerDown={(event) => {
        if (event.button !== 0) return;
        event.currentTarget.setPointerCapture?.(event.pointerId);
        start.current = { pointer: vertical ? event.clientX : event.clientY, size: props.value };
        document.body.classList.add(vertical ? "resizing-columns" : "resizing-rows");
      }}
      onPointerMove={(event) => {
        if (!start.current) return;
        const moved = (vertical ? event.clientX : event.clientY) - start.current.pointer;
        props.onResize(clampSize(start.current.size + (props.invert ? -moved : moved), props.min, props.max));
      }}
      onPointerUp={end}
      onPointerCancel={end}
      onLostPointerCapture={end}
      onDoubleClick={props.onReset}
      onKeyDown={(event) => {
        const result = splitterKey(event.key, event.shiftKey, props.value, props.min, props.max, props.invert);
        if (result === null) return;
        event.preventDefault();
        if (result === "reset") props.onReset();
        else {
          props.onResize(result.size);
          props.onCommit();
        }
      }}
    />
  );
}

export interface DeckLayoutProps {
  layoutId: string;
  className: string;
  columns: readonly PanelColumn[];
  children: ReactNode;
}

export function DeckLayout({ layoutId, className, columns, children }: DeckLayoutProps) {
  const container = useRef<HTMLDivElement>(null);
  const [widths, setWidths] = useState(() => initialWidths(columns, storedColumnWidths(layoutId)));
  const latest = useRef(widths);
  latest.current = widths;
  const panes = Children.toArray(children);
  const commit = () => storeSizes(layoutId, sizesToStore(columns, latest.current));
  // The latest widths are kept at once, so that a commit in the same event stores them.
  const setWidth = (column: number, value: number) => {
    const next = [...latest.current];
    next[column] = value;
    latest.current = next;
    setWidths(next);
  };

  const items: ReactNode[] = [];
  panes.forEach((pane, index) => {
    const target = index > 0 ? splitterTarget(columns, index) : null;
    if (index > 0) {
      if (target) {
        const column = columns[target.column]!;
        const max = columnMaximum(columns, widths, target.column, innerSize(container.current, "width"));
        items.push(
          <Splitter
            key={`splitter-${index}`}
            orientation="vertical"
            label={column.label}
            value={widths[target.column]!}
            min={column.min}
            max={max}
            invert={target.inverted}
            onResize={(size) => setWidth(target.column, size)}
            onCommit={commit}
            onReset={() => {
              setWidth(target.column, clampSize(column.size!, column.min, max));
              commit();
            }}
          />,
        );
      } else items.push(<div key={`gap-${index}`} className="splitter-gap" aria-hidden />);
    }
    items.push(pane);
  });

  return (
    <div ref={container} className={`${className} resizable`} style={{ "--deck-columns": deckColumns(columns, widths) } as CSSProperties}>
      {items}
    </div>
  );
}

export interface SplitLayoutProps {
  layoutId: string;
  className: string;
  firstLabel: string;
  firstMin: number;
  secondMin: number;
  defaultFraction: number;
  children: ReactNode;
}

export function SplitLayout(props: SplitLayoutProps) {
  const container = useRef<HTMLDivElement>(null);
  const [fraction, setFraction] = useState(() => storedFraction(props.layoutId, props.defaultFraction));
  const latest = useRef(fraction);
  latest.current = fraction;
  const panes = Children.toArray(props.children);
  if (panes.length < 2) return <>{panes}</>;

  const { available, max } = splitLimits(innerSize(container.current, "height"), props.firstMin, props.secondMin);
  const height = Math.round(Math.max(0, available) * fraction);
  const commit = () => storeSizes(props.layoutId, { fraction: latest.current });
  const resize = (value: number) => {
    const next = splitFractionOf(value, available);
    latest.current = next;
    setFraction(next);
  };
  return (
    <div ref={container} className={`${props.className} split-col`} style={{ "--split-first": splitFirst(fraction) } as CSSProperties}>
      {panes[0]}
      <Splitter
        orientation="horizontal"
        label={props.firstLabel}
        value={height}
        min={props.firstMin}
        max={available > 0 ? max : Infinity}
        onResize={resize}
        onCommit={commit}
        onReset={() => {
          latest.current = props.defaultFraction;
          setFraction(props.defaultFraction);
          commit();
        }}
      />
      {panes.slice(1)}
    </div>
  );
}
