// The classic layout's find row: "Find:" with a box that filters the list
// beneath it, and the ‹ and › buttons (or the arrow keys in the box) that
// step through what it keeps.
import { useId } from "react";

export interface ClassicFindRowProps {
  /** The accessible name of the box. */
  label: string;
  value: string;
  onChange: (text: string) => void;
  onStep: (forward: boolean) => void;
}

export function ClassicFindRow({ label, value, onChange, onStep }: ClassicFindRowProps) {
  const id = useId();
  return (
    <div className="sources-classic-find">
      <label htmlFor={id}>Find:</label>
      <input
        id={id}
        type="search"
        aria-label={label}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
          event.preventDefault();
          onStep(event.key === "ArrowDown");
        }}
      />
      <button type="button" title="Find previous" aria-label="Find previous" onClick={() => onStep(false)}>
        ‹
      </button>
      <button type="button" title="Find next" aria-label="Find next" onClick={() => onStep(true)}>
        ›
      </button>
    </div>
  );
}
