// The GEDCOM export screen: where the file goes and in which version, who
// is written (the whole tree, a saved filter or chosen persons with their
// relatives), what comes with them, a live count of what would be written,
// and the export itself. The back end never writes over an existing file.
import { useEffect, useMemo, useState } from "react";
import { invoke } from "../api/bridge";
import { useCommandAction, useCommandQuery } from "../api/hooks";
import { Card } from "../kit/Card";
import { Dialog } from "../kit/Dialog";
import { ErrorBanner } from "../kit/ErrorBanner";
import { PathInput } from "../kit/PathInput";
import type { PersonSummary } from "../persons/personTypes";
import type { SmartFilter } from "../filters/filterState";
import {
  DEFAULT_CHOICES,
  EXPORT_HINT,
  exportedLine,
  exportOptions,
  PRIVATIZE_HINT,
  previewLine,
  scopeIsValid,
  scopeProblem,
  toggled,
  type ExportChoices,
  type ExportScopeKind,
  type ExportSummary,
} from "./gedcomExport";
import "./export.css";
import { formatCount } from "../kit/counts";

export interface GedcomExportDialogProps {
  treePath: string;
  selectedId: number | null;
  revision: number;
  onClose: () => void;
}

const PERSON_ROWS = 200;

// The persons a user can pick, found by name; the chosen ones stay listed.
function PersonChooser(props: { chosen: readonly number[]; onToggle: (id: number) => void; revision: number }) {
  const [query, setQuery] = useState("");
  const found = useCommandQuery<PersonSummary[]>("list_persons", { query: query.trim(), limit: PERSON_ROWS }, props.revision);
  const chosenRows = useCommandQuery<PersonSummary[]>("list_persons", { query: "", ids: [...props.chosen] }, props.revision, props.chosen.length > 0);
  const rows = useMemo(() => {
    const seen = new Set<number>();
    return [...(props.chosen.length > 0 ? (chosenRows.data ?? []) : []), ...(found.data ?? [])].filter((row) => !seen.has(row.id) && Boolean(seen.add(row.id)));
  }, [chosenRows.data, found.data, props.chosen.length]);
  return (
    <div className="export-people">
      <input type="search" aria-label="Find individuals" placeholder="Find by name" value={query} onChange={(event) => setQuery(event.target.value)} />
      <ul role="listbox" aria-label="Individuals" aria-multiselectable="true" className="export-person-list">
        {rows.map((row) => (
          <li key={row.id} role="option" aria-selected={props.chosen.includes(row.id)} onClick={() => props.onToggle(row.id)}>
            {row.display_name || "(unnamed)"}
          </li>
        ))}
      </ul>
      <ErrorBanner error={found.error ?? chosenRows.error} />
    </div>
  );
}

function Check(props: { label: string; checked: boolean; onChange: (on: boolean) => void; disabled?: boolean }) {
  return (
    <label className="check">
      <input type="checkbox" checked={props.checked} disabled={props.disabled} onChange={(event) => props.onChange(event.target.checked)} />
      {props.label}
    </label>
  );
}

export function GedcomExportDialog({ treePath, selectedId, revision, onClose }: GedcomExportDialogProps) {
  const [path, setPath] = useState("");
  const [version, setVersion] = useState("7.0");
  const [choices, setChoices] = useState<ExportChoices>({ ...DEFAULT_CHOICES, selectedIds: selectedId === null ? [] : [selectedId] });
  const [filterId, setFilterId] = useState<number | null>(null);
  const [filterError, setFilterError] = useState<string | null>(null);
  const [preview, setPreview] = useState<{ line: string | null; error: string | null }>({ line: null, error: null });
  const [message, setMessage] = useState<string | null>(null);
  const paths = useCommandQuery<{ export?: string }>("document_paths", { treePath }, revision);
  const filters = useCommandQuery<SmartFilter[]>("smart_filters", {}, revision);
  const action = useCommandAction();
  const change = (changes: Partial<ExportChoices>) => setChoices((current) => ({ ...current, ...changes }));
  const currentYear = new Date().getFullYear();
  const options = useMemo(() => exportOptions(choices, currentYear), [choices, currentYear]);
  const valid = scopeIsValid(choices);

  // The output path starts in the tree's export folder, only while the field is still empty.
  const exportFolder = paths.data?.export;
  useEffect(() => {
    if (exportFolder) setPath((current) => (current === "" ? exportFolder : current));
  }, [exportFolder]);

  const savedFilters = filters.data ?? [];
  const chosenFilter = savedFilters.find((filter) => filter.id === filterId) ?? savedFilters[0] ?? null;
  useEffect(() => {
    if (choices.scope !== "filter" || !chosenFilter) return;
    let current = true;
    setFilterError(null);
    change({ filterIds: null });
    invoke("evaluate_person_filter", { conditions: chosenFilter.conditions }).then(
      (answer) => current && change({ filterIds: (answer as { ids: number[] }).ids }),
      (error: unknown) => current && setFilterError(String(error instanceof Error ? error.message : error)),
    );
    return () => {
      current = false;
    };
  }, [choices.scope, chosenFilter, revision]);

  const optionsText = JSON.stringify(options);
  useEffect(() => {
    if (!valid) return;
    let current = true;
    setPreview({ line: null, error: null });
    invoke("preview_export", { options: JSON.parse(optionsText) }).then(
      (summary) => current && setPreview({ line: previewLine(summary as ExportSummary), error: null }),
      (error: unknown) => current && setPreview({ line: null, error: String(error instanceof Error ? error.message : error) }),
    );
    return () => {
      current = false;
    };
  }, [optionsText, valid, revision]);

  const runExport = async () => {
    setMessage(null);
    const target = path.trim();
    const summary = await action.run(() => invoke("export_gedcom", { path: target, version, options }));
    if (summary !== undefined) setMessage(exportedLine(summary as ExportSummary, target));
  };
  const scopeRadio = (scope: ExportScopeKind, label: string, disabled = false) => (
    <label className="check">
      <input type="radio" name="export-scope" checked={choices.scope === scope} disabled={disabled} onChange={() => change({ scope })} />
      {label}
    </label>
  );

  return (
    <Dialog title="Export GEDCOM" size="wide" onClose={onClose}>
      <div className="gedcom-export">
        <Card title="GEDCOM export">
          <PathInput label="New output file" kind="gedcom" save value={path} onChange={setPath} />
          <label className="field">
            <span className="field-label">GEDCOM version</span>
            <select aria-label="GEDCOM version" value={version} onChange={(event) => setVersion(event.target.value)}>
              <option value="7.0">7.0</option>
              <option value="5.5.1">5.5.1</option>
            </select>
          </label>
          <fieldset>
            <legend>People to export</legend>
            {scopeRadio("all", "Entire file")}
            {scopeRadio("filter", "Saved filter", savedFilters.length === 0)}
            {choices.scope === "filter" && chosenFilter && (
              <select aria-label="Saved filter" value={chosenFilter.id} onChange={(event) => setFilterId(Number(event.target.value))}>
                {savedFilters.map((filter) => (
                  <option key={filter.id} value={filter.id}>
                    {filter.name}
                  </option>
                ))}
              </select>
            )}
            {scopeRadio("selected", "Selected individuals")}
            {choices.scope === "selected" && (
              <>
                <PersonChooser chosen={choices.selectedIds} revision={revision} onToggle={(id) => change({ selectedIds: toggled(choices.selectedIds, id) })} />
                <p>{`${formatCount(choices.selectedIds.length)} chosen. Also include:`}</p>
                <Check label="All ancestors" checked={choices.ancestors} onChange={(ancestors) => change({ ancestors })} />
                <Check label="All descendants" checked={choices.descendants} onChange={(descendants) => change({ descendants })} />
                <Check label="Their spouses" checked={choices.spouses} onChange={(spouses) => change({ spouses })} />
              </>
            )}
          </fieldset>
          <fieldset>
            <legend>Include</legend>
            <Check label="Notes" checked={choices.includeNotes} onChange={(includeNotes) => change({ includeNotes })} />
            <Check label="Sources and citations" checked={choices.includeSources} onChange={(includeSources) => change({ includeSources })} />
            <Check label="Media links" checked={choices.includeMedia} onChange={(includeMedia) => change({ includeMedia })} />
            <Check label="Leave out records marked private" checked={choices.excludePrivate} onChange={(excludePrivate) => change({ excludePrivate })} />
            <Check label="Privatize living people" checked={choices.privatizeLiving} onChange={(privatizeLiving) => change({ privatizeLiving })} />
            {choices.privatizeLiving && <p className="hint">{PRIVATIZE_HINT}</p>}
          </fieldset>
          <p className="export-preview" role="status">
            {valid ? (preview.error ?? preview.line ?? "Counting…") : scopeProblem(choices, filterError)}
          </p>
          <p className="hint">{EXPORT_HINT}</p>
          <ErrorBanner error={action.error ?? paths.error ?? filters.error} onDismiss={action.clearError} />
          {message && <p className="export-result">{message}</p>}
          <div className="dialog-actions">
            <button type="button" onClick={onClose}>
              Close
            </button>
            <button type="button" className="primary" disabled={!treePath || action.busy || !valid} onClick={() => void runExport()}>
              Export GEDCOM
            </button>
          </div>
        </Card>
      </div>
    </Dialog>
  );
}
