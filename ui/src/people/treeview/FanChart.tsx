// The fan chart of the tree view: the person in the centre and each
// generation of ancestors in a ring of slices, drawn from the same ancestor
// tree as the pedigree.
import { fanPeople, fanViewBox, FAN_CENTRE, FAN_CENTRE_RADIUS, sliceClass, sliceLabel, slicePath, sliceTooltip } from "../../charts/fanGeometry";
import type { AncestorNode } from "../personTypes";

export interface FanChartProps {
  tree: AncestorNode;
  generations: number;
  selectedId: number | null;
  onSelect: (id: number) => void;
  onOpen?: (id: number) => void;
}

export function FanChart(props: FanChartProps) {
  const people = fanPeople(props.tree, props.generations);
  return (
    <svg className="fan-chart" viewBox={fanViewBox(props.generations)} width="100%" height="100%" role="img" aria-label="Fan chart">
      {people.map((person) => {
        const select = () => props.onSelect(person.id);
        if (person.generation === 0)
          return (
            <g key="centre" className="fan-centre" role="button" tabIndex={0} aria-label={person.name} onClick={select} onDoubleClick={() => props.onOpen?.(person.id)}>
              <title>{sliceTooltip(person)}</title>
              <circle cx={FAN_CENTRE} cy={FAN_CENTRE} r={FAN_CENTRE_RADIUS} />
              <text x={FAN_CENTRE} y={FAN_CENTRE} dy="0.35em" textAnchor="middle" fontSize={10}>
                {person.label}
              </text>
            </g>
          );
        const label = sliceLabel(person.generation, person.start, person.end);
        return (
          <g key={`${person.generation}:${person.start}`} className={sliceClass(person.generation)} role="button" tabIndex={0} aria-label={person.name} onClick={select}>
            <title>{sliceTooltip(person)}</title>
            <path d={slicePath(person.generation, person.start, person.end)} />
            {label && (
              <text x={label.x} y={label.y} dy="0.35em" textAnchor="middle" fontSize={label.fontSize}>
                {person.label}
              </text>
            )}
          </g>
        );
      })}
    </svg>
  );
}
