// What a finished migration reports: the back end's message and validation,
// the tree now open, the import's own warnings, and the whole result as a
// JSON file the user can keep.
import type { MigrationResult } from "./migrationTypes";
import { formatCount } from "../kit/counts";

const REPORT_FILE_NAME = "migration-report.json";

/** Offers the result as a download, indented by two spaces. */
function saveReport(result: MigrationResult): void {
  const blob = new Blob([JSON.stringify(result, null, 2)], { type: "application/json" });
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = REPORT_FILE_NAME;
  document.body.append(link);
  link.click();
  link.remove();
  // The download has taken its copy once the click has been handled.
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

export function MigrationComplete({ result }: { result: MigrationResult }) {
  const errors = result.report.import?.errors ?? [];
  return (
    <section className="migrate-section migrate-complete" aria-label="Migration complete">
      <h3>Migration complete</h3>
      <p>{result.report.message}</p>
      <p>{result.validation}</p>
      <p>Active document: {result.tree.path}</p>
      {errors.length > 0 ? (
        <details open>
          <summary>Warnings ({formatCount(errors.length)})</summary>
          <ul>
            {errors.map((error, index) => (
              <li key={index}>{error}</li>
            ))}
          </ul>
        </details>
      ) : (
        <p>No import warnings.</p>
      )}
      <button type="button" onClick={() => saveReport(result)}>
        Save report
      </button>
    </section>
  );
}
