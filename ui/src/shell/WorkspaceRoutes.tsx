// Which screen each workspace shows, and what the shell hands it: the Plan
// and Migration with or without a tree, the welcome without one, and the
// People, Sources, Places, Media, Publish and Research workspaces on the
// tree, each told the selected person and given the shell's ways to open
// people and records.
import type { TreeInfo } from "../api/windowTree";
import {
  MediaWorkspaceScreen,
  PlacesWorkspaceScreen,
  PlanScreen,
  ResearchTasksScreen,
  runFileAction,
  SourcesWorkspaceScreen,
} from "../chrome/screens";
import { WelcomePage } from "../chrome/WelcomePage";
import { EmptyState } from "../kit/EmptyState";
import type { RecentTree, ShellCommands } from "../menus/menuModel";
import { MigrationWorkspaceLazy } from "../migration/lazyMigration";
import type { ImportRequest } from "../migration/useMigration";
import { PeopleWorkspaceLazy, PersonProfileLazy } from "../people/workspace/lazyPeopleWorkspace";
import type { FactFocus } from "../people/profile/PersonProfile";
import { PublishWorkspaceLazy } from "../publish/lazyPublish";
import type { RecordRef, SourcesTarget } from "../sources/sourcesTarget";
import type { ResolvedTarget } from "../records/taskView";
import type { CoupleRequest } from "../persons/treeRecords";
import { WORKSPACE_LABELS, type WorkspaceId } from "./workspaces";

export interface WorkspaceProps {
  workspace: WorkspaceId;
  interfaceKind: "modern" | "classic";
  subview: "tree" | "person";
  tree: TreeInfo | null;
  revision: number;
  epoch: number;
  commands: ShellCommands;
  selectedId: number | null;
  personName: string | null;
  recentPeople: { id: number; name: string }[];
  recentTrees: RecentTree[];
  /** Opens a person: in the modern interface, on their profile. */
  onPerson: (id: number) => void;
  sourcesTarget: SourcesTarget;
  /** The media item and the place a link opened, each shown in its workspace. */
  openedMediaId: number | null;
  openedPlaceId: number | null;
  /** The fact a link asked the person's view to open. */
  factFocus: FactFocus | null;
  /** The couple a link asked to show beside its person. */
  coupleRequest: CoupleRequest | null;
  backupsRevision: number;
  /** Opens Sources on the evidence of a record. */
  onEvidence: (record: RecordRef, citation?: { id: number; sourceId: number | null }) => void;
  /** Selects a person where the user is, as a click in the tree does. */
  onSelectPerson: (id: number) => void;
  onOpenRecent: (path: string) => void;
  onChanged: () => void;
  /** The couple the person's screen shows, for Edit Relationship. */
  onSpouseShown: (relationshipId: number | null) => void;
  /** Opens the record a link names (Plan and research tasks). */
  onRecord: (resolved: ResolvedTarget) => void;
  /** The Research workspace shows every task, not only the selected person's. */
  allTasks: boolean;
  onAllTasks: () => void;
  /** Opens the edit dialog of the person's couple on show. */
  onEditRelationship: (relationshipId: number) => void;
  /** Opens the People workspace's tree view in a mode. */
  onOpenTree: (mode: "pedigree" | "descendants" | "fan") => void;
  /** The file the program was last asked to import, for the Migration workspace. */
  importRequest: ImportRequest | null;
}

// The workspace on show. Workspaces whose screens are not built yet show
// their name and the selected person.
export function Workspace(props: WorkspaceProps) {
  const { workspace, tree, commands } = props;
  if (workspace === "plan")
    return (
      <PlanScreen
        tree={tree}
        revision={props.revision}
        selectedPersonId={props.selectedId}
        personName={props.personName}
        recentPeople={props.recentPeople}
        backupsRevision={props.backupsRevision}
        onFileAction={runFileAction(commands)}
        onPerson={props.onPerson}
        onRecord={props.onRecord}
        onAllTasks={props.onAllTasks}
        onOpened={props.onChanged}
      />
    );
  if (workspace === "migration") return <MigrationWorkspaceLazy onOpened={props.onChanged} importRequest={props.importRequest} />;
  if (!tree)
    return props.interfaceKind === "modern" ? (
      <WelcomePage commands={commands} recentTrees={props.recentTrees} openRecent={props.onOpenRecent} />
    ) : (
      <EmptyState title="Open a family tree to begin">
        Use File → New or Open, or File → Import to bring in a GEDCOM or Family Tree Maker file.
      </EmptyState>
    );
  if (workspace === "research")
    return (
      <ResearchTasksScreen
        revision={props.revision}
        initialScope={props.allTasks ? "all" : undefined}
        personId={props.selectedId}
        personName={props.personName}
        onPerson={props.onPerson}
        onRecord={props.onRecord}
      />
    );
  // An empty tree has no one to profile: People shows its prompt for the first person instead.
  const hasPersons = (tree?.stats?.persons ?? 0) > 0;
  if (workspace === "people" && tree && props.interfaceKind === "modern" && props.subview === "person" && hasPersons)
    return (
      <PersonProfileLazy
        selectedId={props.selectedId}
        revision={props.revision}
        readOnly={Boolean(tree.privatized)}
        onSelect={props.onPerson}
        onShowTree={() => commands["view-tree"]?.run()}
        onChanged={props.onChanged}
        onFind={() => commands.find?.run()}
        onEvidence={props.onEvidence}
        shellCommands={{ historicalEvents: commands["historical-events"]?.run, tasks: commands.tasks?.run }}
        onEditPerson={commands["edit-person"] && !commands["edit-person"].disabled ? () => commands["edit-person"]!.run() : undefined}
        onEditRelationship={commands["edit-relationship"] && !commands["edit-relationship"].disabled ? props.onEditRelationship : undefined}
        onSpouseShown={props.onSpouseShown}
        initialSpouse={props.coupleRequest}
        focusFact={props.factFocus}
      />
    );
  if (workspace === "people" && tree)
    return (
      <PeopleWorkspaceLazy
        tree={tree}
        selectedId={props.selectedId}
        revision={props.revision}
        epoch={props.epoch}
        onSelect={props.onSelectPerson}
        onOpenPerson={props.onPerson}
        onChanged={props.onChanged}
        subview={props.subview}
        onSubview={(next) => commands[next === "person" ? "view-profile" : "view-tree"]?.run()}
        onEditPerson={commands["edit-person"] && !commands["edit-person"].disabled ? commands["edit-person"].run : undefined}
        onEditRelationship={commands["edit-relationship"] && !commands["edit-relationship"].disabled ? props.onEditRelationship : undefined}
        onAddPerson={commands["person-add"] && !commands["person-add"].disabled ? commands["person-add"].run : undefined}
        onSpouseShown={props.onSpouseShown}
        initialSpouse={props.coupleRequest}
        factFocus={props.factFocus}
        back={{ onClick: () => commands.back?.run(), disabled: commands.back?.disabled }}
        forward={{ onClick: () => commands.forward?.run(), disabled: commands.forward?.disabled }}
      />
    );
  if (workspace === "sources" && tree) {
    const { record, sourceId, citationId } = props.sourcesTarget;
    return (
      <SourcesWorkspaceScreen
        key={JSON.stringify(props.sourcesTarget)}
        initialSourceId={sourceId}
        initialCitationId={citationId}
        startRecord={record}
        revision={props.revision}
        onPerson={props.onPerson}
        onChanged={props.onChanged}
        onCommand={(name) => !commands[name]?.disabled && commands[name]?.run()}
      />
    );
  }
  if (workspace === "places" && tree)
    return (
      <PlacesWorkspaceScreen key={props.openedPlaceId ?? ""} initialId={props.openedPlaceId} revision={props.revision} onChanged={props.onChanged} onPerson={props.onPerson} />
    );
  if (workspace === "publish" && tree)
    return <PublishWorkspaceLazy selectedId={props.selectedId} onSelect={props.onSelectPerson} onOpenTree={props.onOpenTree} />;
  if (workspace === "media" && tree)
    return (
      <MediaWorkspaceScreen
        key={props.openedMediaId ?? ""}
        openItemId={props.openedMediaId}
        revision={props.revision}
        personId={props.selectedId}
        onChanged={props.onChanged}
        onPerson={props.onPerson}
      />
    );
  return (
    <div className="workspace-stub">
      <h1>{WORKSPACE_LABELS[workspace]}</h1>
      {props.personName && <p className="selected-person">{props.personName}</p>}
    </div>
  );
}
