// The Plan page of the classic interface: a New Tree tab with the ways to
// start and the recent trees, and a Current Tree tab with the tree's facts,
// its document, its backups, and its tasks and change log.
import { useState } from "react";
import type { TreeInfo } from "../api/windowTree";
import { yearOf, yearText } from "../kit/dates";
import { EmptyState } from "../kit/EmptyState";
import { ErrorBanner } from "../kit/ErrorBanner";
import { factDateText, personName, type PersonDetail } from "../persons/treeRecords";
import { ResearchTasksView } from "../tasks/ResearchTasksView";
import { BackupLines } from "./BackupLines";
import { ChangeLogList } from "./ChangeLogList";
import { useHomePersonDialog } from "./HomePersonDialog";
import { byteSize, timeFromSeconds, timeFromText } from "../treeFiles/planTexts";
import type { FileAction, PlanViewProps } from "./planProps";
import { RecentTreesList } from "./RecentTreesList";
import { usePlanData } from "./usePlanData";

function classicYears(detail: PersonDetail): string {
  const year = (tag: string) => {
    const found = yearOf(factDateText(detail, tag));
    return found === undefined ? "" : yearText(found);
  };
  return `(${year("BIRT")} - ${year("DEAT")})`;
}

export function ClassicPlan(props: PlanViewProps) {
  const { tree, onFileAction } = props;
  const [tab, setTab] = useState<"new" | "current">(tree ? "current" : "new");
  const button = (id: FileAction, label: string) => (
    <button type="button" onClick={() => onFileAction(id)}>
      {label}
    </button>
  );
  return (
    <div className="plan-classic">
      <div role="tablist" aria-label="Plan" className="plan-classic__tabs">
        <button type="button" role="tab" aria-selected={tab === "new"} onClick={() => setTab("new")}>
          New Tree
        </button>
        <button type="button" role="tab" aria-selected={tab === "current"} onClick={() => setTab("current")}>
          Current Tree
        </button>
      </div>
      {tab === "new" ? (
        <div role="tabpanel">
          <p className="muted">Local family tree</p>
          <h1>{tree?.name || "Welcome to Quorvel"}</h1>
          <p>Create, open, and safeguard your research.</p>
          <div className="plan-actions">
            {button("tree-browser", "Tree Browser…")}
            {button("open", "Open tree")}
            {button("new", "New tree")}
          </div>
          <section className="card">
            <h3>Start your family tree</h3>
            <p>
              Create a new .qvl file, then use Add Person to enter what you know. To bring in a GEDCOM or Family Tree Maker
              file, use File → Import.
            </p>
            {button("new", "New tree…")}
            {button("migrate", "Import…")}
          </section>
          <section className="card">
            <h3>Recent trees</h3>
            <RecentTreesList emptyText="Opened trees appear here." onOpened={props.onOpened} onRecentChanged={props.onRecentChanged} />
          </section>
        </div>
      ) : tree ? (
        <CurrentTree {...props} tree={tree} />
      ) : (
        <EmptyState title="No tree is open">
          Open a tree from New Tree, File → Open or File → Tree Browser to see its summary, tasks and change log.
        </EmptyState>
      )}
    </div>
  );
}

function CurrentTree({ tree, revision, backupsRevision = 0, selectedPersonId = null, personName: currentName, onFileAction, onPerson, onRecord, onAllTasks }: PlanViewProps & { tree: TreeInfo }) {
  const [part, setPart] = useState<"tasks" | "log">("tasks");
  const { homeId, homeDetail, home, file, backups, status, health, folder, action, message, backUpNow, newestBackup, showBackups } =
    usePlanData(tree.path, revision, backupsRevision);
  const homeDialog = useHomePersonDialog(homeId, home.refresh);
  const { stats } = tree;
  // The years stay on one line: broken inside they read as two dates.
  const homeText = homeDetail.data ? (
    <>
      {personName(homeDetail.data)} <span className="plan-classic__years">{classicYears(homeDetail.data)}</span>
    </>
  ) : stats.persons === 0 ? (
    "No people yet"
  ) : (
    "…"
  );
  const last = status?.last ? timeFromSeconds(status.last.time) : "—";
  return (
    <div role="tabpanel" className="plan-classic__current">
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      {message && (
        <p className="notice" role="status">
          {message}
        </p>
      )}
      <section className="card">
        <h3>About This Family Tree</h3>
        <ErrorBanner error={home.error ?? file.error} />
        <p>
          <button type="button" onClick={homeDialog.open}>
            Home person…
          </button>{" "}
          {homeText}{" "}
          <button type="button" title="Go to the home person" aria-label="Go to the home person" disabled={homeId === null} onClick={() => homeId !== null && onPerson?.(homeId)}>
            ➜
          </button>
        </p>
        <p>
          Current person: {selectedPersonId !== null ? currentName || "Unnamed person" : "None"}{" "}
          <button type="button" title="Go to the current person" aria-label="Go to the current person" disabled={selectedPersonId === null} onClick={() => selectedPersonId !== null && onPerson?.(selectedPersonId)}>
            ➜
          </button>
        </p>
        <dl className="plan-classic__facts">
          <dt>People:</dt>
          <dd>{stats.persons}</dd>
          <dt>Marriages:</dt>
          <dd>{stats.marriages}</dd>
          <dt>File size:</dt>
          <dd>{byteSize(file.data?.size)}</dd>
          <dt>Creation date:</dt>
          <dd>{timeFromText(file.data?.created_at)}</dd>
          <dt>Last saved:</dt>
          <dd>{timeFromText(file.data?.modified_at)}</dd>
          <dt>Last backup:</dt>
          <dd>{last}</dd>
        </dl>
      </section>
      <section className="card">
        <h3>Active document</h3>
        <p>{tree.path}</p>
        <p>Tree folder: {folder}</p>
        <p className="hint">Copied media is kept in its media folder. Backups and exports default to folders alongside the tree.</p>
        <dl className="plan-classic__metrics">
          <dt>Facts</dt>
          <dd>{stats.facts}</dd>
          <dt>Sources</dt>
          <dd>{stats.master_sources}</dd>
          <dt>Citations</dt>
          <dd>{stats.citations}</dd>
          <dt>Media</dt>
          <dd>{stats.media}</dd>
        </dl>
        <p className="hint">Edits are saved transactionally in SQLite. Save checkpoints the active .qvl document.</p>
        <button type="button" onClick={() => onFileAction("save-as")}>
          Save As…
        </button>
        <button type="button" onClick={() => onFileAction("export")}>
          Export…
        </button>
      </section>
      <section className="card">
        <h3>Backups</h3>
        <ErrorBanner error={backups.error} />
        {status && <BackupLines status={status} health={health} />}
        <button type="button" disabled={action.busy} onClick={backUpNow}>
          Back Up Now
        </button>
        <button type="button" onClick={() => onFileAction("backup")}>
          Backup…
        </button>
        <button type="button" onClick={() => onFileAction("restore")}>
          Restore…
        </button>
        {newestBackup && (
          <button type="button" onClick={showBackups}>
            Show Backups
          </button>
        )}
      </section>
      <div role="tablist" aria-label="Tree work" className="plan-classic__tabs">
        <button type="button" role="tab" aria-selected={part === "tasks"} onClick={() => setPart("tasks")}>
          Tasks
        </button>
        <button type="button" role="tab" aria-selected={part === "log"} onClick={() => setPart("log")}>
          Change Log
        </button>
      </div>
      {part === "tasks" ? (
        <ResearchTasksView compact limit={5} revision={revision} onAllTasks={onAllTasks} onPerson={onPerson} onRecord={onRecord} />
      ) : (
        <ChangeLogList revision={revision} treePath={tree.path} onPerson={onPerson} />
      )}
      {homeDialog.dialog}
    </div>
  );
}
