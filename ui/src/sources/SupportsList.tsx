// The records a citation supports, in the Sources workspace: who and which
// fact, how strongly the citation supports it, and unlinking it; only the
// rows in view are drawn.
import { VirtualRows } from "../kit/VirtualRows";
import { formatDate } from "../kit/dates";
import { MenuButton } from "../kit/MenuButton";
import { usageLabel, type UsageRow } from "../records/recordWords";
import { CERTAINTY_LABELS, certaintyLabel } from "../citations/referenceNote";
import { useRemPixels } from "../kit/useRemPixels";

/** A usage row's certainty as a level; the back end may send the level or its name. */
export function usageCertainty(row: UsageRow): number {
  if (typeof row.certainty === "number") return row.certainty;
  const named = CERTAINTY_LABELS.findIndex((label) => label === row.certainty);
  if (named >= 0) return named;
  const level = Number(row.certainty ?? 0);
  return Number.isInteger(level) && level >= 0 && level < CERTAINTY_LABELS.length ? level : 0;
}

// A citation may support every fact of a tree, so only the rows in view are drawn.
const ROW_REM = 2.125;
const VISIBLE_ROWS = 8;

export interface SupportsListProps {
  rows: readonly UsageRow[] | null;
  busy: boolean;
  onPerson: (id: number) => void;
  onRate: (row: UsageRow, level: number) => void;
  onUnlink: (row: UsageRow) => void;
}

export function SupportsList({ rows, busy, onPerson, onRate, onUnlink }: SupportsListProps) {
  const rowHeight = useRemPixels(ROW_REM);
  if (rows === null) return <p className="hint">Loading…</p>;
  if (rows.length === 0) return <p className="hint">Not attached to any fact yet.</p>;
  return (
    <VirtualRows
      className="sources-usage"
      label="Supports"
      count={rows.length}
      rowHeight={rowHeight}
      height={Math.min(rows.length, VISIBLE_ROWS) * rowHeight}
      row={(index) => {
        const row = rows[index]!;
        const level = usageCertainty(row);
        return (
          <div key={`${row.kind}:${row.id}`} className="sources-usage__row">
            <span className="sources-usage__who">
              {row.person_id != null && row.person_name ? (
                <button type="button" className="link" title={`Open ${row.person_name}’s profile`} onClick={() => onPerson(row.person_id!)}>
                  {row.person_name}
                </button>
              ) : (
                "Unassigned"
              )}
              {` · ${usageLabel(row, formatDate)}`}
            </span>
            <MenuButton
              label={certaintyLabel(level)}
              title="Rate this citation for the fact"
              disabled={busy}
              items={CERTAINTY_LABELS.map((name, each) => ({ label: name, checked: each === level, run: () => onRate(row, each) }))}
            />
            <button type="button" title="Unlink this fact from the citation" disabled={busy} onClick={() => onUnlink(row)}>
              Unlink
            </button>
          </div>
        );
      }}
    />
  );
}
