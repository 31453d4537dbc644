// Find Individual: persons whose names, dates or texts of one property hold
// the typed text, in a sortable table; the chosen one is located in the
// tree.
import { useEffect, useMemo, useRef, useState } from "react";
import { useCommandQuery } from "../api/hooks";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { formatDate } from "../kit/dates";
import { candidateMatches, findProperties, sortCandidates, type CandidateColumn, type IndividualCandidate } from "./findIndividual";
import { VirtualRows } from "../kit/VirtualRows";
import "./filters.css";
import { formatCount } from "../kit/counts";
import { useRemPixels } from "../kit/useRemPixels";

export interface FindIndividualDialogProps {
  revision: number;
  onClose: () => void;
  onLocate: (personId: number) => void;
}

const COLUMNS: { id: CandidateColumn; label: string }[] = [
  { id: "name", label: "Name" },
  { id: "birth", label: "Birth Date" },
  { id: "death", label: "Death Date" },
];
const ROW_REM = 1.5;

export function FindIndividualDialog({ revision, onClose, onLocate }: FindIndividualDialogProps) {
  const rowHeight = useRemPixels(ROW_REM);
  const types = useCommandQuery<{ tag: string; name: string }[]>("list_fact_types", {}, revision);
  const properties = useMemo(() => findProperties(types.data ?? []), [types.data]);
  const [property, setProperty] = useState("NAME");
  const [text, setText] = useState("");
  const [search, setSearch] = useState<string | null>(null);
  const [sort, setSort] = useState<{ column: CandidateColumn; descending: boolean } | null>(null);
  const [selected, setSelected] = useState<number | null>(null);
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.focus(), []);

  const candidates = useCommandQuery<IndividualCandidate[]>("find_individual_candidates", { property }, revision, search !== null);
  const results = useMemo(() => {
    if (search === null || !candidates.data) return [];
    const found = candidates.data.filter((candidate) => candidateMatches(candidate, search, formatDate));
    return sort ? sortCandidates(found, sort.column, sort.descending) : found;
  }, [candidates.data, search, sort]);
  useEffect(() => setSelected(results[0]?.id ?? null), [results]);

  const submit = () => {
    if (search !== null && text === search && selected !== null) onLocate(selected);
    else setSearch(text);
  };
  const changeProperty = (value: string) => {
    setProperty(value);
    setSearch(text.trim() ? text : null);
  };
  const sortBy = (column: CandidateColumn) =>
    setSort((current) => (current?.column === column ? { column, descending: !current.descending } : { column, descending: false }));
  const selectedIndex = results.findIndex((candidate) => candidate.id === selected);
  const count = search === null || candidates.loading ? 0 : results.length;

  return (
    <Dialog title="Find Individual" size="wide" onClose={onClose}>
      <ErrorBanner error={types.error ?? candidates.error} />
      <form
        className="find-individual"
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        <label>
          Find Individual by:{" "}
          <select value={property} onChange={(event) => changeProperty(event.target.value)}>
            {properties.map((entry) => (
              <option key={entry.value} value={entry.value}>
                {entry.label}
              </option>
            ))}
          </select>
        </label>
        <input ref={field} type="search" aria-label="Search" placeholder="Search" value={text} onChange={(event) => setText(event.target.value)} />
        <button type="submit">Find</button>
      </form>
      <div className="record-table" role="table" aria-label="Individuals found">
        <div className="record-table__head">
          {COLUMNS.map((column) => {
            const sorted = sort?.column === column.id ? (sort.descending ? "descending" : "ascending") : "none";
            return (
              <button key={column.id} type="button" role="columnheader" aria-sort={sorted} onClick={() => sortBy(column.id)}>
                {column.label}
                {sorted === "ascending" ? " ▲" : sorted === "descending" ? " ▼" : ""}
              </button>
            );
          })}
        </div>
        <VirtualRows
          count={results.length}
          rowHeight={rowHeight}
          height={300}
          label="Records found"
          visibleIndex={selectedIndex}
          onKeyDown={(event) => {
            const step = event.key === "ArrowDown" ? 1 : event.key === "ArrowUp" ? -1 : 0;
            if (step && results.length) {
              event.preventDefault();
              const next = Math.min(results.length - 1, Math.max(0, selectedIndex + step));
              setSelected(results[next]!.id);
            } else if (event.key === "Enter" && selected !== null) onLocate(selected);
          }}
          row={(index) => {
            const candidate = results[index]!;
            return (
              <div
                key={candidate.id}
                role="option"
                aria-selected={candidate.id === selected}
                className={candidate.id === selected ? "record-table__row selected" : "record-table__row"}
                style={{ height: rowHeight }}
                onClick={() => setSelected(candidate.id)}
                onDoubleClick={() => onLocate(candidate.id)}
              >
                <span>{candidate.display_name || "(unnamed)"}</span>
                <span>{candidate.birth ? formatDate(candidate.birth) : ""}</span>
                <span>{candidate.death ? formatDate(candidate.death) : ""}</span>
              </div>
            );
          }}
        />
      </div>
      <p className="record-count">Records Found: {formatCount(count)}</p>
      <div className="dialog-actions">
        <button type="button" disabled={selected === null} onClick={() => selected !== null && onLocate(selected)}>
          Locate in the Tree
        </button>
        <button type="button" onClick={onClose}>
          Cancel
        </button>
      </div>
    </Dialog>
  );
}
