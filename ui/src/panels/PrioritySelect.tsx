// The four task priorities as a select whose values are their numbers.
import { TASK_PRIORITIES } from "../records/recordWords";

export interface PrioritySelectProps {
  value: number;
  onChange: (priority: number) => void;
  ariaLabel?: string;
}

export function PrioritySelect({ value, onChange, ariaLabel }: PrioritySelectProps) {
  return (
    <select aria-label={ariaLabel} value={value} onChange={(event) => onChange(Number(event.target.value))}>
      {TASK_PRIORITIES.map((name, index) => (
        <option key={name} value={index}>
          {name}
        </option>
      ))}
    </select>
  );
}
