// The small controls of the chart options pane: a check box, a list, a
// number typed in (rounded where whole numbers are asked and clamped to its
// range once the typing is done) and a colour.
import { useEffect, useId, useState, type ReactNode } from "react";

export function Check(props: { label: string; checked: boolean; onChange: (checked: boolean) => void; disabled?: boolean }) {
  return (
    <label className="chart-option chart-option--check">
      <input type="checkbox" checked={props.checked} disabled={props.disabled} onChange={(event) => props.onChange(event.target.checked)} />{" "}
      {props.label}
    </label>
  );
}

export function Choice<T extends string | number>(props: {
  label: string;
  value: T;
  choices: readonly (readonly [T, string])[];
  onChange: (value: T) => void;
  disabled?: boolean;
  disabledChoices?: readonly T[];
}) {
  const id = useId();
  return (
    <div className="chart-option">
      <label htmlFor={id}>{props.label}</label>
      <select
        id={id}
        value={String(props.value)}
        disabled={props.disabled}
        onChange={(event) => {
          const picked = props.choices.find(([value]) => String(value) === event.target.value);
          if (picked) props.onChange(picked[0]);
        }}
      >
        {props.choices.map(([value, text]) => (
          <option key={String(value)} value={String(value)} disabled={props.disabledChoices?.includes(value)}>
            {text}
          </option>
        ))}
      </select>
    </div>
  );
}

/** A typed number: rounded when `integer`, clamped to min–max, or null when left empty and `emptyMeans` is given. */
export function clampTyped(text: string, range: { min: number; max: number; integer?: boolean; step?: number }): number | null {
  const value = Number(text.trim().replace(",", "."));
  if (text.trim() === "" || !Number.isFinite(value)) return null;
  const rounded = range.integer ? Math.round(value) : range.step ? Math.round(value / range.step) * range.step : value;
  return Math.min(range.max, Math.max(range.min, Number(rounded.toFixed(6))));
}

export function NumberBox(props: {
  label: string;
  value: number | null;
  min: number;
  max: number;
  step?: number;
  integer?: boolean;
  placeholder?: string;
  /** Whether an empty field is allowed (it means "automatic"). */
  optional?: boolean;
  onChange: (value: number | null) => void;
  disabled?: boolean;
}) {
  const id = useId();
  const shown = props.value === null ? "" : String(props.value);
  const [text, setText] = useState(shown);
  useEffect(() => setText(shown), [shown]);
  const commit = () => {
    const value = clampTyped(text, props);
    if (value === null && !props.optional) return setText(shown);
    if (value !== props.value) props.onChange(value);
    setText(value === null ? "" : String(value));
  };
  return (
    <div className="chart-option">
      <label htmlFor={id}>{props.label}</label>
      <input
        id={id}
        type="number"
        inputMode="decimal"
        min={props.min}
        max={props.max}
        step={props.step ?? (props.integer ? 1 : "any")}
        value={text}
        placeholder={props.placeholder}
        disabled={props.disabled}
        onChange={(event) => setText(event.target.value)}
        onBlur={commit}
        onKeyDown={(event) => event.key === "Enter" && commit()}
      />
    </div>
  );
}

export function ColorBox(props: { label: string; value: string; onChange: (value: string) => void }) {
  const id = useId();
  return (
    <div className="chart-option">
      <label htmlFor={id}>{props.label}</label>
      <input id={id} type="color" value={props.value} onChange={(event) => props.onChange(event.target.value)} />
    </div>
  );
}

export function TextBox(props: { label: string; value: string; placeholder?: string; onChange: (value: string) => void }) {
  const id = useId();
  return (
    <div className="chart-option">
      <label htmlFor={id}>{props.label}</label>
      <input id={id} type="text" value={props.value} placeholder={props.placeholder} onChange={(event) => props.onChange(event.target.value)} />
    </div>
  );
}

export function Row({ children }: { children: ReactNode }) {
  return <div className="chart-option-row">{children}</div>;
}
