// "Save Filter": the name and colour of a new smart filter.
import { useEffect, useRef, useState } from "react";
import { Dialog } from "../kit/Dialog";
import { PALETTE } from "../persons/colourPalette";
import { formatCount } from "../kit/counts";

export function ColourChoice({ value, onChange, id }: { value: string | null; onChange: (colour: string | null) => void; id?: string }) {
  return (
    <select id={id} value={value ?? ""} onChange={(event) => onChange(event.target.value || null)}>
      <option value="">No color</option>
      {PALETTE.map((colour) => (
        <option key={colour.value} value={colour.value}>
          {colour.label}
        </option>
      ))}
    </select>
  );
}

export function SaveFilterDialog({ count, onCancel, onSave }: { count: number; onCancel: () => void; onSave: (name: string, color: string | null) => void }) {
  const [name, setName] = useState("Untitled");
  const [color, setColor] = useState<string | null>(null);
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.select(), []);
  return (
    <Dialog title="Save Filter" size="small" onClose={onCancel}>
      <div className="criteria-grid">
        <label htmlFor="save-filter-name">Name:</label>
        <input id="save-filter-name" ref={field} value={name} onChange={(event) => setName(event.target.value)} />
        <label htmlFor="save-filter-colour">Color:</label>
        <ColourChoice id="save-filter-colour" value={color} onChange={setColor} />
      </div>
      <p>Individuals included in filter: {formatCount(count)}</p>
      <div className="dialog-actions">
        <button type="button" onClick={onCancel}>
          Cancel
        </button>
        <button type="submit" className="primary" disabled={!name.trim()} onClick={() => onSave(name.trim(), color)}>
          Save
        </button>
      </div>
    </Dialog>
  );
}
