// The people and events that use a place, or every place within a
// jurisdiction, grouped by person in the order the back end lists them: a
// short line per fact in the modern interface, the shared usage table per
// person in the classic one.
import { useCommandQuery } from "../api/hooks";
import { EmptyState } from "../kit/EmptyState";
import { formatDate } from "../kit/dates";
import { usageLabel, type UsageRow } from "../records/recordWords";
import { UsageTable } from "../panels/UsageTable";

export interface PlaceUsageProps {
  ids: number[];
  wide: boolean;
  modern: boolean;
  revision: number;
  onPerson: (id: number) => void;
}

interface UsageGroup {
  personId: number | null;
  name: string;
  rows: UsageRow[];
}

function groupByPerson(rows: readonly UsageRow[]): UsageGroup[] {
  const groups: UsageGroup[] = [];
  for (const row of rows) {
    const personId = row.person_id ?? null;
    let group = groups.find((each) => each.personId === personId);
    if (!group) {
      group = { personId, name: personId === null ? "Unassigned facts" : (row.person_name ?? ""), rows: [] };
      groups.push(group);
    }
    group.rows.push(row);
  }
  return groups;
}

function usageRowText(row: UsageRow, wide: boolean): string {
  if (row.kind !== "fact") return usageLabel(row, formatDate);
  const date = row.fact_date ? formatDate(row.fact_date) : "";
  return [row.fact_name || "Fact", date, wide && row.fact_place ? `at ${row.fact_place}` : ""].filter((part) => part !== "").join(", ");
}

export function PlaceUsage({ ids, wide, modern, revision, onPerson }: PlaceUsageProps) {
  const usage = useCommandQuery<UsageRow[]>("place_usage_scope", { ids }, revision, ids.length > 0);
  if (usage.error)
    return (
      <p className="error" role="alert">
        {usage.error}
      </p>
    );
  const rows = usage.data;
  if (rows === null) return ids.length > 0 ? <p className="hint">Loading…</p> : null;
  if (rows.length === 0)
    return modern ? (
      <p className="hint">{wide ? "No facts use this place or the places within it." : "No facts use this place record."}</p>
    ) : (
      <EmptyState title="No linked people">No facts use this place or the selected jurisdiction scope.</EmptyState>
    );
  return (
    <div className="place-usage">
      {groupByPerson(rows).map((group) => (
        <div key={group.personId ?? "none"} className="place-usage__group">
          {group.personId === null ? (
            <h4>{group.name}</h4>
          ) : (
            <h4>
              <button type="button" className="link" title={`Open ${group.name}’s profile`} onClick={() => onPerson(group.personId!)}>
                {group.name}
              </button>
            </h4>
          )}
          {modern ? (
            <ul>
              {group.rows.map((row) => (
                <li key={`${row.kind}${row.id}`}>{usageRowText(row, wide)}</li>
              ))}
            </ul>
          ) : (
            <UsageTable usages={group.rows} onPerson={onPerson} />
          )}
        </div>
      ))}
    </div>
  );
}
