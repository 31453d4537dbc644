// "Filter Individuals": builds the ordered condition list of a person filter
// from two lists, everybody and those the filter holds, which the back end
// evaluates again after every change of the conditions.
import { useCallback, useEffect, useMemo, useState } from "react";
import { useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { formatDate } from "../kit/dates";
import { CriteriaDialog } from "./CriteriaDialog";
import type { Criterion } from "./criteria";
import { AncestorsDialog } from "./AncestorsDialog";
import { indexName, newAncestorsCondition, type FilterCondition, type SmartFilter } from "./filterState";
import { VirtualRows } from "../kit/VirtualRows";
import { useNameParts } from "../persons/nameParts";
import "./filters.css";
import { formatCount } from "../kit/counts";
import { useRemPixels } from "../kit/useRemPixels";

export interface FilterPerson {
  id: number;
  display_name: string;
  birth?: string | null;
}

export interface FilterIndividualsDialogProps {
  initial: FilterCondition[];
  mode: "apply" | "save";
  smartFilters: readonly SmartFilter[];
  revision: number;
  onCancel: () => void;
  onDone: (conditions: FilterCondition[]) => void;
}

const ROW_REM = 1.25;
const LIST_HEIGHT = 260;

type Editing =
  | { kind: "criteria"; include: boolean; index: number | null; initial: Criterion | null }
  | { kind: "ancestors"; index: number | null; initial: FilterCondition & { kind: "ancestors" } }
  | { kind: "retrieve" };

export function FilterIndividualsDialog({ initial, mode, smartFilters, revision, onCancel, onDone }: FilterIndividualsDialogProps) {
  const [conditions, setConditions] = useState<FilterCondition[]>(initial);
  const [leftId, setLeftId] = useState<number | null>(null);
  const [rightId, setRightId] = useState<number | null>(null);
  const [editing, setEditing] = useState<Editing | null>(null);
  const [showConditions, setShowConditions] = useState(true);
  const [find, setFind] = useState("");
  const [dragged, setDragged] = useState<number | null>(null);
  const everyone = useCommandQuery<FilterPerson[]>("list_persons", { query: "", limit: 1000000, offset: 0, sort: "family" }, revision);
  const evaluation = useCommandQuery<{ ids: number[]; descriptions: string[] }>("evaluate_person_filter", { conditions }, revision, conditions.length > 0);
  const people = useMemo(() => everyone.data ?? [], [everyone.data]);
  const inFilter = useMemo(() => {
    if (conditions.length === 0 || !evaluation.data) return [];
    const ids = new Set(evaluation.data.ids);
    return people.filter((person) => ids.has(person.id));
  }, [people, evaluation.data, conditions.length]);
  const nameParts = useNameParts(
    useMemo(() => people.map((person) => person.id), [people]),
    revision,
  );
  const labelOf = useCallback((person: FilterPerson) => indexName(person.display_name, nameParts.get(person.id)), [nameParts]);
  const names = useMemo(() => people.map((person) => [labelOf(person).toLowerCase(), (person.display_name ?? "").toLowerCase()]), [people, labelOf]);

  const add = (condition: FilterCondition) => setConditions([...conditions, condition]);
  const replaceAt = (index: number | null, condition: FilterCondition) =>
    index === null ? add(condition) : setConditions(conditions.map((entry, at) => (at === index ? condition : entry)));
  const move = (from: number, to: number) => {
    if (to < 0 || to >= conditions.length || from === to) return;
    const next = [...conditions];
    const [taken] = next.splice(from, 1);
    next.splice(to, 0, taken!);
    setConditions(next);
  };
  const findFrom = (start: number, step: number) => {
    const text = find.trim().toLowerCase();
    if (!text || people.length === 0) return;
    for (let offset = 1; offset <= people.length; offset += 1) {
      const index = (((start + step * offset) % people.length) + people.length) % people.length;
      if (names[index]!.some((name) => name.includes(text))) {
        setLeftId(people[index]!.id);
        return;
      }
    }
  };
  const leftIndex = people.findIndex((person) => person.id === leftId);
  const rightIndex = inFilter.findIndex((person) => person.id === rightId);
  const evaluationFailed = conditions.length > 0 && evaluation.error !== null;
  const retrievable = smartFilters.filter((filter) => filter.conditions.length > 0);

  return (
    <Dialog title="Filter Individuals" size="wide" onClose={onCancel}>
      <ErrorBanner error={everyone.error ?? (conditions.length ? evaluation.error : null)} />
      <label className="find-person">
        Find Person:{" "}
        <input
          value={find}
          onChange={(event) => {
            setFind(event.target.value);
            const text = event.target.value.trim().toLowerCase();
            const index = text ? names.findIndex((pair) => pair.some((name) => name.includes(text))) : -1;
            if (index >= 0) setLeftId(people[index]!.id);
          }}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              findFrom(leftIndex, 1);
            }
          }}
        />
        <button type="button" aria-label="Previous match" onClick={() => findFrom(leftIndex, -1)}>
          ‹
        </button>
        <button type="button" aria-label="Next match" onClick={() => findFrom(leftIndex, 1)}>
          ›
        </button>
      </label>
      <div className="filter-lists">
        <PersonList
          labelOf={labelOf}
          label="Individuals in list"
          people={people}
          selectedIndex={leftIndex}
          onSelect={setLeftId}
          onAct={(id) => add({ kind: "person", include: true, personId: id })}
        />
        <div className="filter-buttons">
          <button type="button" disabled={leftId === null} onClick={() => leftId !== null && add({ kind: "person", include: true, personId: leftId })}>
            Include ▶
          </button>
          <button type="button" onClick={() => add({ kind: "all", include: true })}>
            Include All ▶|
          </button>
          <button
            type="button"
            disabled={leftId === null}
            onClick={() => leftId !== null && setEditing({ kind: "ancestors", index: null, initial: newAncestorsCondition(leftId) as FilterCondition & { kind: "ancestors" } })}
          >
            Ancestors... ▶
          </button>
          <button type="button" disabled={leftId === null} onClick={() => leftId !== null && add({ kind: "descendants", personId: leftId })}>
            Descendants ▶
          </button>
          <button type="button" onClick={() => setEditing({ kind: "criteria", include: true, index: null, initial: null })}>
            Filter In... ▶
          </button>
          <button type="button" disabled={retrievable.length === 0} onClick={() => setEditing({ kind: "retrieve" })}>
            Retrieve Filter…
          </button>
          <button
            type="button"
            disabled={rightId === null || rightIndex < 0}
            onClick={() => rightId !== null && add({ kind: "person", include: false, personId: rightId })}
          >
            ◀ Exclude
          </button>
          <button type="button" onClick={() => add({ kind: "all", include: false })}>
            |◀ Exclude All
          </button>
          <button type="button" onClick={() => setEditing({ kind: "criteria", include: false, index: null, initial: null })}>
            ◀ Filter Out...
          </button>
        </div>
        <PersonList
          labelOf={labelOf}
          label="Individuals in filter"
          people={inFilter}
          selectedIndex={rightIndex}
          onSelect={setRightId}
          onAct={(id) => add({ kind: "person", include: false, personId: id })}
        />
      </div>
      <div className="filter-counts">
        <span>Individuals included in list: {formatCount(people.length)}</span>
        <span>Individuals included in filter: {formatCount(inFilter.length)}</span>
      </div>
      <button type="button" className="link" aria-expanded={showConditions} onClick={() => setShowConditions(!showConditions)}>
        {showConditions ? "Hide filter conditions" : "Show filter conditions"}
      </button>
      {showConditions && (
        <ol className="filter-conditions" aria-label="Filter conditions">
          {conditions.map((condition, index) => (
            <li
              key={index}
              draggable
              title="Drag to reorder"
              onDragStart={() => setDragged(index)}
              onDragOver={(event) => event.preventDefault()}
              onDrop={() => dragged !== null && move(dragged, index)}
            >
              <span>{evaluation.data?.descriptions[index] ?? "…"}</span>
              <button type="button" aria-label="Move up" disabled={index === 0} onClick={() => move(index, index - 1)}>
                ↑
              </button>
              {(condition.kind === "criteria" || condition.kind === "ancestors") && (
                <button
                  type="button"
                  aria-label="Edit condition"
                  onClick={() =>
                    setEditing(
                      condition.kind === "criteria"
                        ? { kind: "criteria", include: condition.include, index, initial: condition.criterion }
                        : { kind: "ancestors", index, initial: condition },
                    )
                  }
                >
                  ✎
                </button>
              )}
              <button type="button" aria-label="Remove condition" title="Remove condition" onClick={() => setConditions(conditions.filter((_, at) => at !== index))}>
                ✕
              </button>
            </li>
          ))}
        </ol>
      )}
      <div className="dialog-actions">
        <button type="button" onClick={onCancel}>
          Cancel
        </button>
        <button
          type="button"
          className="primary"
          disabled={evaluationFailed || (mode === "save" && conditions.length === 0)}
          onClick={() => onDone(conditions)}
        >
          {mode === "apply" ? "Apply" : "Save"}
        </button>
      </div>
      {editing?.kind === "criteria" && (
        <CriteriaDialog
          include={editing.include}
          initial={editing.initial}
          onCancel={() => setEditing(null)}
          onOk={(criterion) => {
            replaceAt(editing.index, { kind: "criteria", include: editing.include, criterion });
            setEditing(null);
          }}
        />
      )}
      {editing?.kind === "ancestors" && (
        <AncestorsDialog
          initial={editing.initial}
          onCancel={() => setEditing(null)}
          onOk={(condition) => {
            replaceAt(editing.index, condition);
            setEditing(null);
          }}
        />
      )}
      {editing?.kind === "retrieve" && (
        <RetrieveFilterDialog
          filters={retrievable}
          onCancel={() => setEditing(null)}
          onRetrieve={(filter) => {
            setConditions([...conditions, ...filter.conditions]);
            setEditing(null);
          }}
        />
      )}
    </Dialog>
  );
}

function PersonList(props: {
  label: string;
  people: readonly FilterPerson[];
  labelOf: (person: FilterPerson) => string;
  selectedIndex: number;
  onSelect: (id: number) => void;
  onAct: (id: number) => void;
}) {
  const { people, selectedIndex } = props;
  const rowHeight = useRemPixels(ROW_REM);
  return (
    <div className="record-table" style={{ ["--record-columns" as string]: "2fr 1fr" }}>
      <div className="record-table__head">
        <span>Name</span>
        <span>Birth</span>
      </div>
      <VirtualRows
        count={people.length}
        rowHeight={rowHeight}
        height={LIST_HEIGHT}
        before={5}
        after={10}
        label={props.label}
        visibleIndex={selectedIndex}
        onKeyDown={(event) => {
          const step = event.key === "ArrowDown" ? 1 : event.key === "ArrowUp" ? -1 : 0;
          if (step && people.length) {
            event.preventDefault();
            props.onSelect(people[Math.min(people.length - 1, Math.max(0, selectedIndex + step))]!.id);
          } else if (event.key === "Enter" && selectedIndex >= 0) props.onAct(people[selectedIndex]!.id);
        }}
        row={(index) => {
          const person = people[index]!;
          return (
            <div
              key={person.id}
              role="option"
              aria-selected={index === selectedIndex}
              className={index === selectedIndex ? "record-table__row selected" : "record-table__row"}
              style={{ height: rowHeight }}
              onClick={() => props.onSelect(person.id)}
              onDoubleClick={() => props.onAct(person.id)}
            >
              <span>{props.labelOf(person)}</span>
              <span>{person.birth ? formatDate(person.birth) : ""}</span>
            </div>
          );
        }}
      />
    </div>
  );
}

function RetrieveFilterDialog(props: { filters: readonly SmartFilter[]; onCancel: () => void; onRetrieve: (filter: SmartFilter) => void }) {
  const [chosen, setChosen] = useState<SmartFilter | null>(props.filters[0] ?? null);
  useEffect(() => setChosen(props.filters[0] ?? null), [props.filters]);
  return (
    <Dialog title="Retrieve Filter" size="small" onClose={props.onCancel}>
      <ul className="manager-list" role="listbox" aria-label="Smart filters">
        {props.filters.map((filter) => (
          <li key={filter.id} role="option" aria-selected={filter.id === chosen?.id} onClick={() => setChosen(filter)} onDoubleClick={() => props.onRetrieve(filter)}>
            {filter.name}
          </li>
        ))}
      </ul>
      <div className="dialog-actions">
        <button type="button" onClick={props.onCancel}>
          Cancel
        </button>
        <button type="button" className="primary" disabled={!chosen} onClick={() => chosen && props.onRetrieve(chosen)}>
          Retrieve
        </button>
      </div>
    </Dialog>
  );
}
