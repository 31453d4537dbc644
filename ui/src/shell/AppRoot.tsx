// The window's application root: follows which tree the window shows, keeps
// the selected person and its history, chooses the workspace, and holds the
// state that the shell commands, the workspace on show and the shell's
// dialogs read and change, around the chrome of both interfaces. Each window
// runs its own copy; windows meet only through the back end and its events.
import { Suspense, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { backendAvailable } from "../api/bridge";
import {
  autoBackupTick,
  changeLog,
  checkForUpdates,
  clearRecentTrees,
  existingPersons,
  focusWindow,
  getPerson,
  historyDepth,
  homePerson,
  listPersons,
  listWindows,
  openTree,
  recentTrees as readRecentTrees,
  startupError,
  startupImport,
  uiSettingGet,
  uiSettingSet,
} from "../api/commands";
import { listenMenuCommand, listenOpenError, listenOpenImport, listenTreeChanged, listenWindowsChanged } from "../api/events";
import { useCommandAction } from "../api/hooks";
import { useSubscription } from "../api/useSubscription";
import { useWindowTree, windowTree, type TreeInfo } from "../api/windowTree";
import { MenuBar } from "../menus/MenuBar";
import { buildMenuModel, type OpenWindow, type RecentTree } from "../menus/menuModel";
import { detectPlatform } from "../kit/platform";
import { useNativeMenu } from "../menus/useNativeMenu";
import { runMenuCommand, useShortcuts } from "../menus/useShortcuts";
import { formatDate } from "../kit/dates";
import { preloadScreens } from "../kit/lazyScreen";
import { usePreferencesVersion } from "../prefs/hooks";
import { clearTreePreferences, getPreference, loadTreePreferences, loadUserPreferences } from "../prefs/store";
import { ErrorBanner } from "../kit/ErrorBanner";
import { PanelErrorBoundary } from "../kit/PanelErrorBoundary";
import { autoBackupStatusText, type BackupRecord } from "../treeFiles/planTexts";
import type { ResolvedTarget } from "../records/taskView";
import { storeLastView, validLastView } from "./lastView";
import { cleanHistory, EMPTY_HISTORY, pushHistory, type PersonHistory } from "./personHistory";
import { EditConfirmation, type ChangeEntry } from "./editConfirmation";
import { readRecentPeople, storeRecentPeople, type RecentPerson } from "./recentPeople";
import { ShellRefresher } from "./refresh";
import { shellCommandHandlers } from "./shellCommandHandlers";
import { buildShellCommands } from "./shellCommands";
import { ShellDialogs, type OpenDialog } from "./ShellDialogs";
import { StatusBar } from "./StatusBar";
import { birthText, coupleOnShow, personName, type CoupleRequest, type PersonDetail } from "../persons/treeRecords";
import type { ImportRequest } from "../migration/useMigration";
import { Workspace } from "./WorkspaceRoutes";
import { WorkspaceStrip } from "./WorkspaceStrip";
import { WORKSPACE_LABELS, type WorkspaceId } from "./workspaces";
import { LibraryHeader } from "../chrome/LibraryHeader";
import { ModernTopBar } from "../chrome/ModernTopBar";
import { useSourcesTarget } from "../sources/sourcesTarget";
import type { FactFocus } from "../people/profile/PersonProfile";
import { requestTreeViewMode } from "../charts/treeViewState";
import { clearPortraitCache } from "../persons/portraitThumbnails";
import { clearMediaCaches } from "../media/workspace/mediaFiles";
import { UPDATES_BUILT } from "../prefs/updateService";
import { forgetAutoLocations } from "../places/autoLocation";
import { resolveTheme } from "../theme/themes";
import "./shell.css";

const RECENT_PEOPLE_LIMIT = 12;
const LAST_VIEW_DELAY_MS = 400;
const BACKUP_TICK_MS = 60_000;

const ABOUT_TEXT =
  "Quorvel is desktop genealogy software that keeps each family tree in a file on your own computer.";

const birthDisplay = (detail: PersonDetail) => {
  const text = birthText(detail);
  return text ? formatDate(text) : null;
};

interface Selection {
  id: number;
  detail: PersonDetail | null;
}

export function AppRoot() {
  usePreferencesVersion();
  const interfaceKind = getPreference("general.interface");
  const density = getPreference("general.interfaceDensity");
  const theme = getPreference("general.theme");
  const platform = useMemo(() => detectPlatform(), []);

  const { tree, revision, epoch } = useWindowTree();
  const [workspace, setWorkspaceState] = useState<WorkspaceId>("plan");
  // The workspace waits for the first reading of the window's tree: a
  // window that starts with a tree would otherwise draw the Plan first,
  // loading its screens and asking its reads only to leave them for the
  // tree's workspace. The chrome is drawn meanwhile.
  const [treeRead, setTreeRead] = useState(!backendAvailable);
  const [subview, setSubviewState] = useState<"tree" | "person">("tree");
  const [selection, setSelectionState] = useState<Selection | null>(null);
  const [history, setHistoryState] = useState<PersonHistory>(EMPTY_HISTORY);
  const [recentPeople, setRecentPeopleState] = useState<RecentPerson[]>([]);
  const [depths, setDepths] = useState({ undo: 0, redo: 0 });
  const [status, setStatus] = useState<string | null>(null);
  const [recentTrees, setRecentTrees] = useState<RecentTree[]>([]);
  const [windows, setWindows] = useState<OpenWindow[]>([]);
  const [dialog, setDialog] = useState<OpenDialog | null>(null);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [library, setLibrary] = useState<"sources" | "places" | "media">("sources");
  const sources = useSourcesTarget(epoch);
  // The media item or place a link opened, and the fact a link asked the
  // profile to focus; both belong to the tree they were asked in.
  const [opened, setOpened] = useState<{ epoch: number; workspace: "media" | "places"; id: number } | null>(null);
  const [factFocus, setFactFocus] = useState<{ epoch: number; focus: FactFocus } | null>(null);
  const [coupleRequest, setCoupleRequest] = useState<{ epoch: number; couple: CoupleRequest } | null>(null);
  // Raised by the automatic backup, so the Plan's backup list shows the new one.
  const [backupsRevision, setBackupsRevision] = useState(0);
  // The Plan's "All tasks" opens the Research workspace on every task, as the Plan lists them.
  const [allTasks, setAllTasks] = useState(false);
  const openedId = (shown: "media" | "places") => (opened && opened.epoch === epoch && opened.workspace === shown ? opened.id : null);
  const action = useCommandAction();

  // What the asynchronous steps read: the values of the latest render.
  const selectionRef = useRef<number | null>(null);
  const historyRef = useRef<PersonHistory>(EMPTY_HISTORY);
  const recentRef = useRef<RecentPerson[]>([]);
  // The couple the People workspace or the profile shows for the selected person.
  const shownCouple = useRef<number | null>(null);
  const setShownCouple = useCallback((relationshipId: number | null) => {
    shownCouple.current = relationshipId;
  }, []);
  const navigations = useRef(0);
  const selections = useRef(0);
  const restoring = useRef(false);

  const currentEpoch = () => windowTree.getState().epoch;
  const setHistory = (next: PersonHistory) => {
    historyRef.current = next;
    setHistoryState(next);
  };
  const setRecentPeople = (change: (people: RecentPerson[]) => RecentPerson[]) => {
    recentRef.current = change(recentRef.current);
    setRecentPeopleState(recentRef.current);
    const shown = windowTree.getState().tree;
    if (shown) storeRecentPeople(shown.tree_id, recentRef.current);
  };
  const setSelection = (next: Selection | null) => {
    selectionRef.current = next?.id ?? null;
    setSelectionState(next);
  };

  // --- selecting persons ---------------------------------------------------

  const selectPerson = (id: number, how: { fromHistory?: boolean; automatic?: boolean } = {}) => {
    if (!how.fromHistory) setHistory(pushHistory(historyRef.current, id));
    if (!how.automatic) navigations.current += 1;
    const number = ++selections.current;
    const epochAtStart = currentEpoch();
    setSelection({ id, detail: null });
    getPerson({ id }).then(
      (answer) => {
        if (number !== selections.current || currentEpoch() !== epochAtStart) return;
        const detail = answer as PersonDetail;
        setSelection({ id, detail });
        const name = personName(detail);
        setRecentPeople((people) =>
          [{ id, name }, ...people.filter((person) => person.id !== id)].slice(0, RECENT_PEOPLE_LIMIT),
        );
      },
      (failure: unknown) => {
        if (number === selections.current) setStatus(String(failure));
      },
    );
  };

  const clearSelection = () => {
    selections.current += 1;
    setSelection(null);
    setHistory(EMPTY_HISTORY);
  };

  // Persons that no longer exist (deleted, merged away, an added person
  // undone) leave the history and the recent people. When the selected
  // person is among them, the entry now at the history's position is
  // selected, else the home person. Reads only refs, so the refresher may
  // call it from any render.
  const dropGonePersons = (selectionLost: boolean) => {
    const before = historyRef.current;
    const selected = selectionRef.current;
    const ids = [...new Set([...before.ids, ...recentRef.current.map((person) => person.id), ...(selected === null ? [] : [selected])])];
    if (!windowTree.getState().tree || ids.length === 0) return;
    const epochAtStart = currentEpoch();
    const selectionsAtStart = selections.current;
    existingPersons({ ids }).then(
      (answer) => {
        if (currentEpoch() !== epochAtStart) return;
        const existing = new Set(answer as number[]);
        setRecentPeople((people) => people.filter((person) => existing.has(person.id)));
        if (historyRef.current !== before) return;
        const cleaned = cleanHistory(before, (id) => existing.has(id));
        setHistory(cleaned);
        if (selected === null || existing.has(selected) || selections.current !== selectionsAtStart) return;
        const next = cleaned.ids[cleaned.position];
        if (next !== undefined) {
          selectPerson(next, { fromHistory: true, automatic: true });
          return;
        }
        selections.current += 1;
        setSelection(null);
        const clearedAt = selections.current;
        homePerson().then(
          (home) => {
            if (typeof home === "number" && home !== selected && selections.current === clearedAt && currentEpoch() === epochAtStart)
              selectPerson(home, { automatic: true });
          },
          () => {},
        );
      },
      () => {
        if (selectionLost && selections.current === selectionsAtStart && currentEpoch() === epochAtStart) clearSelection();
      },
    );
  };

  // --- the tree on show ----------------------------------------------------

  const restoreView = async (info: TreeInfo) => {
    const preference = getPreference("general.defaultWorkspace");
    // A tree the Migration workspace just opened leaves it on show: its
    // report and warnings are what the user is waiting for.
    const goTo = (next: WorkspaceId) => setWorkspaceState((current) => (current === "migration" ? current : next));
    // An empty tree too starts on its opening workspace, where the prompt to
    // add the first person is, never on the workspace of the tree before.
    goTo(preference === "last" ? "people" : preference);
    if (info.stats.persons < 1) return;
    const navigationsAtStart = navigations.current;
    const selectionsAtStart = selections.current;
    const epochAtStart = currentEpoch();
    restoring.current = true;
    const current = () => currentEpoch() === epochAtStart && selections.current === selectionsAtStart;
    try {
      const last = await validLastView(info);
      if (!current()) return;
      if (last) {
        if (navigations.current === navigationsAtStart && preference === "last") goTo(last.workspace);
        selectPerson(last.personId, { automatic: true });
        return;
      }
      const home = await homePerson().catch(() => null);
      if (!current()) return;
      if (typeof home === "number") {
        selectPerson(home, { automatic: true });
        return;
      }
      const first = (await listPersons({ query: "", limit: 1, offset: 0 }).catch(() => [])) as { id: number }[];
      if (current() && first[0]) selectPerson(first[0].id, { automatic: true });
    } finally {
      restoring.current = false;
    }
  };

  // Another tree (or none) is on show: the tracker has raised the epoch and
  // the revision; the shell starts the window over for it.
  const treeSwitched = (next: TreeInfo | null) => {
    // Known as soon as it is read: its workspace need not wait for the
    // rest of the first refresh.
    setTreeRead(true);
    setStatus(next ? `Opened ${next.path}` : "Tree closed");
    clearSelection();
    setDialog(null);
    setDepths({ undo: 0, redo: 0 });
    // The people of the tree left behind go; those of this tree come back.
    setRecentPeople(() => (next ? readRecentPeople(next.tree_id) : []));
    // Pictures of the tree left behind are not kept for the next one.
    clearMediaCaches();
    clearPortraitCache();
    // Place ids and guesses of the tree left behind name other places in the next.
    forgetAutoLocations();
    // Where the log of the tree now on show stands: its old entries are no news.
    edits.current?.forget();
    void edits.current?.check();
    const epochAtStart = currentEpoch();
    if (next) {
      void loadTreePreferences();
      void restoreView(next);
      uiSettingGet({ name: "view.people_subview" }).then(
        (stored) => {
          if (currentEpoch() === epochAtStart && (stored === "tree" || stored === "person")) setSubviewState(stored);
        },
        () => {},
      );
    } else {
      clearTreePreferences();
    }
  };

  // The dialogs' code comes while the page is idle, so each opens at once with its command.
  useEffect(() => preloadScreens(), []);

  const switchedRef = useRef(treeSwitched);
  switchedRef.current = treeSwitched;
  useEffect(() => {
    let seen = currentEpoch();
    return windowTree.subscribe(() => {
      const { tree: next, epoch: now } = windowTree.getState();
      if (now === seen) return;
      seen = now;
      switchedRef.current(next);
    });
  }, []);

  const refresher = useRef<ShellRefresher | null>(null);
  refresher.current ??= new ShellRefresher(
    windowTree,
    {
      historyDepth: () => historyDepth() as Promise<[number, number]>,
      getPerson: (id) => getPerson({ id }) as Promise<PersonDetail>,
    },
    {
      selectedPerson: () => selectionRef.current,
      personReread: (detail) => setSelection({ id: detail.id, detail }),
      selectionLost: () => dropGonePersons(true),
      setDepths: (undo, redo) => setDepths({ undo, redo }),
    },
  );
  const edits = useRef<EditConfirmation | null>(null);
  edits.current ??= new EditConfirmation(() => changeLog({ limit: 1, offset: 0 }) as Promise<ChangeEntry[]>);
  // An action that saved and says what it did (a task added, names
  // converted) gives its words to the refresh: they show at once, and the
  // look that finds its save keeps them in place of the change log's
  // plainer "Saved: …".
  const refresh = useCallback(async (words?: string) => {
    if (words) {
      edits.current?.said(words);
      setStatus(words);
    }
    const epochAtStart = currentEpoch();
    const outcome = await refresher.current?.refresh();
    if (outcome !== "same" && outcome !== "switched") return;
    const text = await edits.current?.check();
    if (text && currentEpoch() === epochAtStart) setStatus(text);
  }, []);

  // --- start of the window -------------------------------------------------

  const loadRecentTrees = useCallback(() => {
    readRecentTrees().then(
      (list) => setRecentTrees(list as RecentTree[]),
      () => {},
    );
  }, []);
  const loadWindows = useCallback(() => {
    listWindows().then(
      (list) => setWindows(list as OpenWindow[]),
      () => {},
    );
  }, []);
  const askStartupError = () =>
    startupError().then(
      (text) => typeof text === "string" && text && setStatus(text),
      () => {},
    );

  useSubscription(listenTreeChanged, () => void refresh());
  useSubscription(listenOpenError, () => void askStartupError());
  useSubscription(listenWindowsChanged, loadWindows);

  useEffect(() => {
    if (!backendAvailable) return;
    void refresh().finally(() => {
      setTreeRead(true);
      document.body.dataset.ready = "true";
    });
    void askStartupError();
    const navigationsAtStart = navigations.current;
    loadUserPreferences().then(
      () => {
        const epochAtStart = currentEpoch();
        if (!windowTree.getState().tree || navigations.current !== navigationsAtStart) return;
        const preference = getPreference("general.defaultWorkspace");
        if (preference !== "last") {
          setWorkspaceState(preference);
          return;
        }
        void validLastView(windowTree.getState().tree).then((last) => {
          if (last && navigations.current === navigationsAtStart && currentEpoch() === epochAtStart)
            setWorkspaceState(last.workspace);
        });
      },
      () => {},
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps -- Runs once, when the root mounts.
  }, []);

  useEffect(() => {
    if (backendAvailable) loadRecentTrees();
  }, [tree?.path, loadRecentTrees]);

  useEffect(() => {
    if (backendAvailable) loadWindows();
  }, [tree?.path, tree?.name, tree?.privatized, loadWindows]);

  // The workspace and person of this tree, written a moment after they settle.
  useEffect(() => {
    const epochAtStart = currentEpoch();
    const id = selection?.id;
    if (!tree || id === undefined || workspace === "migration" || restoring.current) return;
    const timer = setTimeout(() => {
      if (currentEpoch() !== epochAtStart) return;
      storeLastView({ workspace, personId: id });
    }, LAST_VIEW_DELAY_MS);
    return () => clearTimeout(timer);
  }, [workspace, selection?.id, tree]);

  // Persons deleted meanwhile leave the history and the recent people.
  useEffect(() => {
    if (tree) dropGonePersons(false);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- The revision is the signal; the lists are read from refs.
  }, [revision, tree]);

  const treePath = tree?.path;
  useEffect(() => {
    if (treePath === undefined) return;
    const timer = setInterval(() => {
      autoBackupTick().then(
        (answer) => {
          if (!answer || typeof answer !== "object") return;
          setStatus(autoBackupStatusText(answer as BackupRecord));
          setBackupsRevision((count) => count + 1);
        },
        () => {},
      );
    }, BACKUP_TICK_MS);
    return () => clearInterval(timer);
  }, [treePath, setStatus]);

  // --- shell commands ------------------------------------------------------

  const goTo = (next: WorkspaceId) => {
    navigations.current += 1;
    if (next === "sources" || next === "places" || next === "media") setLibrary(next);
    sources.forgetOpened();
    setOpened(null);
    setAllTasks(false);
    setWorkspaceState(next);
  };

  // A GEDCOM file the program was started with, or handed by a later start,
  // opens the import with that file: Migration's Import a tree, previewing it.
  const [importRequest, setImportRequest] = useState<ImportRequest | null>(null);
  const askStartupImport = () =>
    startupImport().then(
      (path) => {
        if (typeof path !== "string" || !path) return;
        goTo("migration");
        setImportRequest((last) => ({ path, number: (last?.number ?? 0) + 1 }));
      },
      () => {},
    );
  useSubscription(listenOpenImport, () => void askStartupImport());
  useEffect(() => {
    if (backendAvailable) void askStartupImport();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- Runs once, when the root mounts.
  }, []);

  const setSubview = (next: "tree" | "person") => {
    setSubviewState(next);
    if (windowTree.getState().tree) uiSettingSet({ name: "view.people_subview", value: next }).catch(() => {});
  };

  const openPerson = (id: number) => {
    if (!windowTree.getState().tree) return;
    selectPerson(id);
    setFactFocus(null);
    setCoupleRequest(null);
    if (interfaceKind === "modern") setSubview("person");
    goTo("people");
  };

  const openCitation = (citationId: number | null, sourceId: number | null) => {
    goTo("sources");
    sources.openCitation(citationId, sourceId);
  };
  const openSource = (id: number) => openCitation(null, id);
  const openInWorkspace = (shown: "media" | "places", id: number) => {
    goTo(shown);
    setOpened({ epoch: currentEpoch(), workspace: shown, id });
  };

  // A record a link names, as the back end resolved it: each kind opens
  // where it lives; a gone record, or one without the id it needs, opens nothing.
  const openRecord = (resolved: ResolvedTarget) => {
    if (!resolved.exists) return;
    const { kind, id } = resolved.target;
    if (kind === "person") openPerson(id);
    else if (kind === "fact" && resolved.person_id !== null) {
      openPerson(resolved.person_id);
      setSubview("person");
      setFactFocus({ epoch: currentEpoch(), focus: { personId: resolved.person_id, factId: id } });
    } else if (kind === "relationship" && resolved.person_id !== null) {
      openPerson(resolved.person_id);
      setCoupleRequest({ epoch: currentEpoch(), couple: { personId: resolved.person_id, relationshipId: id } });
    }
    else if (kind === "master_source") openSource(id);
    else if (kind === "citation" && resolved.source_id !== null) openCitation(id, resolved.source_id);
    else if (kind === "repository") setDialog({ kind: "manage-repositories", repositoryId: id });
    else if (kind === "media_item" || kind === "place") openInWorkspace(kind === "media_item" ? "media" : "places", id);
  };

  const moveInHistory = (step: number) => {
    const { ids, position } = historyRef.current;
    const target = ids[position + step];
    if (target === undefined) return;
    setHistory({ ids, position: position + step });
    selectPerson(target, { fromHistory: true });
  };

  // The couple beside the selected person, as Edit Relationship opens it.
  const coupleShown = () => (selection?.detail ? coupleOnShow(selection.detail, shownCouple.current) : null);

  const commands = buildShellCommands(
    {
      busy: action.busy,
      hasTree: tree !== null,
      privatized: tree?.privatized ?? false,
      backendAvailable,
      interfaceKind,
      selectedPerson: selection?.id ?? null,
      coupleOnShow: coupleShown(),
      depths,
      canGoBack: history.position > 0,
      canGoForward: history.position >= 0 && history.position < history.ids.length - 1,
    },
    shellCommandHandlers({
      action,
      refresh,
      setStatus,
      openDialog: setDialog,
      goTo,
      showWorkspace: setWorkspaceState,
      setSubview,
      moveInHistory,
      library,
      openPalette: () => setPaletteOpen(true),
      coupleShown,
    }),
  );

  const openRecentTree = (path: string) =>
    void action
      .run(() => openTree({ path }))
      .finally(loadRecentTrees)
      .then(() => refresh());

  const menus = buildMenuModel({
    commands,
    platform,
    interfaceKind,
    density,
    theme,
    privatized: tree?.privatized ?? false,
    backendAvailable,
    updates: UPDATES_BUILT,
    recentTrees,
    windows,
    openRecent: openRecentTree,
    clearRecent: () => void clearRecentTrees().catch(() => {}).finally(loadRecentTrees),
    focusWindow: (label) => void focusWindow({ label }).catch(() => {}),
    about: () => setStatus(ABOUT_TEXT),
    privacy: () => setDialog({ kind: "privacy" }),
    checkForUpdates: () => void checkForUpdates().catch(() => {}),
  });

  const nativeMenuInUse = useNativeMenu(menus, backendAvailable);
  useShortcuts(commands, platform, nativeMenuInUse);
  useSubscription(listenMenuCommand, (id: string) => runMenuCommand(menus, id));

  // --- the page ------------------------------------------------------------

  const closeDialog = () => setDialog(null);
  const detail = selection?.detail ?? null;
  const label = WORKSPACE_LABELS[workspace];

  return (
    <div className="app-root">
      {interfaceKind === "modern" ? (
        <ModernTopBar
          workspace={workspace}
          subview={subview}
          personName={detail ? personName(detail) : null}
          tree={tree}
          treeKnown={treeRead}
          themeBase={resolveTheme(theme).base}
          theme={theme}
          commands={commands}
          menus={menus}
          menuBar={nativeMenuInUse ? null : <MenuBar menus={menus} />}
          platform={platform}
          paletteOpen={paletteOpen}
          onPaletteOpen={setPaletteOpen}
          onPerson={openPerson}
        />
      ) : (
        <>
          {!nativeMenuInUse && <MenuBar menus={menus} />}
          <WorkspaceStrip tree={tree} treeKnown={treeRead} workspace={workspace} commands={commands} />
        </>
      )}
      <section
        className="workspace"
        aria-label={`${label} workspace`}
        data-workspace={interfaceKind === "modern" ? workspace : undefined}
      >
        {interfaceKind === "modern" && tree && (workspace === "sources" || workspace === "places" || workspace === "media") && (
          <LibraryHeader workspace={workspace} commands={commands} counts={tree.stats} />
        )}
        {interfaceKind === "modern" && workspace === "research" && <h1 className="page-head">Research tasks</h1>}
        {interfaceKind === "modern" && workspace === "migration" && <h1 className="page-head">Import a tree</h1>}
        {!backendAvailable && (
          <p className="notice">Desktop backend unavailable. Open Quorvel to work with local family trees.</p>
        )}
        <ErrorBanner error={action.error} onDismiss={action.clearError} />
        <PanelErrorBoundary label={`The ${label} workspace`} resetKey={`${epoch}-${workspace}-${subview}-${selection?.id ?? ""}`}>
        <Suspense
          // A tree switch rebuilds the workspaces, except Migration: it holds
          // no tree's data, and the tree it opens must not wipe its report.
          // Each workspace has a boundary of its own: one boundary for all
          // would keep the workspace left behind, hidden, while the next
          // one's screen loads, and a workspace shown again before that load
          // is done would come back with its old view and its old reads.
          key={workspace === "migration" ? workspace : `${epoch}-${workspace}`}
          fallback={null}
        >
          {treeRead && (
            <Workspace
              workspace={workspace}
              interfaceKind={interfaceKind}
              subview={subview}
              tree={tree}
              revision={revision}
              epoch={epoch}
              commands={commands}
              selectedId={selection?.id ?? null}
              personName={detail ? personName(detail) : null}
              recentPeople={recentPeople}
              recentTrees={recentTrees}
              onPerson={openPerson}
              sourcesTarget={sources.target}
              openedMediaId={openedId("media")}
              openedPlaceId={openedId("places")}
              factFocus={factFocus && factFocus.epoch === epoch ? factFocus.focus : null}
              coupleRequest={coupleRequest && coupleRequest.epoch === epoch ? coupleRequest.couple : null}
              backupsRevision={backupsRevision}
              onEvidence={(record, citation) => {
                goTo("sources");
                sources.showEvidence(record, citation);
              }}
              onSelectPerson={(id) => selectPerson(id)}
              onOpenRecent={openRecentTree}
              onChanged={() => void refresh()}
              onEditRelationship={(relationshipId) => setDialog({ kind: "edit-relationship", relationshipId })}
              onRecord={openRecord}
              allTasks={allTasks}
              onAllTasks={() => {
                goTo("research");
                setAllTasks(true);
              }}
              onSpouseShown={setShownCouple}
              onOpenTree={(mode) => {
                requestTreeViewMode(mode);
                setSubview("tree");
                goTo("people");
              }}
              importRequest={importRequest}
            />
          )}
        </Suspense>
        </PanelErrorBoundary>
      </section>
      <StatusBar
        interfaceKind={interfaceKind}
        platform={platform}
        busy={action.busy}
        message={status}
        tree={tree}
        depths={depths}
        commands={commands}
        person={detail ? { name: personName(detail), birth: birthDisplay(detail) } : null}
        onOpenPerson={() => selection && openPerson(selection.id)}
      />
      <ShellDialogs
        dialog={dialog}
        tree={tree}
        revision={revision}
        epoch={epoch}
        selectedId={selection?.id ?? null}
        selectedDetail={detail}
        commands={commands}
        onClose={closeDialog}
        onOpen={setDialog}
        onChanged={() => void refresh()}
        onSaid={(words) => void refresh(words)}
        onStatus={setStatus}
        onPerson={openPerson}
        onSelectPerson={(id) => selectPerson(id)}
        onGoTo={goTo}
        onSource={openSource}
        onPlace={(id) => openInWorkspace("places", id)}
        onCitation={openCitation}
        onRecentChanged={loadRecentTrees}
      />
    </div>
  );
}
