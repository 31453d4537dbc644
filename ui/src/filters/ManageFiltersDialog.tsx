// "Manage Filters": rename, recolour, duplicate and delete the saved smart
// filters; OK hands the whole edited list back to be saved as one step.
import { useState } from "react";
import { useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { paletteColour } from "../persons/colourPalette";
import { copyName, type SmartFilter } from "./filterState";
import { formatCount } from "../kit/counts";
import { ColourChoice } from "./SaveFilterDialog";

export interface ManageFiltersDialogProps {
  filters: readonly SmartFilter[];
  revision: number;
  onCancel: () => void;
  onOk: (filters: SmartFilter[]) => Promise<void>;
}

export function ManageFiltersDialog({ filters, revision, onCancel, onOk }: ManageFiltersDialogProps) {
  const [list, setList] = useState<SmartFilter[]>(() => filters.map((filter) => ({ ...filter })));
  const [selectedIndex, setSelectedIndex] = useState(0);
  const [saving, setSaving] = useState(false);
  const [nextId, setNextId] = useState(-1);
  const selected = list[selectedIndex] ?? null;
  const count = useCommandQuery<{ ids: number[] }>(
    "evaluate_person_filter",
    { conditions: selected?.conditions ?? [] },
    revision,
    Boolean(selected && selected.conditions.length > 0),
  );
  const people = !selected || selected.conditions.length === 0 ? "0" : count.data ? formatCount(count.data.ids.length) : "…";

  const change = (patch: Partial<SmartFilter>) => setList(list.map((filter, index) => (index === selectedIndex ? { ...filter, ...patch } : filter)));
  const remove = () => {
    const next = list.filter((_, index) => index !== selectedIndex);
    setList(next);
    setSelectedIndex(Math.min(selectedIndex, next.length - 1));
  };
  const duplicate = () => {
    if (!selected) return;
    setList([...list, { ...selected, id: nextId, name: copyName(selected.name, list) }]);
    setNextId(nextId - 1);
  };
  const ok = async () => {
    setSaving(true);
    await onOk(list);
    setSaving(false);
  };

  return (
    <Dialog title="Manage Filters" onClose={onCancel}>
      {list.length === 0 ? (
        <p>No smart filters.</p>
      ) : (
        <div className="manager">
          <ul className="manager-list" role="listbox" aria-label="Smart filters">
            {list.map((filter, index) => (
              <li key={filter.id} role="option" aria-selected={index === selectedIndex} onClick={() => setSelectedIndex(index)}>
                <span className="colour-dot" style={{ background: paletteColour(filter.color ?? "") }} />
                {filter.name}
              </li>
            ))}
          </ul>
          {selected && (
            <div className="criteria-grid">
              <label htmlFor="manage-filter-name">Name:</label>
              <input id="manage-filter-name" value={selected.name} onChange={(event) => change({ name: event.target.value })} />
              <label htmlFor="manage-filter-colour">Color:</label>
              <ColourChoice id="manage-filter-colour" value={selected.color} onChange={(color) => change({ color })} />
              <span>People:</span>
              <span>{people} Individuals</span>
            </div>
          )}
        </div>
      )}
      <div className="manager-tools">
        <button type="button" disabled={!selected} onClick={remove}>
          Delete selected filter
        </button>
        <button type="button" disabled={!selected} onClick={duplicate}>
          Duplicate selected filter
        </button>
      </div>
      <div className="dialog-actions">
        <button type="button" onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className="primary" disabled={saving || list.some((filter) => !filter.name.trim())} onClick={() => void ok()}>
          OK
        </button>
      </div>
    </Dialog>
  );
}
