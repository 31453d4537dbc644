// The filter bar as the People workspace mounts it: it keeps the tree's
// "index_filter" setting and the saved smart filters, and hands the persons
// the applied filter holds to the index.
import { useEffect, useState } from "react";
import { uiSettingSet } from "../api/commands";
import { useCommandQuery } from "../api/hooks";
import { ErrorBanner } from "../kit/ErrorBanner";
import type { IndexIdFilter } from "../persons/personTypes";
import { effectiveConditions, parseIndexFilter, type IndexFilterState, type SmartFilter } from "./filterState";
import { IndexFilterBar } from "./IndexFilterBar";

export interface IndexFilterControlsProps {
  treePath: string;
  revision: number;
  readOnly: boolean;
  onChanged: () => void;
  /** The applied filter's persons (null ids while it is evaluated), or null when none is applied. */
  onFilter?: (filter: IndexIdFilter | null) => void;
}

export function IndexFilterControls({ treePath, revision, readOnly, onChanged, onFilter }: IndexFilterControlsProps) {
  const stored = useCommandQuery<string | null>("ui_setting_get", { name: "index_filter" }, 0, true);
  const filters = useCommandQuery<SmartFilter[]>("smart_filters", {}, revision);
  const [state, setState] = useState<IndexFilterState | null>(null);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => setState(null), [treePath]);
  const shown = state ?? parseIndexFilter(stored.data);
  const effective = effectiveConditions(shown, filters.data ?? []);
  const counting = shown.applied && effective.length > 0;
  const evaluation = useCommandQuery<{ ids: number[] }>("evaluate_person_filter", { conditions: effective }, revision, counting);
  const ids = counting ? (evaluation.data?.ids ?? null) : null;
  useEffect(() => onFilter?.(counting ? { ids } : null), [counting, ids, onFilter]);

  const changeState = (next: IndexFilterState) => {
    setState(next);
    const empty = next.conditions.length === 0 && next.smartId === null;
    uiSettingSet({ name: "index_filter", value: empty ? null : JSON.stringify(next) }).catch(() => {});
  };
  return (
    <>
      <IndexFilterBar
        state={shown}
        filters={filters.data ?? []}
        filteredCount={counting ? (evaluation.data?.ids.length ?? null) : null}
        revision={revision}
        onState={changeState}
        onChanged={() => {
          filters.refresh();
          onChanged();
        }}
        onError={setError}
        readOnly={readOnly}
      />
      <ErrorBanner error={error ?? filters.error ?? evaluation.error} onDismiss={() => setError(null)} />
    </>
  );
}
