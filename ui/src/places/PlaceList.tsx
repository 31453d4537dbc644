// The list of places: grouped by the jurisdictions the user entered, or
// flat and alphabetical. A jurisdiction is a link that shows it like a
// place; every record shows how it was located.
import { useState, type ReactNode } from "react";
import { locationStatus, type PlaceRecord } from "../map/locationSearch";
import { autoState } from "./autoLocation";
import { countPlaces, placeHeading, type HierarchyNode } from "./placeTree";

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

const indent = (level: number) => 8 + 16 * level;

function PlaceRow({ place, level, short, selected, onSelect }: { place: PlaceRecord; level: number; short: boolean; selected: boolean; onSelect: (id: number) => void }) {
  return (
    <li role="option" aria-selected={selected} className="places-list__record" style={{ paddingLeft: indent(level) + 14 }} onClick={() => onSelect(place.id)}>
      <span className="places-list__name">{short ? placeHeading(place) : place.name}</span>
      <span className="places-list__status">{locationStatus(place, autoState(place.id))}</span>
    </li>
  );
}

export function PlaceList(props: PlaceListProps) {
  const { root, flat, showFlat, modern, selectedId, jurisdictionKey, onSelect, onJurisdiction } = props;
  const [closed, setClosed] = useState<ReadonlySet<string>>(new Set());
  const toggle = (key: string) =>
    setClosed((before) => {
      const next = new Set(before);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });

  if (showFlat)
    return (
      <ul className="places-list" role="listbox" aria-label="Places">
        {flat.map((place) => (
          <PlaceRow key={place.id} place={place} level={0} short={false} selected={place.id === selectedId} onSelect={onSelect} />
        ))}
      </ul>
    );

  const link = (node: HierarchyNode) => (
    <button
      type="button"
      className="link places-list__jurisdiction"
      aria-current={node.key === jurisdictionKey ? "true" : undefined}
      onClick={() => onJurisdiction(node.parts)}
    >
      {node.label}
    </button>
  );

  const rows = (node: HierarchyNode, level: number): ReactNode[] => {
    const records = node.places.map((place) => (
      <PlaceRow key={`p${place.id}`} place={place} level={level} short={level > 0} selected={place.id === selectedId} onSelect={onSelect} />
    ));
    if (node.children.length === 0) return records;
    const open = !closed.has(node.key);
    if (!modern)
      return [
        <li key={node.key} role="presentation" className="places-list__node">
          <details open={open} onToggle={(event) => (event.currentTarget.open === closed.has(node.key) ? toggle(node.key) : undefined)}>
            <summary style={{ paddingLeft: indent(level) }}>{link(node)}</summary>
            <ul role="group">
              {records}
              {node.children.flatMap((child) => rows(child, level + 1))}
            </ul>
          </details>
        </li>,
      ];
    return [
      <li key={node.key} role="presentation" className="places-list__node" style={{ paddingLeft: indent(level) }}>
        <button type="button" className="places-list__fold" aria-expanded={open} aria-label={`${open ? "Collapse" : "Expand"} ${node.label}`} onClick={() => toggle(node.key)}>
          {open ? "▾" : "▸"}
        </button>
        {link(node)}
        <span className="places-list__count">{countPlaces(node)}</span>
      </li>,
      ...(open ? [...records, ...node.children.flatMap((child) => rows(child, level + 1))] : []),
    ];
  };

  return (
    <ul className="places-list" role="listbox" aria-label="Places">
      {root.places.map((place) => (
        <PlaceRow key={`p${place.id}`} place={place} level={0} short={false} selected={place.id === selectedId} onSelect={onSelect} />
      ))}
      {root.children.flatMap((child) => rows(child, 0))}
    </ul>
  );
}
