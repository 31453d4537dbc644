// The Set Spouse Order dialog: the person's couples in their stored order,
// moved up and down, sorted by marriage date or one made the preferred
// spouse, and saved as one step only when the order changed. A failed save
// keeps the user's order and shows the back end's text.
import { useEffect, useState } from "react";
import { setSpouseOrder } from "../../api/commands";
import { useCommandAction, useCommandQuery } from "../../api/hooks";
import { formatDate } from "../../kit/dates";
import { Dialog } from "../../kit/Dialog";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { marriageCell, sameOrder, sortByMarriage, type SpouseOrderRow } from "../spouseOrder";

export interface SpouseOrderDialogProps {
  personId: number;
  revision: number;
  onClose: () => void;
  onSaved: () => void;
}

export function SpouseOrderDialog({ personId, revision, onClose, onSaved }: SpouseOrderDialogProps) {
  const loaded = useCommandQuery<SpouseOrderRow[]>("spouse_order", { personId }, revision);
  const [rows, setRows] = useState<SpouseOrderRow[] | null>(null);
  const [selected, setSelected] = useState(0);
  const action = useCommandAction();

  // Only the first answer fills the working list; later reloads keep the user's order.
  useEffect(() => {
    if (loaded.data && rows === null) {
      setRows(loaded.data);
      setSelected(0);
    }
  }, [loaded.data, rows]);

  const list = rows ?? [];
  const move = (from: number, to: number) => {
    if (to < 0 || to >= list.length || from === to) return;
    const next = [...list];
    const [row] = next.splice(from, 1);
    next.splice(to, 0, row!);
    setRows(next);
    setSelected(to);
  };
  const sorted = sortByMarriage(list);
  const changed = loaded.data ? !sameOrder(list, loaded.data) : false;
  const save = async () => {
    const done = await action.run(() => setSpouseOrder({ personId, relationshipIds: list.map((row) => row.relationship_id) }));
    if (done === undefined) return;
    onSaved();
    onClose();
  };

  return (
    <Dialog title="Set Spouse Order" onClose={onClose}>
      <ErrorBanner error={loaded.error ?? action.error} onDismiss={action.error ? action.clearError : undefined} />
      {rows !== null && list.length === 0 ? (
        <p>No spouses recorded.</p>
      ) : (
        <table
          className="spouse-order"
          aria-label="Spouses"
          tabIndex={0}
          onKeyDown={(event) => {
            if (event.key === "ArrowDown") setSelected((index) => Math.min(index + 1, list.length - 1));
            else if (event.key === "ArrowUp") setSelected((index) => Math.max(index - 1, 0));
            else return;
            event.preventDefault();
          }}
        >
          <thead>
            <tr>
              <th>Name</th>
              <th>Marriage</th>
              <th>Preferred</th>
            </tr>
          </thead>
          <tbody>
            {list.map((row, index) => (
              <tr key={row.relationship_id} aria-selected={index === selected} className={index === selected ? "selected" : undefined} onClick={() => setSelected(index)}>
                <td>{row.name || "(unnamed)"}</td>
                <td>{marriageCell(row, formatDate)}</td>
                <td>{index === 0 ? "Preferred" : ""}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      <div className="spouse-order-tools" role="group" aria-label="Order">
        <button type="button" title="Move up" aria-label="Move up" disabled={selected <= 0} onClick={() => move(selected, selected - 1)}>
          ▲
        </button>
        <button type="button" title="Move down" aria-label="Move down" disabled={selected >= list.length - 1} onClick={() => move(selected, selected + 1)}>
          ▼
        </button>
        <button
          type="button"
          title="Sort by marriage date"
          aria-label="Sort by marriage date"
          disabled={list.length < 2 || sameOrder(sorted, list)}
          onClick={() => {
            setRows(sorted);
            setSelected(0);
          }}
        >
          ⇅
        </button>
        <button type="button" disabled={selected <= 0} onClick={() => move(selected, 0)}>
          Preferred Spouse
        </button>
      </div>
      <div className="dialog-actions">
        <button type="button" onClick={onClose}>
          Cancel
        </button>
        <button type="button" className="primary" disabled={!changed || action.busy} onClick={() => void save()}>
          OK
        </button>
      </div>
    </Dialog>
  );
}
