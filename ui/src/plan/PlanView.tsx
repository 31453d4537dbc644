// The Plan workspace, the home page of a window. Without a tree it welcomes
// the user and lists the recent trees; with one it sums the tree up (counts,
// file dates, home person, backup health), offers the people to continue
// with, the open research tasks and the recent changes, and links to the
// file actions, which the shell carries out by name.
import { useCommandQuery } from "../api/hooks";
import type { TreeInfo } from "../api/windowTree";
import { bornDiedYears } from "../kit/dates";
import { ErrorBanner } from "../kit/ErrorBanner";
import { useIsModernInterface } from "../kit/interface";
import { factDateText, personName, type PersonDetail } from "../persons/treeRecords";
import { ResearchTasksView } from "../tasks/ResearchTasksView";
import { BackupLines } from "./BackupLines";
import { ClassicPlan } from "./ClassicPlan";
import { ChangeLogList } from "./ChangeLogList";
import {
  backupPhrase,
  byteSize,
  shortDate,
  timeFromText,
  treeSummary,
} from "../treeFiles/planTexts";
import { useHomePersonDialog } from "./HomePersonDialog";
import type { FileAction, PlanViewProps } from "./planProps";
import { usePlanData } from "./usePlanData";
import { WelcomeHome } from "./WelcomeHome";
import "./plan.css";

const CONTINUE_LIMIT = 6;

function lifeYears(detail: PersonDetail | null): string {
  if (!detail) return "";
  return bornDiedYears(factDateText(detail, "BIRT"), factDateText(detail, "DEAT"));
}

function PersonYears({ id, revision }: { id: number; revision: number }) {
  const detail = useCommandQuery<PersonDetail>("get_person", { id }, revision);
  const years = lifeYears(detail.data);
  return years ? <span className="muted"> {years}</span> : null;
}

export function PlanView(props: PlanViewProps) {
  const { tree, revision, onFileAction } = props;
  const modern = useIsModernInterface();
  if (!modern) return <ClassicPlan {...props} />;
  if (!tree) return <WelcomeHome onFileAction={onFileAction} onOpened={props.onOpened} onRecentChanged={props.onRecentChanged} />;
  return <TreeHome {...props} tree={tree} revision={revision} />;
}

function TreeHome({
  tree,
  revision,
  backupsRevision = 0,
  selectedPersonId = null,
  personName: currentName,
  recentPeople = [],
  onFileAction,
  onPerson,
  onRecord,
  onAllTasks,
}: PlanViewProps & { tree: TreeInfo }) {
  const treePath = tree.path;
  const { home, homeId, homeDetail, file, backups, status, health, folder, action, message, backUpNow, newestBackup, showBackups } =
    usePlanData(treePath, revision, backupsRevision);
  const homeDialog = useHomePersonDialog(homeId, home.refresh);
  const savedText = file.data?.modified_at ? shortDate(file.data.modified_at) : "";
  const phrase = backupPhrase(status, health);

  const people: { id: number; name: string; note?: string }[] = [];
  if (selectedPersonId !== null) people.push({ id: selectedPersonId, name: currentName?.trim() || "Unnamed person", note: "current" });
  for (const person of recentPeople)
    if (people.length < CONTINUE_LIMIT && !people.some((listed) => listed.id === person.id)) people.push(person);

  const fileLink = (id: FileAction, label: string, disabled = false) => (
    <li key={id}>
      <button type="button" className="link-button" disabled={disabled} onClick={() => onFileAction(id)}>
        {label}
      </button>
    </li>
  );

  return (
    <div className="m-home">
      <div className="m-home__main">
        <h1 className="m-home__title">{tree.name.trim() || "Untitled tree"}</h1>
        <ErrorBanner error={action.error} onDismiss={action.clearError} />
        {message && (
          <p className="notice" role="status">
            {message}
          </p>
        )}
        <p className="m-home__lead">
          {treeSummary(tree.stats)}{" "}
          {savedText ? `Last saved ${savedText}; ` : ""}
          <span className={health === "success" ? undefined : "warning"}>
            {savedText ? phrase : phrase[0]!.toUpperCase() + phrase.slice(1)}
          </span>
          .
          {tree.privatized &&
            " This tree is privatized: living people are masked and it cannot be edited until privatizing is turned off."}
        </p>
        <section aria-labelledby="continue-title">
          <h2 id="continue-title">Continue with</h2>
          {people.length > 0 ? (
            <ul className="m-home__people">
              {people.map((person) => (
                <li key={person.id}>
                  <button type="button" className="link-button" onClick={() => onPerson?.(person.id)}>
                    {person.name}
                  </button>
                  <PersonYears id={person.id} revision={revision} />
                  {person.note && <span className="muted"> · {person.note}</span>}
                </li>
              ))}
            </ul>
          ) : tree.stats.persons > 0 ? (
            <p className="hint">
              No one opened yet.{" "}
              <button type="button" className="link-button" onClick={() => onFileAction("view-tree")}>
                Open the tree
              </button>
            </p>
          ) : (
            <p className="hint">
              No people yet.{" "}
              <button type="button" className="link-button" disabled={tree.privatized} onClick={() => onFileAction("person-add")}>
                Add the first person
              </button>
            </p>
          )}
        </section>
        <ResearchTasksView compact limit={5} revision={revision} onAllTasks={onAllTasks} onPerson={onPerson} onRecord={onRecord} />
        <ChangeLogList brief revision={revision} treePath={treePath} onPerson={onPerson} />
      </div>
      <aside className="m-home__side">
        <section aria-labelledby="this-tree-title">
          <h2 id="this-tree-title">This tree</h2>
          <ErrorBanner error={home.error ?? file.error ?? homeDetail.error} />
          <dl className="m-home__facts">
            <dt>File</dt>
            <dd title={folder ? `Tree folder: ${folder}` : undefined}>{file.data?.path ?? tree.path}</dd>
            <dt>Created</dt>
            <dd>{timeFromText(file.data?.created_at)}</dd>
            <dt>Saved</dt>
            <dd>
              {timeFromText(file.data?.modified_at)}
              {file.data ? ` · ${byteSize(file.data.size)}` : ""}
            </dd>
            <dt>Home person</dt>
            <dd>
              {homeDetail.data && homeId !== null ? (
                <>
                  <button
                    type="button"
                    className="link-button"
                    aria-label={`Go to the home person, ${personName(homeDetail.data)}`}
                    onClick={() => onPerson?.(homeId)}
                  >
                    {personName(homeDetail.data)}
                  </button>
                  <span className="muted"> {lifeYears(homeDetail.data)}</span>
                </>
              ) : (
                "—"
              )}{" "}
              <button type="button" className="link-button" onClick={homeDialog.open}>
                Change…
              </button>
            </dd>
          </dl>
        </section>
        <section aria-labelledby="backups-title">
          <h2 id="backups-title">Backups</h2>
          <ErrorBanner error={backups.error} />
          {status && <BackupLines status={status} health={health} />}
          <ul className="m-home__links">
            <li>
              <button type="button" className="link-button" disabled={action.busy} onClick={backUpNow}>
                Back up now
              </button>
            </li>
            {fileLink("backup", "Back up to a file…")}
            {fileLink("restore", "Restore…")}
            {newestBackup && (
              <li>
                <button type="button" className="link-button" onClick={showBackups}>
                  Show backups
                </button>
              </li>
            )}
          </ul>
        </section>
        <section aria-labelledby="file-title">
          <h2 id="file-title">File</h2>
          <ul className="m-home__links">
            {fileLink("save-as", "Save As…")}
            {fileLink("export", "Export GEDCOM…")}
            {fileLink("migrate", "Import…")}
            {fileLink("privatize", tree.privatized ? "Stop privatizing" : "Privatize file")}
            {fileLink("tree-browser", "Tree Browser…")}
            {fileLink("open", "Open another tree…")}
            {fileLink("new", "New tree…")}
            {fileLink("close", "Close")}
          </ul>
        </section>
      </aside>
      {homeDialog.dialog}
    </div>
  );
}
