// The zoom of a preview: fit to width (0) or one of the offered
// percentages, stepped with Zoom out and Zoom in.
import { Icon } from "./Icon";

export interface ZoomControlProps {
  /** 0 fits the width; otherwise a percentage. */
  zoom: number;
  /** The offered percentages, smallest first. */
  options: readonly number[];
  onChange: (zoom: number) => void;
}

const FIT = 0;
const FROM_FIT_IN = 100;
const FROM_FIT_OUT = 75;

export function zoomIn(zoom: number, options: readonly number[]): number {
  if (zoom === FIT) return FROM_FIT_IN;
  return options.find((option) => option > zoom) ?? zoom;
}

export function zoomOut(zoom: number, options: readonly number[]): number {
  if (zoom === FIT) return FROM_FIT_OUT;
  return [...options].reverse().find((option) => option < zoom) ?? zoom;
}

export function ZoomControl({ zoom, options, onChange }: ZoomControlProps) {
  const fitting = zoom === FIT;
  const smallest = Math.min(...options);
  const largest = Math.max(...options);
  return (
    <div className="zoom-control" role="group" aria-label="Preview zoom">
      <button type="button" aria-label="Zoom out" title="Zoom out" disabled={!fitting && zoom <= smallest} onClick={() => onChange(zoomOut(zoom, options))}>
        <Icon name="zoom-out" />
      </button>
      <select aria-label="Zoom" value={zoom} onChange={(event) => onChange(Number(event.target.value))}>
        <option value={FIT}>Fit width</option>
        {options.map((option) => (
          <option key={option} value={option}>
            {option}%
          </option>
        ))}
      </select>
      <button type="button" aria-label="Zoom in" title="Zoom in" disabled={zoom >= largest} onClick={() => onChange(zoomIn(zoom, options))}>
        <Icon name="zoom-in" />
      </button>
      <button type="button" aria-pressed={fitting} onClick={() => onChange(fitting ? FROM_FIT_IN : FIT)}>
        Fit width
      </button>
    </div>
  );
}
