// Manage Relationships: every couple or parent–child link of one type (and,
// for couples, one status), and one change of type or status for the
// chosen ones, applied as one step Ctrl+Z undoes.
import { useEffect, useMemo, useState } from "react";
import { manageRelationshipsApply } from "../api/commands";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { VirtualRows } from "../kit/VirtualRows";
import { COUPLE_STATUSES } from "../persons/relationshipLabels";
import { appliedMessage, parseShown, RELATIONSHIP_GROUPS, rowKey, type ManagedRelationship } from "./managedRows";
import "../filters/filters.css";
import { formatCount } from "../kit/counts";
import { useRemPixels } from "../kit/useRemPixels";

export interface ManageRelationshipsDialogProps {
  revision: number;
  onClose: () => void;
  onChanged: () => void;
}

const ROW_REM = 1.625;

/** A list of choices after one first entry that stands for none of them. */
function ChoiceSelect(props: { value: string; none: string; choices: readonly { value: string; label: string }[]; label?: string; onChange: (value: string) => void }) {
  return (
    <select aria-label={props.label} value={props.value} onChange={(event) => props.onChange(event.target.value)}>
      <option value="">{props.none}</option>
      {props.choices.map((choice) => (
        <option key={choice.value} value={choice.value}>
          {choice.label}
        </option>
      ))}
    </select>
  );
}
const labelOf = (choices: readonly { value: string; label: string }[], value: string | null) =>
  choices.find((choice) => choice.value === value)?.label ?? value ?? "";

export function ManageRelationshipsDialog({ revision, onClose, onChanged }: ManageRelationshipsDialogProps) {
  const rowHeight = useRemPixels(ROW_REM);
  const [shown, setShown] = useState("couple:spouse");
  const [status, setStatus] = useState("");
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [newType, setNewType] = useState("");
  const [newStatus, setNewStatus] = useState("");
  const [message, setMessage] = useState<string | null>(null);
  const { group, relType } = parseShown(shown);
  const couples = group === "couple";
  const types = RELATIONSHIP_GROUPS.find((entry) => entry.group === group)!.types;
  const rowsQuery = useCommandQuery<ManagedRelationship[]>(
    "manage_relationships_list",
    { group, relType, status: couples && status ? status : null },
    revision,
  );
  const rows = useMemo(() => rowsQuery.data ?? [], [rowsQuery.data]);
  const action = useCommandAction(onChanged);

  // After a reload only rows still listed stay chosen.
  useEffect(() => {
    const listed = new Set(rows.map((row) => rowKey(row.key)));
    setSelected((current) => new Set([...current].filter((key) => listed.has(key))));
  }, [rows]);

  const changeFilter = (next: () => void) => {
    next();
    setSelected(new Set());
    setNewType("");
    setNewStatus("");
    setMessage(null);
  };
  const toggle = (key: string) =>
    setSelected((current) => {
      const next = new Set(current);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });
  const allSelected = rows.length > 0 && rows.every((row) => selected.has(rowKey(row.key)));
  const canApply = selected.size > 0 && !action.busy && (newType !== "" || (couples && newStatus !== ""));

  const apply = async () => {
    const keys = rows.filter((row) => selected.has(rowKey(row.key))).map((row) => row.key);
    const changed = await action.run(() =>
      manageRelationshipsApply({ keys, relType: newType || null, status: couples && newStatus ? newStatus : null }),
    );
    if (changed === undefined) return;
    setMessage(appliedMessage(changed));
    rowsQuery.refresh();
  };

  const [first, second] = couples ? ["Person 1", "Person 2"] : ["Parent", "Child"];
  return (
    <Dialog title="Manage Relationships" size="wide" onClose={onClose}>
      <ErrorBanner error={action.error ?? rowsQuery.error} onDismiss={action.clearError} />
      <div className="filter-bar">
        <label>
          Show relationships:{" "}
          <select value={shown} onChange={(event) => changeFilter(() => setShown(event.target.value))}>
            {RELATIONSHIP_GROUPS.map((entry) => (
              <optgroup key={entry.group} label={entry.label}>
                {entry.types.map((type) => (
                  <option key={type.value} value={`${entry.group}:${type.value}`}>
                    {type.label}
                  </option>
                ))}
              </optgroup>
            ))}
          </select>
        </label>
        {couples && (
          <label>
            Status:{" "}
            <ChoiceSelect value={status} none="All statuses" choices={COUPLE_STATUSES} onChange={(value) => changeFilter(() => setStatus(value))} />
          </label>
        )}
      </div>
      <p className="record-count">Relationship Instances {formatCount(rows.length)}:</p>
      {rows.length === 0 && !rowsQuery.loading ? (
        <p>No relationships of this type{couples && status ? " and status" : ""}.</p>
      ) : (
        <div className="record-table" style={{ ["--record-columns" as string]: "32px 2fr 2fr 1fr 1fr" }}>
          <div className="record-table__head">
            <span />
            <span>{first}</span>
            <span>{second}</span>
            <span>Relationship</span>
            <span>Status</span>
          </div>
          <VirtualRows
            count={rows.length}
            rowHeight={rowHeight}
            height={300}
            label="Relationship instances"
            row={(index) => {
              const row = rows[index]!;
              const key = rowKey(row.key);
              const chosen = selected.has(key);
              return (
                <div key={key} role="option" aria-selected={chosen} className="record-table__row" style={{ height: rowHeight }} onClick={() => toggle(key)}>
                  <input
                    type="checkbox"
                    checked={chosen}
                    aria-label={`Select ${row.person1} and ${row.person2}`}
                    onClick={(event) => event.stopPropagation()}
                    onChange={() => toggle(key)}
                  />
                  <span>{row.person1}</span>
                  <span>{row.person2}</span>
                  <span>{labelOf(types, row.rel_type)}</span>
                  <span>{labelOf(COUPLE_STATUSES, row.status)}</span>
                </div>
              );
            }}
          />
        </div>
      )}
      <div className="filter-bar">
        <button type="button" disabled={rows.length === 0} onClick={() => setSelected(allSelected ? new Set() : new Set(rows.map((row) => rowKey(row.key))))}>
          Select All
        </button>
        <label>
          Change selected relationships to this type:{" "}
          <ChoiceSelect value={newType} none="-- Select Relationship --" choices={types} onChange={setNewType} />
        </label>
        {couples && (
          <label>
            Status:{" "}
            <ChoiceSelect label="New status" value={newStatus} none="-- Keep Status --" choices={COUPLE_STATUSES} onChange={setNewStatus} />
          </label>
        )}
        <button type="button" className="primary" disabled={!canApply} onClick={() => void apply()}>
          Apply
        </button>
      </div>
      {message && <p role="status">{message}</p>}
      <div className="dialog-actions">
        <button type="button" onClick={onClose}>
          Close
        </button>
      </div>
    </Dialog>
  );
}
