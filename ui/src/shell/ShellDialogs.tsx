// The dialogs the shell opens itself, one at a time: the tree file, search
// and privacy dialogs, the record managers and editors, the tools, the
// calculators and the file workflows, and the prompts shown at start. Each
// reports back through the shell's ways to open people and records, to
// re-read the tree and to show a status message.
import { Suspense } from "react";
import type { TreeInfo } from "../api/windowTree";
import {
  DuplicatesScreen,
  EditSelectedRecordScreen,
  FindIndividualScreen,
  GedcomExportScreen,
  ManageFactsScreen,
  ManageRelationshipsScreen,
  OptionsScreen,
  ProblemCheckerScreen,
  RepositoriesManagerScreen,
  SourcesManagerScreen,
  StartupPromptsScreen,
  ToolDialogScreen,
  TreeBrowserScreen,
} from "../chrome/screens";
import { SearchDialog } from "../dialogs/SearchDialog";
// Drawn with its command, not fetched: it is the dialog typed into most, often as the first thing.
import { AddRelativeDialog } from "../editors/relatives/AddRelativeDialog";
import { TreeFileDialog, type TreeFileMode } from "../dialogs/TreeFileDialog";
import { formatDate } from "../kit/dates";
import { Dialog } from "../kit/Dialog";
import type { ShellCommands } from "../menus/menuModel";
import type { CalculatorKind } from "../migration/CalculatorDialog";
import type { FileWorkflow } from "../migration/FileWorkflowDialog";
import { CalculatorDialogLazy, FileWorkflowDialogLazy } from "../migration/lazyMigration";
import type { ToolId } from "../tools/ToolDialog";
import type { RecordDialogKind } from "./shellCommands";
import { preferredName, type PersonDetail } from "../persons/treeRecords";
import type { WorkspaceId } from "./workspaces";

export type OpenDialog =
  | { kind: "tree-file"; mode: TreeFileMode }
  | { kind: "search" }
  | { kind: "privacy" }
  | { kind: "options" }
  | { kind: "tree-browser" }
  | { kind: "duplicates" }
  | { kind: "problem-checker" }
  | { kind: "add-person" }
  | { kind: "calculator"; calculator: CalculatorKind }
  | { kind: "file-workflow"; workflow: FileWorkflow }
  | { kind: Exclude<RecordDialogKind, "edit-relationship" | "manage-repositories"> }
  | { kind: "manage-repositories"; repositoryId?: number }
  | { kind: "edit-relationship"; relationshipId?: number | null }
  | { kind: "tool"; tool: ToolId };

export interface ShellDialogsProps {
  dialog: OpenDialog | null;
  tree: TreeInfo | null;
  revision: number;
  epoch: number;
  selectedId: number | null;
  /** The selected person's record, once it is read. */
  selectedDetail: PersonDetail | null;
  commands: ShellCommands;
  onClose: () => void;
  /** Replaces the open dialog with another. */
  onOpen: (dialog: OpenDialog) => void;
  /** Re-reads the tree a dialog changed or opened. */
  onChanged: () => void;
  /** A dialog changed the tree and says what it did: the refresh after it shows these words. */
  onSaid: (words: string) => void;
  onStatus: (message: string) => void;
  /** Opens a person: in the modern interface, on their profile. */
  onPerson: (id: number) => void;
  /** Selects a person without leaving the workspace on show. */
  onSelectPerson: (id: number) => void;
  onGoTo: (workspace: WorkspaceId) => void;
  onSource: (id: number) => void;
  onPlace: (id: number) => void;
  /** Opens Sources on a citation of a source. */
  onCitation: (citationId: number, sourceId: number | null) => void;
  onRecentChanged: () => void;
}

export function ShellDialogs({
  dialog,
  tree,
  revision,
  epoch,
  selectedId,
  selectedDetail,
  commands,
  onClose,
  onOpen,
  onChanged,
  onSaid,
  onStatus,
  onPerson,
  onSelectPerson,
  onGoTo,
  onSource,
  onPlace,
  onCitation,
  onRecentChanged,
}: ShellDialogsProps) {
  return (
    <>
      {dialog?.kind === "tree-file" && (
        <TreeFileDialog
          key={epoch}
          mode={dialog.mode}
          tree={tree}
          onClose={onClose}
          onOpened={() => {
            onClose();
            onChanged();
          }}
        />
      )}
      {dialog?.kind === "search" && (
        <SearchDialog
          key={epoch}
          formatDate={formatDate}
          revision={revision}
          onClose={onClose}
          onPerson={(id) => {
            onClose();
            onPerson(id);
          }}
          onRecord={(workspace, id) => {
            onClose();
            if (workspace === "sources") onSource(id);
            else onPlace(id);
          }}
        />
      )}
      <Suspense fallback={null}>
        {dialog?.kind === "options" && (
          <OptionsScreen treeOpen={tree !== null} onSaved={onStatus} onClose={onClose} />
        )}
        {dialog?.kind === "tree-browser" && (
          <TreeBrowserScreen
            onClose={onClose}
            onNewTree={() => onOpen({ kind: "tree-file", mode: "new" })}
            onOpened={() => {
              onClose();
              onChanged();
            }}
            onRecentChanged={onRecentChanged}
          />
        )}
        {dialog?.kind === "duplicates" && (
          <DuplicatesScreen revision={revision} onClose={onClose} onSelect={onPerson} onChanged={onChanged} />
        )}
        {dialog?.kind === "problem-checker" && (
          <ProblemCheckerScreen
            key={epoch}
            revision={revision}
            onClose={onClose}
            onPerson={(id) => {
              onSelectPerson(id);
              onGoTo("people");
            }}
            onDone={onSaid}
          />
        )}
        {dialog?.kind === "add-person" && (
          <AddRelativeDialog
            role="unrelated"
            person={null}
            onClose={onClose}
            onCreated={(id) => {
              onClose();
              onChanged();
              onPerson(id);
            }}
          />
        )}
        {dialog?.kind === "find-individual" && (
          <FindIndividualScreen
            revision={revision}
            onClose={onClose}
            onLocate={(id) => {
              onClose();
              onPerson(id);
            }}
          />
        )}
        {dialog?.kind === "manage-sources" && (
          <SourcesManagerScreen revision={revision} onClose={onClose} onChanged={onChanged} onPerson={onPerson} />
        )}
        {dialog?.kind === "manage-repositories" && (
          <RepositoriesManagerScreen
            revision={revision}
            initialId={dialog.repositoryId}
            onClose={onClose}
            onChanged={onChanged}
          />
        )}
        {(dialog?.kind === "edit-person" || dialog?.kind === "edit-relationship") && selectedId !== null && (
          <EditSelectedRecordScreen
            kind={dialog.kind === "edit-person" ? "person" : "relationship"}
            personId={selectedId}
            relationshipId={dialog.kind === "edit-relationship" ? dialog.relationshipId : null}
            revision={revision}
            onClose={onClose}
            onChanged={onChanged}
            onEvidence={(citationId, sourceId) => {
              onClose();
              onCitation(citationId, sourceId);
            }}
          />
        )}
        {dialog?.kind === "manage-relationships" && (
          <ManageRelationshipsScreen revision={revision} onClose={onClose} onChanged={onChanged} />
        )}
        {dialog?.kind === "manage-facts" && (
          <ManageFactsScreen
            revision={revision}
            onClose={onClose}
            onDone={onSaid}
          />
        )}
        {dialog?.kind === "tool" && (
          <ToolDialogScreen
            tool={dialog.tool}
            revision={revision}
            onClose={onClose}
            onDone={onSaid}
            onPerson={onSelectPerson}
          />
        )}
        {dialog?.kind === "export" && tree && (
          <GedcomExportScreen treePath={tree.path} selectedId={selectedId} revision={revision} onClose={onClose} />
        )}
        {dialog?.kind === "calculator" && (
          <CalculatorDialogLazy
            kind={dialog.calculator}
            personId={selectedId}
            surname={(selectedDetail && preferredName(selectedDetail)?.surname) || ""}
            hasTree={tree !== null}
            revision={revision}
            onClose={onClose}
            onPerson={onPerson}
          />
        )}
        {dialog?.kind === "file-workflow" && (
          <FileWorkflowDialogLazy
            workflow={dialog.workflow}
            tree={tree}
            revision={revision}
            onClose={onClose}
            onOpened={onChanged}
            onDuplicates={() => commands["person-duplicates"]?.run()}
          />
        )}
        <StartupPromptsScreen />
      </Suspense>
      {dialog?.kind === "privacy" && (
        <Dialog title="Privacy" onClose={onClose}>
          <p>
            Quorvel keeps your trees, media and settings on this computer. Nothing of a tree's content, no file name
            and no home folder is sent anywhere. Usage statistics and crash reports are sent only when you allow them
            in Tools → Options…, and both have every name and path removed first.
          </p>
        </Dialog>
      )}
    </>
  );
}
