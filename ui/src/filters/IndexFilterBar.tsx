// The People index's filter bar: the user's own filter with Filter…, Apply
// and Save As Smart Filter..., and the saved smart filters with their menu.
// Every change of the saved list is one step that Ctrl+Z undoes.
import { useState } from "react";
import { evaluatePersonFilter, setSmartFilters } from "../api/commands";
import { errorText } from "../api/errorText";
import { MenuButton, type MenuButtonItem } from "../kit/MenuButton";
import { ConfirmDialog } from "../kit/ConfirmDialog";
import { FilterIndividualsDialog } from "./FilterIndividualsDialog";
import { effectiveConditions, EMPTY_FILTER_STATE, filterNamed, manageLabel, type FilterCondition, type IndexFilterState, type SmartFilter } from "./filterState";
import { ManageFiltersDialog } from "./ManageFiltersDialog";
import { SaveFilterDialog } from "./SaveFilterDialog";
import "./filters.css";
import { formatCount } from "../kit/counts";

export interface IndexFilterBarProps {
  state: IndexFilterState;
  filters: readonly SmartFilter[];
  filteredCount: number | null;
  revision: number;
  onState: (state: IndexFilterState) => void;
  onChanged: () => void;
  onError: (text: string) => void;
  readOnly: boolean;
}

type Open =
  | { kind: "filter"; mode: "apply" | "save"; conditions: FilterCondition[]; editing: SmartFilter | null }
  | { kind: "save"; conditions: FilterCondition[]; count: number | null }
  | { kind: "overwrite"; name: string; color: string | null; conditions: FilterCondition[]; existing: SmartFilter }
  | { kind: "manage" }
  | { kind: "leave"; then: () => void };

const LEAVE_TEXT = "You have unsaved filter. If you choose to continue, it will be deleted immediately. You can't undo this action.";

export function IndexFilterBar({ state, filters, filteredCount, revision, onState, onChanged, onError, readOnly }: IndexFilterBarProps) {
  const [open, setOpen] = useState<Open | null>(null);
  const chosen = filters.find((filter) => filter.id === state.smartId) ?? null;
  const effective = effectiveConditions(state, filters);
  const ownUnsaved = state.smartId === null && state.conditions.length > 0;

  const leaving = (then: () => void) => (ownUnsaved ? setOpen({ kind: "leave", then }) : then());
  const save = async (list: SmartFilter[], label: string, choose?: string) => {
    try {
      const saved = (await setSmartFilters({ filters: list, label })) as SmartFilter[];
      onChanged();
      if (choose !== undefined) {
        const made = filterNamed(saved, choose);
        if (made) onState({ conditions: [], applied: true, smartId: made.id });
      } else if (state.smartId !== null && !saved.some((filter) => filter.id === state.smartId)) onState(EMPTY_FILTER_STATE);
      return true;
    } catch (failure) {
      onError(errorText(failure));
      return false;
    }
  };
  const saveNamed = (name: string, color: string | null, conditions: FilterCondition[]) => {
    const existing = filterNamed(filters, name);
    if (existing) {
      setOpen({ kind: "overwrite", name, color, conditions, existing });
      return;
    }
    setOpen(null);
    void save([...filters, { id: 0, name, color, conditions }], `Create Filter of Name ${name}`, name);
  };
  const filterDone = async (conditions: FilterCondition[]) => {
    if (open?.kind !== "filter") return;
    if (open.mode === "apply") {
      setOpen(null);
      onState({ conditions, applied: conditions.length > 0, smartId: null });
    } else if (open.editing) {
      const editing = open.editing;
      setOpen(null);
      const list = filters.map((filter) => (filter.id === editing.id ? { ...filter, conditions } : filter));
      if (await save(list, "Edit 1 Filter(s)")) onState({ conditions: [], applied: true, smartId: editing.id });
    } else {
      try {
        const answer = (await evaluatePersonFilter({ conditions })) as { ids: number[] };
        setOpen({ kind: "save", conditions, count: answer.ids.length });
      } catch (failure) {
        onError(errorText(failure));
      }
    }
  };

  const menu: MenuButtonItem[] = [
    { label: "New Filter…", run: () => leaving(() => setOpen({ kind: "filter", mode: "save", conditions: [], editing: null })), disabled: readOnly },
    { label: "Edit Filter…", disabled: !chosen || readOnly, run: () => chosen && setOpen({ kind: "filter", mode: "save", conditions: chosen.conditions, editing: chosen }) },
    { label: "Manage Filters...", disabled: filters.length === 0 || readOnly, run: () => setOpen({ kind: "manage" }) },
    "separator",
    { label: "No Filter", checked: !chosen && state.conditions.length === 0, run: () => leaving(() => onState(EMPTY_FILTER_STATE)) },
    ...filters.map((filter) => ({
      label: filter.name,
      checked: filter.id === state.smartId,
      run: () => leaving(() => onState({ conditions: [], applied: true, smartId: filter.id })),
    })),
  ];

  return (
    <div className="filter-bar" role="group" aria-label="Person filter">
      <button
        type="button"
        title="Limit the index to the people you choose"
        onClick={() =>
          setOpen(
            chosen
              ? { kind: "filter", mode: "save", conditions: chosen.conditions, editing: chosen }
              : { kind: "filter", mode: "apply", conditions: state.conditions, editing: null },
          )
        }
      >
        {chosen ? "Edit Filter…" : "Filter…"}
      </button>
      <label>
        <input
          type="checkbox"
          disabled={effective.length === 0}
          checked={state.applied && effective.length > 0}
          onChange={(event) => onState({ ...state, applied: event.target.checked })}
        />{" "}
        Apply
      </label>
      <button
        type="button"
        disabled={readOnly || !ownUnsaved || !state.applied}
        onClick={() => setOpen({ kind: "save", conditions: state.conditions, count: null })}
      >
        Save As Smart Filter...
      </button>
      <span>Smart Filters:</span>
      <MenuButton label={chosen?.name ?? "Select Filter"} items={menu} />
      {state.applied && effective.length > 0 && filteredCount !== null && <span className="filter-count">{formatCount(filteredCount)} in filter</span>}
      {open?.kind === "filter" && (
        <FilterIndividualsDialog
          initial={open.conditions}
          mode={open.mode}
          smartFilters={filters.filter((filter) => filter.id !== open.editing?.id)}
          revision={revision}
          onCancel={() => setOpen(null)}
          onDone={(conditions) => void filterDone(conditions)}
        />
      )}
      {open?.kind === "save" && (
        <SaveFilterDialog count={open.count ?? filteredCount ?? 0} onCancel={() => setOpen(null)} onSave={(name, color) => saveNamed(name, color, open.conditions)} />
      )}
      {open?.kind === "overwrite" && (
        <ConfirmDialog
          title="Save Filter"
          text={`A smart filter with the name ${open.name} already exists. Do you want to overwrite it?`}
          onClose={() => setOpen(null)}
          onYes={() => {
            const { existing, color, conditions, name } = open;
            setOpen(null);
            void save(
              filters.map((filter) => (filter.id === existing.id ? { ...filter, color, conditions } : filter)),
              "Edit 1 Filter(s)",
              name,
            );
          }}
        />
      )}
      {open?.kind === "manage" && (
        <ManageFiltersDialog
          filters={filters}
          revision={revision}
          onCancel={() => setOpen(null)}
          onOk={async (list) => {
            if (JSON.stringify(list) === JSON.stringify(filters)) {
              setOpen(null);
              return;
            }
            if (await save(list, manageLabel(filters, list))) setOpen(null);
          }}
        />
      )}
      {open?.kind === "leave" && (
        <ConfirmDialog
          title="Smart Filters"
          text={LEAVE_TEXT}
          onClose={() => setOpen(null)}
          onYes={() => {
            const then = open.then;
            setOpen(null);
            then();
          }}
        />
      )}
    </div>
  );
}
