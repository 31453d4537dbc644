// The list of places: grouped by the jurisdictions the user entered, or
// flat and alphabetical. A jurisdiction is a link that shows it like a
// place; every record shows how it was located. Only the rows in view are
// drawn, so a tree with thousands of places scrolls as quickly as a small one.
import { useEffect, useEffectEvent, useMemo, useRef, useState } from "react";
import { locationStatus, type PlaceRecord } from "../geo/locationSearch";
import { autoState } from "./autoLocation";
import { countPlaces, placeHeading, type HierarchyNode } from "./placeTree";
import { useRemPixels } from "../kit/useRemPixels";

export interface PlaceListProps {
  root: HierarchyNode;
  flat: readonly PlaceRecord[];
  showFlat: boolean;
  modern: boolean;
  selectedId: number | null;
  jurisdictionKey: string | null;
  onSelect: (id: number) => void;
  onJurisdiction: (parts: string[]) => void;
}

// `depth` is the row's level in the tree of jurisdictions (1 at the top):
// a jurisdiction's own records sit one level below its row, while the
// records of a jurisdiction without sub-jurisdictions take its place.
export type PlaceRow =
  | { kind: "node"; node: HierarchyNode; level: number; depth: number; open: boolean }
  | { kind: "record"; place: PlaceRecord; level: number; depth: number; short: boolean };

const NODE_ROW_REM = 1.75;
const RECORD_ROW_REM = 2.625;
const OVERSCAN_PX = 600;
const UNKNOWN_VIEW_HEIGHT = 800;

const indent = (level: number) => 8 + 16 * level;

/** The rows of the hierarchy in order: a node with children, then (when open) its records and child nodes one level deeper. */
function hierarchyRows(root: HierarchyNode, closed: ReadonlySet<string>): PlaceRow[] {
  const rows: PlaceRow[] = root.places.map((place) => ({ kind: "record", place, level: 0, depth: 1, short: false }));
  const visit = (node: HierarchyNode, level: number) => {
    const leaf = node.children.length === 0;
    const records = node.places.map((place): PlaceRow => ({ kind: "record", place, level, depth: leaf ? level + 1 : level + 2, short: level > 0 }));
    if (leaf) return void rows.push(...records);
    const open = !closed.has(node.key);
    rows.push({ kind: "node", node, level, depth: level + 1, open });
    if (!open) return;
    rows.push(...records);
    for (const child of node.children) visit(child, level + 1);
  };
  for (const child of root.children) visit(child, 0);
  return rows;
}

export function PlaceList(props: PlaceListProps) {
  const { root, flat, showFlat, modern, selectedId, jurisdictionKey, onSelect, onJurisdiction } = props;
  const [closed, setClosed] = useState<ReadonlySet<string>>(new Set());
  const [scroll, setScroll] = useState({ top: 0, height: 0 });
  const nodeRowHeight = useRemPixels(NODE_ROW_REM);
  const recordRowHeight = useRemPixels(RECORD_ROW_REM);
  const toggle = (key: string) =>
    setClosed((before) => {
      const next = new Set(before);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });

  const rows = useMemo(
    () => (showFlat ? flat.map((place): PlaceRow => ({ kind: "record", place, level: 0, depth: 1, short: false })) : hierarchyRows(root, closed)),
    [showFlat, flat, root, closed],
  );
  const offsets = useMemo(() => {
    const starts = [0];
    for (const row of rows) starts.push(starts.at(-1)! + (row.kind === "node" ? nodeRowHeight : recordRowHeight));
    return starts;
  }, [rows, nodeRowHeight, recordRowHeight]);
  const total = offsets.at(-1)!;
  const scroller = useRef<HTMLDivElement>(null);

  // A place chosen elsewhere (on the map, by a link) is scrolled into view.
  const selectedIndex = rows.findIndex((row) => row.kind === "record" && row.place.id === selectedId);
  const scrollToSelected = useEffectEvent(() => {
    const element = scroller.current;
    if (!element || selectedIndex < 0) return;
    const top = offsets[selectedIndex]!;
    if (top < element.scrollTop || top + recordRowHeight > element.scrollTop + element.clientHeight) element.scrollTop = Math.max(0, top - element.clientHeight / 3);
  });
  // Only a new selection moves the list, not every change of its rows.
  useEffect(() => scrollToSelected(), [selectedId]);
  const viewHeight = scroll.height || UNKNOWN_VIEW_HEIGHT;
  const from = scroll.top - OVERSCAN_PX;
  const to = scroll.top + viewHeight + OVERSCAN_PX;
  let first = 0;
  while (first < rows.length && offsets[first + 1]! < from) first += 1;
  let end = first;
  while (end < rows.length && offsets[end]! < to) end += 1;

  const drawn = rows.slice(first, end).map((row, index) => {
    const top = offsets[first + index]!;
    if (row.kind === "record") {
      const { place } = row;
      return (
        <li
          key={`p${place.id}`}
          role={showFlat ? "option" : "treeitem"}
          aria-level={showFlat ? undefined : row.depth}
          aria-selected={place.id === selectedId}
          className="places-list__record"
          style={{ top, height: recordRowHeight, paddingLeft: indent(row.level) + 14 }}
          title={place.name}
          onClick={() => onSelect(place.id)}
        >
          <span className="places-list__name">{row.short ? placeHeading(place) : place.name}</span>
          <span className="places-list__status">{locationStatus(place, autoState(place.id))}</span>
        </li>
      );
    }
    const { node, open } = row;
    return (
      <li
        key={node.key}
        role="treeitem"
        aria-level={row.depth}
        aria-expanded={open}
        aria-label={node.label}
        className="places-list__node"
        style={{ top, height: nodeRowHeight, paddingLeft: indent(row.level) }}
      >
        <button type="button" className="places-list__fold" aria-expanded={open} aria-label={`${open ? "Collapse" : "Expand"} ${node.label}`} onClick={() => toggle(node.key)}>
          {open ? "▾" : "▸"}
        </button>
        <button type="button" className="link places-list__jurisdiction" aria-current={node.key === jurisdictionKey ? "true" : undefined} onClick={() => onJurisdiction(node.parts)}>
          {node.label}
        </button>
        {modern && <span className="places-list__count">{countPlaces(node)}</span>}
      </li>
    );
  });

  return (
    <div ref={scroller} className="places-list__scroller" onScroll={(event) => setScroll({ top: event.currentTarget.scrollTop, height: event.currentTarget.clientHeight })}>
      {/* Grouped by jurisdiction it is a tree, whose jurisdiction rows hold their fold and show buttons; flat, a list of places. */}
      <ul className="places-list" role={showFlat ? "listbox" : "tree"} aria-label="Places" style={{ height: total }}>
        {drawn}
      </ul>
    </div>
  );
}
