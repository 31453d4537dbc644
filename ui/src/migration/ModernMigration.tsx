// The Migration workspace in the modern interface: numbered steps, then one
// section per stage, from choosing the file to the finished import.
import { DropZone } from "./DropZone";
import { MigrationComplete } from "./MigrationComplete";
import { ActionStatus, ImportForm, SourceForm } from "./MigrationForms";
import { MigrationSteps } from "./MigrationSteps";
import type { MigrationPreview, MigrationResult } from "./migrationTypes";
import { fileNameOf, MODERN_STEPS, modernStep, recordCountsSentence } from "./migrationTexts";
import { ArchiveEntries, FileFacts, PreviewSection, Recommendations, WarningsBlock } from "./PreviewDetails";
import type { MigrationState } from "./useMigration";

const CHOOSE_TEXT =
  "Quorvel imports GEDCOM 5.5.1 and 7.0. To bring a tree over from Family Tree Maker, export it there as GEDCOM first. The source file is only read, never changed; a separate tree is created and validated.";
const DESTINATION_HINT =
  "Choose a path that does not exist. The default is Quorvel Trees in your home folder, in a folder for this tree and its copied media, backups and exports.";

// "royal92.ged: The file holds 3 people, … ." and its other forms.
function contentsLine(preview: MigrationPreview, result: MigrationResult | null): string {
  const counts = result?.report.import ?? preview.records;
  const name = `${fileNameOf(preview.source_path)}: `;
  if (counts) return name + (result ? "Imported " : "The file holds ") + recordCountsSentence(counts) + ".";
  return name + (preview.readable ? "Readable; no record counts are available for this file." : "Records unavailable.");
}

export function ModernMigration({ state }: { state: MigrationState }) {
  const { preview, result } = state;
  const step = modernStep({ typed: state.sourcePath.trim() !== "", previewed: preview !== null, imported: result !== null });
  return (
    <div className="m-migrate">
      <MigrationSteps steps={MODERN_STEPS} current={step} className="m-migrate__steps" numbered />
      {!result && (
        <section className="migrate-section" aria-label="Choose a file">
          <h3>Choose a file</h3>
          {!preview && <p>{CHOOSE_TEXT}</p>}
          <DropZone modern preview={preview} disabled={state.action.busy} onPath={state.takePath} />
          {!preview && <SourceForm state={state} hint="Or type the path of the file to read." />}
        </section>
      )}
      <ActionStatus state={state} />
      {preview && (
        <PreviewSection preview={preview}>
          <p>{contentsLine(preview, result)}</p>
          <FileFacts preview={preview} />
          <WarningsBlock preview={preview} />
          <Recommendations preview={preview} />
          {state.archive && <ArchiveEntries listing={state.archive} open={false} />}
        </PreviewSection>
      )}
      {preview?.readable && !result && (
        <ImportForm
          state={state}
          intro={
            <p>
              {preview.records
                ? `This copies ${recordCountsSentence(preview.records)} into a new Quorvel tree and opens it. The file you chose is not changed.`
                : "This copies the file's records into a new Quorvel tree and opens it. The file you chose is not changed."}
            </p>
          }
          hint={DESTINATION_HINT}
          notes={<p className="hint">Import creates a separate tree. Readable local media is copied to its media folder; missing files are reported.</p>}
        />
      )}
      {result && <MigrationComplete result={result} />}
    </div>
  );
}
