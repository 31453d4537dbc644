// The People workspace's tree subview: the People index, the on-screen tree
// and the family of the selected person. The classic form lays them out as
// resizable panes; the modern form is a tree stage with the index in a
// drawer and a floating summary card. The workspace owns what outlives a
// pane: the shown spouse, bookmarks, visits, the home person and the delete.
import { useEffect, useEffectEvent, useRef, useState } from "react";
import { useCommandAction, useCommandQuery } from "../../api/hooks";
import { formatDate } from "../../kit/dates";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { focusWhenShown } from "../../kit/focusWhenShown";
import { Icon } from "../../kit/Icon";
import { MenuButton } from "../../kit/MenuButton";
import { SubNav, type SubNavStep } from "../../kit/SubNav";
import { useIsModernInterface } from "../../kit/interface";
import { readLocal, writeLocal } from "../../prefs/localStore";
import { FindDuplicatesDialog } from "../duplicates/FindDuplicatesDialog";
import { DEFAULT_INDEX_VIEW, PeopleIndex, type IndexView } from "../index/PeopleIndex";
import type { IndexIdFilter } from "../../persons/personTypes";
import { preferredNameOf, vitalSummary } from "../../persons/personDisplay";
import { TreeView } from "../treeview/TreeView";
import { PortraitControl } from "../../portraits/PortraitControl";
import { AddRelativeControl, PersonEditing, PersonSubview } from "../../editors/person/PersonEditing";
import type { EditedPerson } from "../../editors/person/editedPerson";
import type { SupportTab } from "../../editors/person/ClassicPersonView";
import { IndexFilterControls } from "../../filters/IndexFilterControls";
import { ColorCodingButton } from "./ColorCodingButton";
import { useColorMarks } from "./colourMarks";
import { deleteConfirmedPerson } from "./deletePerson";
import { DeletePersonDialog } from "./DeletePersonDialog";
import { FamilyNavigation } from "./FamilyNavigation";
import { FamilyPane } from "./FamilyPane";
import { useHomeRelation } from "../../persons/homeRelation";
import { usePeopleLists, type PeopleLists } from "../../persons/peopleLists";
import { useRelativeAdding } from "./relativeAdding";
import { briefFacts, childrenLine, detailName, shownFamily, type ShownFamily, type WorkspaceDetail } from "./personDetail";
import { DeckLayout, SplitLayout } from "../../kit/ResizableLayout";
import { SpouseOrderDialog } from "./SpouseOrderDialog";
import { summaryCorner, type SummaryCorner } from "./summaryCorner";
import { AddRelativeMenu } from "../../editors/relatives/AddRelativeMenu";
import type { RelativeRole } from "../../editors/relatives/attachRequest";
import { CustomizeViewDialog } from "../../editors/facts/CustomizeViewDialog";
import { useQuickEditorView } from "../../editors/facts/useQuickEditorView";
import { NewPersonCard } from "../../editors/person/NewPersonCard";
import type { FactFocus } from "../profile/PersonProfile";
import type { CoupleRequest } from "../../persons/treeRecords";
import "./people.css";

export interface PeopleTreeInfo {
  path: string;
  privatized?: boolean;
  stats?: { persons?: number };
}

export interface PeopleWorkspaceProps {
  tree: PeopleTreeInfo;
  selectedId: number | null;
  revision: number;
  /** The shell's request to select again; the shown spouse starts over with it. */
  epoch: number;
  onSelect: (id: number) => void;
  /** After a change made here, so the shell can refresh what it shows. */
  onChanged: () => void;
  /** The couple shown for the selected person, null for the first one. */
  onSpouseShown?: (relationshipId: number | null) => void;
  /** After the selected person was deleted; else `onCleared`. */
  onDeleted?: (id: number) => void;
  onCleared?: () => void;
  /** Opens the person's full view. */
  onOpenPerson?: (id: number) => void;
  /** The subview the shell shows, and the way to change it. */
  subview?: "tree" | "person";
  onSubview?: (next: "tree" | "person") => void;
  /** Opens the Edit Person dialog for the selected person, where the shell has one. */
  onEditPerson?: () => void;
  /** The shell's way to add a person unrelated to anyone, where it has one. */
  onAddPerson?: () => void;
  /** Opens the edit dialog of a couple, where the shell has one. */
  onEditRelationship?: (relationshipId: number) => void;
  /** The shell's steps through the visited persons, shown in the classic tab bar. */
  back?: SubNavStep;
  forward?: SubNavStep;
  /** A couple to show when its person is selected. */
  initialSpouse?: CoupleRequest | null;
  /** A fact the classic person view opens on when its person is shown. */
  factFocus?: FactFocus | null;
}

const TREE_COLUMNS = [
  { label: "index", min: 200, size: 295, max: 480 },
  { label: "family tree", min: 300 },
  { label: "person editor", min: 280, size: 382, max: 560 },
];
const DRAWER_KEY = "quorvel-modern-tree-drawer";
const NARROW_QUERY = "(max-width: 900px)";

function isNarrow(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia(NARROW_QUERY).matches;
}

export function PeopleWorkspace(props: PeopleWorkspaceProps) {
  const { tree, selectedId, revision } = props;
  const modern = useIsModernInterface();
  const readOnly = Boolean(tree.privatized);
  const lists = usePeopleLists(revision);
  const colorMarks = useColorMarks(revision);
  const [indexView, setIndexView] = useState<IndexView>(DEFAULT_INDEX_VIEW);
  const [indexFilter, setIndexFilter] = useState<IndexIdFilter | null>(null);
  const [spouseRel, setSpouseRel] = useState<number | null>(null);
  const [enlarged, setEnlarged] = useState(false);
  const [dialog, setDialog] = useState<"duplicates" | "delete" | "spouse-order" | null>(null);
  const [personTab, setPersonTab] = useState<SupportTab>("notes");
  const [spouseOrderFor, setSpouseOrderFor] = useState<number | null>(null);
  const emptyTree = tree.stats?.persons === 0;
  // The classic interface meets an empty tree with the New person card open.
  const [newPerson, setNewPerson] = useState(() => emptyTree && !modern);
  const showSubview = (next: "tree" | "person") => {
    if (next === "person") setIndexView(DEFAULT_INDEX_VIEW);
    props.onSubview?.(next);
  };
  // The control that asked for the person's view is gone with the tree: the
  // keyboard goes on to the facts, or to the tab of the attachments asked for.
  const openPersonView = (tab: SupportTab | "facts") => {
    showSubview("person");
    focusWhenShown([
      tab === "facts" ? ".classic-person-view .facts-grid tr[tabindex]" : '.classic-person-view .person-support [role="tab"][aria-selected="true"]',
      ".m-profile",
    ]);
  };
  const action = useCommandAction();

  const detailQuery = useCommandQuery<WorkspaceDetail>("get_person", { id: selectedId ?? 0 }, revision, selectedId !== null);
  const detail = detailQuery.data?.id === selectedId ? detailQuery.data : null;
  const name = detail ? detailName(detail) : "";
  const family = detail ? shownFamily(detail, spouseRel) : null;

  // A new selection or the shell's request shows the remembered couple, else
  // the first spouse again; a shown detail is a visit.
  const rememberedCouple = useRef<number | null>(null);
  // The classic family pane beside the tree prints under the chart.
  const familyShown = useRef<HTMLDivElement>(null);
  const { initialSpouse } = props;
  useEffect(() => {
    const requested = initialSpouse?.personId === selectedId ? initialSpouse.relationshipId : null;
    setSpouseRel(rememberedCouple.current ?? requested);
    rememberedCouple.current = null;
  }, [selectedId, props.epoch, initialSpouse]);
  const goToCouple = (personId: number, relationshipId: number) => {
    if (personId === selectedId) setSpouseRel(relationshipId);
    else {
      rememberedCouple.current = relationshipId;
      props.onSelect(personId);
    }
  };
  // A couple that appears for the person on show, a spouse just added from
  // wherever, is the couple shown: the new spouse is drawn and can be worked on.
  const knownCouples = useRef<{ personId: number; ids: Set<number> } | null>(null);
  useEffect(() => {
    if (!detail) return;
    const known = knownCouples.current;
    knownCouples.current = { personId: detail.id, ids: new Set(detail.spouses.map((spouse) => spouse.relationship_id)) };
    if (known?.personId !== detail.id) return;
    const added = detail.spouses.find((spouse) => !known.ids.has(spouse.relationship_id));
    if (added) setSpouseRel(added.relationship_id);
  }, [detail]);
  const { onSpouseShown } = props;
  useEffect(() => onSpouseShown?.(spouseRel), [spouseRel, onSpouseShown]);
  const { visit } = lists;
  useEffect(() => {
    if (detail) visit({ id: detail.id, name: detailName(detail) });
  }, [detail, visit]);

  const changed = () => props.onChanged();
  const adding = useRelativeAdding({ selectedId, detail, detailError: detailQuery.error, readOnly, onSelect: props.onSelect, onChanged: changed });
  const confirmDelete = async () => {
    if (selectedId === null) return;
    setDialog(null);
    const done = await action.run(async () => {
      await deleteConfirmedPerson(selectedId);
      return true;
    });
    if (!done) return;
    if (props.onDeleted) props.onDeleted(selectedId);
    else props.onCleared?.();
    changed();
  };

  const personMenu = detail && (
    <MoreActions
      id={detail.id}
      name={name}
      lists={lists}
      readOnly={readOnly}
      busy={action.busy}
      revision={revision}
      run={(task) => void action.run(task)}
      onEditPerson={props.onEditPerson}
      onDelete={() => setDialog("delete")}
      onChanged={changed}
    />
  );
  const indexProps = {
    personCount: tree.stats?.persons ?? null,
    filter: indexFilter,
    selectedId,
    revision,
    homeId: lists.homeId,
    colorMarks,
    bookmarks: lists.bookmarks,
    history: lists.history,
    onSelect: props.onSelect,
    // Modern opens the profile; classic shows the person's own view.
    onOpen: modern ? props.onOpenPerson : () => openPersonView("facts"),
    onDuplicates: () => setDialog("duplicates"),
    view: indexView,
    onViewChange: setIndexView,
  };
  const treeProps = {
    personId: selectedId,
    detail,
    spouseRel,
    reloadKey: revision,
    onSelect: props.onSelect,
    homeId: lists.homeId,
    treeKey: tree.path,
    colorMarks,
    enlarged,
    onToggleEnlarge: () => setEnlarged(!enlarged),
    onOpenPerson: props.onOpenPerson,
    ...adding.hooks,
  };
  const familyPane = (
    <FamilyPane
      detail={detail}
      personName={name}
      family={family}
      spouseRel={spouseRel}
      revision={revision}
      readOnly={readOnly}
      busy={action.busy}
      onSelect={props.onSelect}
      onGoToCouple={goToCouple}
      onAdd={(role, forId) => adding.ask(role, forId)}
      onSpouseOrder={(personId) => {
        setSpouseOrderFor(personId);
        setDialog("spouse-order");
      }}
      onEditRelationship={props.onEditRelationship}
      run={(call) => void action.run(call.then(changed))}
    />
  );
  const editingProps = { detail, spouseRel, revision, readOnly, onChanged: changed, onSelect: props.onSelect };
  const personEditing = (
    <PersonEditing
      {...editingProps}
      lists={lists}
      onEditPerson={props.onEditPerson}
      addMenu={modern}
      onAddUnrelated={props.onAddPerson}
      onOpenPersonView={(tab) => {
        setPersonTab(tab === "facts" ? "notes" : tab);
        openPersonView(tab);
      }}
    />
  );
  const colourCoding = (
    <>
      <ColorCodingButton personId={selectedId} personName={name} revision={revision} onChanged={changed} disabled={readOnly} />
      <IndexFilterControls treePath={tree.path} revision={revision} readOnly={readOnly} onChanged={changed} onFilter={setIndexFilter} />
    </>
  );

  return (
    <div className={modern ? "people-workspace modern" : "people-workspace classic"}>
      <ErrorBanner error={action.error ?? detailQuery.error} onDismiss={action.clearError} />
      {emptyTree ? (
        modern ? (
          <div className="people-empty">
            <p>This tree has no people yet.</p>
            <button type="button" className="primary" disabled={readOnly} onClick={() => setNewPerson(true)}>
              Add the first person
            </button>
          </div>
        ) : (
          !newPerson && (
            <div className="people-empty-tools" role="toolbar" aria-label="Empty tree">
              <button type="button" disabled={readOnly} onClick={() => setNewPerson(true)}>
                Add first person…
              </button>
            </div>
          )
        )
      ) : modern ? (
        <ModernStage
          indexProps={indexProps}
          treeProps={treeProps}
          detail={detail}
          name={name}
          family={family}
          enlarged={enlarged}
          colourCoding={colourCoding}
          personMenu={personMenu}
          personEditing={personEditing}
          familyPane={familyPane}
          onAddRelative={(role) => {
            if (role !== "unrelated") {
              if (detail) adding.ask(role, detail.id);
            } else if (props.onAddPerson) props.onAddPerson();
            else setNewPerson(true);
          }}
          readOnly={readOnly}
          homeId={lists.homeId}
          onSelect={props.onSelect}
          onChanged={changed}
          onOpenPerson={props.onOpenPerson}
        />
      ) : (
        <>
          <SubNav
            label="People views"
            back={props.back}
            forward={props.forward}
            tabs={[
              { id: "tree", label: "Tree" },
              { id: "person", label: "Person" },
            ]}
            active={props.subview ?? "tree"}
            onTab={(id) => showSubview(id === "person" ? "person" : "tree")}
            center={
              props.subview === "person" &&
              detail && (
                <FamilyNavigation
                  detail={detail}
                  name={name}
                  spouseRel={spouseRel}
                  readOnly={readOnly}
                  onSelect={props.onSelect}
                  onShowSpouse={setSpouseRel}
                  onAdd={(role) => adding.ask(role, detail.id)}
                  onSpouseOrder={() => setDialog("spouse-order")}
                />
              )
            }
            actions={
              <>
                {props.subview !== "person" && colourCoding}
                <AddRelativeControl
                  person={detail as EditedPerson | null}
                  readOnly={readOnly}
                  onAddUnrelated={props.onAddPerson}
                  onCreated={(id) => {
                    changed();
                    if (id !== selectedId) props.onSelect(id);
                  }}
                />
                <button
                  type="button"
                  title="Delete person"
                  disabled={selectedId === null || readOnly || action.busy}
                  onClick={() => setDialog("delete")}
                >
                  Delete
                </button>
                <button type="button" onClick={() => window.print()}>
                  Print
                </button>
              </>
            }
          />
          {props.subview === "person" ? (
            <PersonSubview
              {...editingProps}
              support={personTab}
              initialFact={props.factFocus?.personId === selectedId ? props.factFocus.factId : null}
            />
          ) : (
          <DeckLayout layoutId="people-tree" className={enlarged ? "people-deck enlarged" : "people-deck"} columns={TREE_COLUMNS}>
            <PeopleIndex {...indexProps} />
            {enlarged ? (
              <TreeView {...treeProps} />
            ) : (
              <SplitLayout layoutId="people-tree-family" className="people-tree-split" firstLabel="family tree" firstMin={220} secondMin={190} defaultFraction={0.55}>
                <TreeView {...treeProps} printAlong={() => [familyShown.current]} />
                <div ref={familyShown} className="family-pane-holder">
                  {familyPane}
                </div>
              </SplitLayout>
            )}
            <section className="person-panel" aria-label="Person">
              {personEditing}
            </section>
          </DeckLayout>
          )}
        </>
      )}
      {adding.dialog}
      {newPerson && !readOnly && (
        <NewPersonCard
          onClose={() => setNewPerson(false)}
          onCreated={(id) => {
            setNewPerson(false);
            changed();
            props.onSelect(id);
          }}
        />
      )}
      {dialog === "duplicates" && (
        <FindDuplicatesDialog revision={revision} onClose={() => setDialog(null)} onSelect={props.onSelect} onChanged={changed} />
      )}
      {dialog === "spouse-order" && (spouseOrderFor ?? selectedId) !== null && (
        <SpouseOrderDialog personId={(spouseOrderFor ?? selectedId)!} revision={revision} onClose={() => {
          setDialog(null);
          setSpouseOrderFor(null);
        }} onSaved={changed} />
      )}
      {dialog === "delete" && <DeletePersonDialog name={name} onCancel={() => setDialog(null)} onConfirm={() => void confirmDelete()} />}
    </div>
  );
}

// The summary card's "More actions": editing and view choices first, then
// the person's standing in the lists, then printing and deleting.
function MoreActions(props: {
  id: number;
  name: string;
  lists: PeopleLists;
  readOnly: boolean;
  busy: boolean;
  revision: number;
  run: (task: () => Promise<unknown>) => void;
  onEditPerson?: () => void;
  onDelete: () => void;
  onChanged: () => void;
}) {
  const { lists, id } = props;
  const [customizing, setCustomizing] = useState(false);
  const quickView = useQuickEditorView(props.revision);
  const bookmarked = lists.isBookmarked(id);
  return (
    <>
      <MenuButton
        label={<Icon name="more" />}
        ariaLabel="More actions"
        title="More actions"
        align="right"
        items={[
          { label: "Edit Person…", disabled: !props.onEditPerson, run: () => props.onEditPerson?.() },
          { label: "Customize View…", disabled: props.readOnly, run: () => setCustomizing(true) },
          "separator",
          { label: "Set As Home Person", disabled: lists.homeId === id, run: () => props.run(() => lists.setHome(id)) },
          { label: bookmarked ? "Remove Bookmark" : "Add Bookmark", run: () => props.run(() => lists.toggleBookmark({ id, name: props.name })) },
          "separator",
          { label: "Print", run: () => window.print() },
          { label: "Delete Person…", disabled: props.readOnly || props.busy, run: props.onDelete },
        ]}
      />
      {customizing && (
        <CustomizeViewDialog
          view={quickView.view}
          onClose={() => setCustomizing(false)}
          onSaved={() => {
            setCustomizing(false);
            quickView.reload();
            props.onChanged();
          }}
        />
      )}
    </>
  );
}

interface StageProps {
  indexProps: Parameters<typeof PeopleIndex>[0];
  treeProps: Parameters<typeof TreeView>[0];
  detail: WorkspaceDetail | null;
  name: string;
  family: ShownFamily | null;
  enlarged: boolean;
  colourCoding: React.ReactNode;
  personMenu: React.ReactNode;
  personEditing: React.ReactNode;
  familyPane: React.ReactNode;
  onAddRelative: (role: RelativeRole) => void;
  readOnly: boolean;
  homeId: number | null;
  onSelect: (id: number) => void;
  onChanged: () => void;
  onOpenPerson?: (id: number) => void;
}

// The card is placed again this long after it is shown, and after the last
// pointer, wheel or resize on the stage, so the tree has settled first.
const PLACE_AFTER_SHOWN_MS = 80;
const PLACE_AFTER_INPUT_MS = 30;

function ModernStage(props: StageProps) {
  const narrow = isNarrow();
  const [drawerOpen, setDrawerOpen] = useState(() => (narrow ? false : readLocal(DRAWER_KEY) !== "0"));
  const [cardHidden, setCardHidden] = useState(false);
  const [quickEdit, setQuickEdit] = useState(false);
  const card = useRef<HTMLElement>(null);
  const canvas = useRef<HTMLDivElement>(null);
  const [avoid, setAvoid] = useState<{ width: number; height: number } | null>(null);
  const [corner, setCorner] = useState<SummaryCorner>("right");
  const selectedId = props.treeProps.personId;

  const setDrawer = (open: boolean) => {
    setDrawerOpen(open);
    if (!narrow) writeLocal(DRAWER_KEY, open ? "1" : "0");
  };
  // Choosing a person in the floating drawer of a narrow window puts it
  // away; the window narrowing on its own leaves it where it is.
  const drawerNarrow = useRef(narrow);
  drawerNarrow.current = narrow;
  useEffect(() => {
    setCardHidden(false);
    if (drawerNarrow.current) setDrawerOpen(false);
  }, [selectedId]);
  const showCard = Boolean(props.detail) && !cardHidden && !props.enlarged && !quickEdit;
  useEffect(() => {
    const element = card.current;
    // A card under the tree (a small window) covers nothing to keep clear.
    const floating = element !== null && getComputedStyle(element).position === "absolute";
    setAvoid(showCard && floating && element.offsetWidth > 0 ? { width: element.offsetWidth + 32, height: element.offsetHeight + 32 } : null);
  }, [showCard, props.detail]);

  const placeCard = () => {
    const area = canvas.current;
    const element = card.current;
    if (!area || !element) return;
    const bounds = area.getBoundingClientRect();
    const inCanvas = (box: DOMRect) => ({ x: box.left - bounds.left, y: box.top - bounds.top, width: box.width, height: box.height });
    const box = area.querySelector(".tree-node.selected")?.getBoundingClientRect();
    const boxes = [...area.querySelectorAll(".tree-node:not(.tree-slot)")].map((node) => inCanvas(node.getBoundingClientRect()));
    setCorner(summaryCorner(bounds, { width: element.offsetWidth, height: element.offsetHeight }, box ? inCanvas(box) : null, boxes));
  };
  const placeLater = useRef<ReturnType<typeof setTimeout> | null>(null);
  const placeAfter = (delay: number) => {
    if (placeLater.current) clearTimeout(placeLater.current);
    placeLater.current = setTimeout(placeCard, delay);
  };
  // Placing reads the page as it is; it is asked again when the card shows another person.
  const placeSoon = useEffectEvent(placeAfter);
  useEffect(() => {
    if (!showCard) return;
    placeSoon(PLACE_AFTER_SHOWN_MS);
    const onResize = () => placeSoon(PLACE_AFTER_INPUT_MS);
    window.addEventListener("resize", onResize);
    return () => {
      window.removeEventListener("resize", onResize);
      if (placeLater.current) clearTimeout(placeLater.current);
    };
  }, [showCard, selectedId]);
  const afterInput = () => showCard && placeAfter(PLACE_AFTER_INPUT_MS);

  const toggle = (
    <button type="button" className="drawer-toggle" aria-label={drawerOpen ? "Hide People list" : "Show People list"} onClick={() => setDrawer(!drawerOpen)}>
      <Icon name="sidebar" />
    </button>
  );
  const onSelect = (id: number) => {
    setCardHidden(false);
    props.onSelect(id);
  };
  const openProfile = props.onOpenPerson && props.detail && (
    <button type="button" title="Open profile (double-click or Enter on a card)" onClick={() => props.onOpenPerson!(props.detail!.id)}>
      Open profile
    </button>
  );

  return (
    <div className="m-tree-stage" onPointerUp={afterInput} onWheel={afterInput} onClick={afterInput}>
      {drawerOpen && !props.enlarged && (
        <aside
          className="m-tree-drawer"
          aria-label="People list"
          onKeyDown={(event) => narrow && event.key === "Escape" && setDrawer(false)}
        >
          <PeopleIndex {...props.indexProps} headAction={toggle} />
        </aside>
      )}
      <div className="m-tree-canvas" ref={canvas}>
        <TreeView
          {...props.treeProps}
          onSelect={onSelect}
          avoid={avoid}
          printAlong={() => [card.current]}
          toolbarStart={
            <>
              {(!drawerOpen || props.enlarged) && toggle}
              {props.colourCoding}
            </>
          }
        />
        {showCard && props.detail && (
          <SummaryCard
            ref={card}
            {...props}
            corner={corner}
            detail={props.detail}
            openProfile={openProfile}
            onHide={() => setCardHidden(true)}
            onQuickEdit={() => setQuickEdit(true)}
          />
        )}
      </div>
      {quickEdit && !props.enlarged && (
        <aside className="m-tree-quick-edit" aria-label="Quick edit">
          <header className="m-tree-quick-edit__head">
            <h2>Quick edit</h2>
            {openProfile}
            <button type="button" aria-label="Close quick edit" title="Close quick edit" onClick={() => setQuickEdit(false)}>
              <Icon name="close" />
            </button>
          </header>
          {props.personEditing}
          {props.familyPane}
        </aside>
      )}
    </div>
  );
}

/** Links joined ", " with " and " before the last. */
function joinedLinks(links: React.ReactNode[]): React.ReactNode[] {
  return links.flatMap((link, index) => (index === 0 ? [link] : [index === links.length - 1 ? " and " : ", ", link]));
}

function SummaryCard(
  props: StageProps & {
    detail: WorkspaceDetail;
    corner: SummaryCorner;
    openProfile: React.ReactNode;
    onHide: () => void;
    onQuickEdit: () => void;
    ref: React.Ref<HTMLElement>;
  },
) {
  const { detail, family } = props;
  const relation = useHomeRelation(detail.id, props.homeId, props.treeProps.reloadKey);
  const parents = family?.parents ?? [];
  const spouseCount = detail.spouses.length;
  const goTo = (person: { id: number; display_name: string }) => (
    <button key={person.id} type="button" className="link" title={`Go to ${person.display_name}`} onClick={() => props.onSelect(person.id)}>
      {person.display_name || "(unnamed)"}
    </button>
  );
  return (
    <section ref={props.ref} className={`m-tree-summary m-tree-summary--${props.corner}`} aria-label="Summary">
      <header>
        <PortraitControl personId={detail.id} sex={detail.sex} name={props.name} nameParts={preferredNameOf(detail)} size={40} revision={props.treeProps.reloadKey} onChanged={props.onChanged} />
        <div>
          <h2>{props.name}</h2>
        </div>
        {props.personMenu}
        <button type="button" aria-label="Hide summary" title="Hide summary" onClick={props.onHide}>
          <Icon name="close" />
        </button>
      </header>
      <p className="vitals">{vitalSummary(briefFacts(detail), formatDate)}</p>
      <dl>
        <dt>Parents</dt>
        <dd>
          {parents.length > 0 ? (
            joinedLinks(parents.map(goTo))
          ) : (
            <button type="button" className="link" disabled={!props.treeProps.onAddParent} onClick={() => props.onAddRelative("parents")}>
              Add parents
            </button>
          )}
        </dd>
        <dt>Spouse</dt>
        <dd>
          {family?.spouse ? goTo(family.spouse) : "None recorded"}
          {spouseCount > 1 && ` and ${spouseCount - 1} more`}
        </dd>
        <dt>Children</dt>
        <dd>{family && family.children.length > 0 ? childrenLine(family.children) : "None recorded"}</dd>
      </dl>
      {(props.homeId === detail.id || relation) && <p className="home-line">{props.homeId === detail.id ? "Home person" : relation}</p>}
      <div className="m-tree-summary__actions">
        {props.openProfile}
        <button type="button" title="Name, sex, life events and family, here beside the tree" onClick={props.onQuickEdit}>
          Quick edit
        </button>
        <AddRelativeMenu person={detail as unknown as EditedPerson} label="Add relative" onAdd={props.onAddRelative} readOnly={props.readOnly} />
      </div>
    </section>
  );
}
