// The fan chart of the tree view: the person in the centre and each
// generation of ancestors in a ring of slices, drawn from the same ancestor
// tree as the pedigree. A click selects; a second click on the same person
// soon after opens them, as Enter does, when the caller can open people.
import { useRef, type KeyboardEvent, type Ref } from "react";
import { fanPeople, fanViewBox, FAN_CENTRE, FAN_CENTRE_RADIUS, FAN_SIZE, sliceClass, sliceLabel, slicePath, sliceTooltip } from "../../charts/fanGeometry";
import { DOUBLE_CLICK_MS } from "../../charts/treeBoxText";
import type { AncestorNode } from "../../persons/personTypes";

export interface FanChartProps {
  tree: AncestorNode;
  generations: number;
  selectedId: number | null;
  onSelect: (id: number) => void;
  onOpen?: (id: number) => void;
  svgRef?: Ref<SVGSVGElement>;
}

const CENTRE_FONT_SIZE = 11;

export function FanChart(props: FanChartProps) {
  const people = fanPeople(props.tree, props.generations);
  const lastClick = useRef<{ id: number; at: number } | null>(null);
  const click = (id: number) => {
    const now = Date.now();
    const again = lastClick.current?.id === id && now - lastClick.current.at < DOUBLE_CLICK_MS;
    lastClick.current = again ? null : { id, at: now };
    if (again && props.onOpen) props.onOpen(id);
    else props.onSelect(id);
  };
  const key = (id: number) => (event: KeyboardEvent) => {
    if (event.key === "Enter") {
      event.preventDefault();
      if (props.onOpen) props.onOpen(id);
      else props.onSelect(id);
    } else if (event.key === " ") {
      event.preventDefault();
      props.onSelect(id);
    }
  };
  return (
    <svg
      ref={props.svgRef}
      className="fan-chart"
      viewBox={fanViewBox(props.generations)}
      width={FAN_SIZE}
      height={FAN_SIZE}
      role="group"
      aria-label="Fan chart"
    >
      {people.map((person) => {
        // The slice's shape is the button, named by the person's full name;
        // the name drawn on it is cut to the slice and hidden from
        // assistive technology, as a button's drawn words would have to be its name.
        const button = { role: "button", tabIndex: 0, "aria-label": person.name, onKeyDown: key(person.id) };
        const group = { "data-person": person.id, onClick: () => click(person.id) };
        if (person.generation === 0)
          return (
            <g key="centre" className="fan-centre" {...group}>
              <circle cx={FAN_CENTRE} cy={FAN_CENTRE} r={FAN_CENTRE_RADIUS} {...button}>
                <title>{sliceTooltip(person)}</title>
              </circle>
              <text x={FAN_CENTRE} y={FAN_CENTRE} dy="0.35em" textAnchor="middle" fontSize={CENTRE_FONT_SIZE} aria-hidden="true">
                {person.label}
              </text>
            </g>
          );
        const label = sliceLabel(person.generation, person.start, person.end);
        return (
          <g key={`${person.generation}:${person.start}`} className={sliceClass(person.generation)} {...group}>
            <path d={slicePath(person.generation, person.start, person.end)} {...button}>
              <title>{sliceTooltip(person)}</title>
            </path>
            {label && (
              <text x={label.x} y={label.y} dy="0.35em" textAnchor="middle" fontSize={label.fontSize} aria-hidden="true">
                {person.label}
              </text>
            )}
          </g>
        );
      })}
    </svg>
  );
}
