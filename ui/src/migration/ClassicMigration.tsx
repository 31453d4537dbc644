// The Migration workspace in the classic interface: one card with the four
// steps, the source, the compatibility review with a table of the parsed
// records, the destination and the result.
import { DropZone } from "./DropZone";
import { MigrationComplete } from "./MigrationComplete";
import { ActionStatus, ImportForm, SourceForm } from "./MigrationForms";
import { MigrationSteps } from "./MigrationSteps";
import type { RecordCounts } from "./migrationTypes";
import { CLASSIC_STEPS, classicStep } from "./migrationTexts";
import { ArchiveEntries, FileFacts, PreviewSection, Recommendations, WarningsBlock } from "./PreviewDetails";
import type { MigrationState } from "./useMigration";

const COUNT_ROWS: readonly [keyof RecordCounts, string][] = [
  ["individuals", "Individuals"],
  ["families", "Families"],
  ["sources", "Sources"],
  ["media", "Media"],
  ["notes", "Notes"],
];

function CountsTable({ counts, imported }: { counts: RecordCounts; imported: boolean }) {
  return (
    <table className="migrate-counts">
      <thead>
        <tr>
          <th scope="col">{imported ? "Imported records" : "Parsed preview"}</th>
          <th scope="col">Count</th>
        </tr>
      </thead>
      <tbody>
        {COUNT_ROWS.map(([key, label]) => (
          <tr key={key}>
            <td>{label}</td>
            <td>{counts[key].toLocaleString()}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function ClassicMigration({ state }: { state: MigrationState }) {
  const { preview, result } = state;
  const step = classicStep({ typed: state.sourcePath.trim() !== "", previewed: preview !== null, imported: result !== null });
  const counts = result?.report.import ?? preview?.records ?? null;
  return (
    <div className="migrate-classic">
      <section className="card" aria-label="Migrate a family tree">
        <div className="panel-heading">
          <h3>Migrate a family tree</h3>
        </div>
        <MigrationSteps steps={CLASSIC_STEPS} current={step} className="migrate-classic__steps" />
        <DropZone modern={false} preview={preview} disabled={state.action.busy} onPath={state.takePath} />
        <SourceForm
          state={state}
          hint="GEDCOM 5.5.1 / 7.0. From Family Tree Maker, export the tree as GEDCOM first. Source remains read-only."
        />
      </section>
      <ActionStatus state={state} />
      {preview && (
        <PreviewSection
          preview={preview}
          badge={
            <span className={preview.readable ? "migrate-badge" : "migrate-badge is-blocked"}>
              {preview.readable ? "Readable records" : "Records unavailable"}
            </span>
          }
        >
          <FileFacts preview={preview} />
          {state.archive && <ArchiveEntries listing={state.archive} open />}
          <WarningsBlock preview={preview} />
          <Recommendations preview={preview} />
          {counts ? (
            <CountsTable counts={counts} imported={result !== null} />
          ) : (
            <p>No record counts are available for this file.</p>
          )}
        </PreviewSection>
      )}
      {preview?.readable && !result && (
        <ImportForm
          state={state}
          hint="Choose a path that does not exist."
          notes={
            <p className="hint">
              The default location is Quorvel Trees in your home folder, in a folder for this tree and its copied media,
              backups, and exports.
            </p>
          }
        />
      )}
      {result && <MigrationComplete result={result} />}
    </div>
  );
}
